// The PCX format's layout: the header's size and the places of its fields,
// the marks of the run-length code, and the palette that may end a file.
// Its one statement, which the viewer, pcsim's codec and the tests' writer
// include; freestanding constants only, so that the tools may include it.
#ifndef PROGRAMS_VIEWER_PCX_LAYOUT_H_
#define PROGRAMS_VIEWER_PCX_LAYOUT_H_

#include <stdint.h>

namespace pcx {

constexpr uint16_t kHeaderSize = 128;

// The header's fields by offset; words are little-endian.
// clang-format off
constexpr uint16_t kManufacturerAt  = 0;   // kManufacturer in every file
constexpr uint16_t kVersionAt       = 1;
constexpr uint16_t kEncodingAt      = 2;   // kRunLengthEncoding
constexpr uint16_t kBitsPerPixelAt  = 3;   // of one plane
constexpr uint16_t kXminAt          = 4;   // the picture's place: words
constexpr uint16_t kYminAt          = 6;
constexpr uint16_t kXmaxAt          = 8;
constexpr uint16_t kYmaxAt          = 10;
constexpr uint16_t kHorizontalDpiAt = 12;  // words
constexpr uint16_t kVerticalDpiAt   = 14;
constexpr uint16_t kHeaderPaletteAt = 16;  // kHeaderColours of 3 bytes
constexpr uint16_t kPlanesAt        = 65;
constexpr uint16_t kBytesPerLineAt  = 66;  // a word: one plane's row
constexpr uint16_t kPaletteInfoAt   = 68;  // a word: 1 for colour
// clang-format on

constexpr uint8_t kManufacturer = 0x0A;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint16_t kHeaderColours = 16;

// The run-length code: a byte with both top bits set repeats the byte
// after it (its low six bits) times, so a value of kRunMark or more is
// written as a run of one.
constexpr uint8_t kRunMark = 0xC0;
constexpr uint8_t kLongestRun = 0x3F;

// An 8-bit file of one plane may end with 256 colours of 3 bytes after
// this mark.
constexpr uint8_t kEndPaletteMark = 0x0C;
constexpr uint16_t kEndPaletteSize = 1 + 256 * 3;

}  // namespace pcx

#endif  // PROGRAMS_VIEWER_PCX_LAYOUT_H_
