// A PDF document of print preview pages, written as the pages come: each
// page one 1-bit image of its dots, at the page's real size, so that a
// viewer or a printer shows the print as large as the paper would.
//
// Written by hand: a catalog, a page tree and three objects a page (page,
// contents, Flate-compressed image) are all it takes, and no PDF library
// does less or would check more of what goes in.
#ifndef TOOLS_PCSIM_FORMATS_PDF_FILE_H_
#define TOOLS_PCSIM_FORMATS_PDF_FILE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pcsim/formats/host_file.h"

class PdfWriter {
 public:
  // Writes the file's header to `out`, which must stay open until finish().
  explicit PdfWriter(HostFile& out);

  // Adds a page of `rows` (height rows of (width + 7) / 8 bytes, most
  // significant bit leftmost, a set bit black) at `resolution` dots per
  // inch, on a page of `page_width_pt` x `page_height_pt` points with the
  // image at its top left (0 for the image's own size). False with a
  // message when the image cannot be compressed; write errors are reported
  // by closing the file.
  bool add_page(int width, int height, int resolution,
                const std::vector<uint8_t>& rows, std::string* error,
                double page_width_pt = 0, double page_height_pt = 0);

  // Ends the document: the page tree, the cross-reference table and the
  // trailer.
  void finish();

 private:
  void put(const std::string& text);
  void put(const uint8_t* data, size_t size);
  void begin_object(int number);

  HostFile& out_;
  size_t written_ = 0;
  std::vector<size_t> offsets_;  // of each object, by number (0 unused)
  std::vector<int> pages_;       // the page objects' numbers
};

#endif  // TOOLS_PCSIM_FORMATS_PDF_FILE_H_
