// The video mode that shows a PCX picture as its file packs it: the viewer
// writes the file's bytes into video memory as they are, so the mode's
// rows must be packed like the file's.
#ifndef TOOLS_PCSIM_COMMANDS_PICTURE_MODE_H_
#define TOOLS_PCSIM_COMMANDS_PICTURE_MODE_H_

#include <stdint.h>

#include <string>

#include "tools/pcsim/formats/pcx_file.h"

enum class PictureFit {
  kFits,       // `mode` is the smallest mode that holds the picture
  kTooLarge,   // no mode of the packing holds it; `mode` is the largest
  kNoPacking,  // no mode is packed like the file
};

// The smallest mode of the file's packing whose screen holds the picture
// (Xmax and Ymax on the screen): 1 bit in one plane 6 or 17; 2 bits 4, 5
// or 10; 4 bits in one plane 9 or 14; 8 bits 19; 1 bit in two to four
// planes the 16-colour modes 13, 16 or 18, whose planes take one of the
// file's planes each. Between modes of one size the first listed wins.
PictureFit choose_picture_mode(const PcxHeader& header, uint8_t* mode);

// The packing in words: "8 bits per pixel", "1 bit per pixel in 4 planes".
std::string packing_name(const PcxHeader& header);

#endif  // TOOLS_PCSIM_COMMANDS_PICTURE_MODE_H_
