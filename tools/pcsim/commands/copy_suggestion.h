// The copy of a PCX file that pcsim view refuses which it would show: the
// least lossy of the copies netpbm makes that fit a mode and the viewer's
// file size, as one shell command for the user to run.
#ifndef TOOLS_PCSIM_COMMANDS_COPY_SUGGESTION_H_
#define TOOLS_PCSIM_COMMANDS_COPY_SUGGESTION_H_

#include <stddef.h>

#include <string>

#include "tools/pcsim/formats/pcx_file.h"

struct CopySuggestion {
  std::string what;     // "a 1-bit copy", "a 256-colour copy", ...
  std::string command;  // makes it, e.g. "pcxtoppm F | ppmtopcx >copy.pcx"
};

// For `file`, whose bytes (as far as they were read) are `bytes` and whose
// header is `header`, the first copy that fits, in this order: a lossless
// one (two colours as 1 bit, which mode 17 shows at 640 x 480; up to 256
// colours in 8 bits when mode 19 holds the picture; up to 16 colours in
// planes, for the 16-colour modes), then 256 colours of the same size for
// mode 19, then the smaller copy that always fits (300 x 180 in 192
// colours). A copy fits when its size, counted with every run as two
// bytes, is within `largest_file`. A file of 8 bits whose palette netpbm
// cannot find (no 0Ch mark before its last 768 bytes) is read with
// ImageMagick instead, and one with no room for a palette after its data,
// which neither reads, through pcsim recode (recode_command.h), which
// gives it the colours pcsim view shows it in. None (both empty) for a
// packing that netpbm does not read, such as 2 bits in 2 planes: no
// program here tells its colours.
CopySuggestion copy_suggestion(const std::string& file,
                               const std::string& bytes,
                               const PcxHeader& header, size_t largest_file);

#endif  // TOOLS_PCSIM_COMMANDS_COPY_SUGGESTION_H_
