// Raw PBM: a header line, then the rows as they are.
#include "tools/pcsim/formats/pbm_file.h"

#include <string>

void write_pbm(HostFile& out, int width, int height,
               const std::vector<uint8_t>& rows) {
  out.write("P4\n" + std::to_string(width) + " " + std::to_string(height) +
            "\n");
  out.write(rows.data(), rows.size());
}
