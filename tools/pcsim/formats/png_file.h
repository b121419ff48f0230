// Writing PNG files with libpng, for screenshots and print previews. The
// file is opened and closed (its write errors reported) by the caller; a
// false answer here is libpng's own refusal, with a message.
#ifndef TOOLS_PCSIM_FORMATS_PNG_FILE_H_
#define TOOLS_PCSIM_FORMATS_PNG_FILE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pcsim/formats/host_file.h"

// 8-bit RGB, `rgb` holding width × height × 3 bytes, rows top first.
bool write_png_rgb(HostFile& out, int width, int height,
                   const std::vector<uint8_t>& rgb, std::string* error);

// One palette index a pixel, `values` holding width × height bytes, rows
// top first, each below `colours`, with `palette` holding the colours' RGB
// (3 bytes each, at most 256): stored in as few bits a pixel as they take.
bool write_png_indexed(HostFile& out, int width, int height,
                       const std::vector<uint8_t>& values,
                       const std::vector<uint8_t>& palette, std::string* error);

// 1 bit per pixel, `rows` holding height rows of (width + 7) / 8 bytes, most
// significant bit leftmost; a set bit is black, a clear bit white.
bool write_png_bilevel(HostFile& out, int width, int height,
                       const std::vector<uint8_t>& rows, std::string* error);

#endif  // TOOLS_PCSIM_FORMATS_PNG_FILE_H_
