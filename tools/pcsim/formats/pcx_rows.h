// A PCX file's image data as rows, and rows back into a file: what pcsim
// needs to hand the viewer a copy that holds part of a file (one plane's
// rows, or the part of a picture that a screen holds).
#ifndef TOOLS_PCSIM_FORMATS_PCX_ROWS_H_
#define TOOLS_PCSIM_FORMATS_PCX_ROWS_H_

#include <string>
#include <vector>

#include "tools/pcsim/formats/pcx_file.h"

// The rows a PCX decoder makes of `bytes`: each header.planes ×
// bytes_per_line bytes, the planes one after another, from row Ymin to
// Ymax (a Ymax below Ymin counts as one row). Runs may cross rows and
// planes, as PCX writers let them. The data ends before a palette at the
// end of the file; when it ends early the last row is short or missing
// and `complete` is false.
struct PcxRows {
  std::vector<std::string> rows;
  bool complete = true;
};
PcxRows decode_pcx_rows(const std::string& bytes, const PcxHeader& header);

// A PCX file of the 128-byte `header` as it is, each of `rows` run-length
// coded on its own (a run never crosses a row), and `tail` after them.
std::string encode_pcx(const std::string& header,
                       const std::vector<std::string>& rows,
                       const std::string& tail);

#endif  // TOOLS_PCSIM_FORMATS_PCX_ROWS_H_
