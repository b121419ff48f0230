// Raw PBM (P4), netpbm's bitmap: a preview page as its dots, 1 for black.
#ifndef TOOLS_PCSIM_FORMATS_PBM_FILE_H_
#define TOOLS_PCSIM_FORMATS_PBM_FILE_H_

#include <stdint.h>

#include <vector>

#include "tools/pcsim/formats/host_file.h"

// Writes a bitmap of `rows`: height rows of (width + 7) / 8 bytes, most
// significant bit leftmost, a set bit black (which is PBM's own row
// layout). A write error is reported by closing `out`.
void write_pbm(HostFile& out, int width, int height,
               const std::vector<uint8_t>& rows);

#endif  // TOOLS_PCSIM_FORMATS_PBM_FILE_H_
