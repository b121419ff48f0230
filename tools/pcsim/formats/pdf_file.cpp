// The PDF writer: objects in the order they are written, the page tree
// (object 2) last, since only then are its pages known.
#include "tools/pcsim/formats/pdf_file.h"

#include <zlib.h>

#include <cstdio>

namespace {

constexpr int kCatalog = 1;
constexpr int kPageTree = 2;

// `dots` at `resolution` dots per inch in points (1/72 inch), exact to
// four decimals: every resolution a raster has makes it exact to two.
// A length in points as PDF writes it: up to four decimals, no trailing
// zeros.
std::string decimal(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string points(int64_t dots, int resolution) {
  int64_t ten_thousandths = (dots * 72 * 10000 + resolution / 2) / resolution;
  std::string text = std::to_string(ten_thousandths / 10000);
  int64_t fraction = ten_thousandths % 10000;
  if (fraction != 0) {
    char digits[8];
    snprintf(digits, sizeof digits, ".%04d", static_cast<int>(fraction));
    std::string tail = digits;
    while (tail.back() == '0') tail.pop_back();
    text += tail;
  }
  return text;
}

std::string ref(int number) { return std::to_string(number) + " 0 R"; }

}  // namespace

PdfWriter::PdfWriter(HostFile& out) : out_(out), offsets_(kPageTree + 1, 0) {
  // The second line's bytes above 127 mark the file as binary.
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  begin_object(kCatalog);
  put("<< /Type /Catalog /Pages " + ref(kPageTree) + " >>\nendobj\n");
}

bool PdfWriter::add_page(int width, int height, int resolution,
                         const std::vector<uint8_t>& rows, std::string* error,
                         double page_width_pt, double page_height_pt) {
  uLongf packed_size = compressBound(rows.size());
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rows.data(), rows.size(),
                Z_BEST_COMPRESSION) != Z_OK) {
    *error = "cannot compress a page of " + std::to_string(width) + " x " +
             std::to_string(height) + " dots";
    return false;
  }
  int page = static_cast<int>(offsets_.size());
  int contents = page + 1, image = page + 2;
  offsets_.resize(offsets_.size() + 3, 0);
  pages_.push_back(page);
  std::string w = points(width, resolution), h = points(height, resolution);
  std::string size =
      page_width_pt > 0 ? decimal(page_width_pt) + " " + decimal(page_height_pt)
                        : w + " " + h;
  std::string below =
      page_height_pt > 0
          ? decimal(page_height_pt - double(height) * 72 / resolution)
          : "0";

  begin_object(page);
  put("<< /Type /Page /Parent " + ref(kPageTree) + " /MediaBox [0 0 " + size +
      "] /Resources << /XObject << /Im0 " + ref(image) + " >> >> /Contents " +
      ref(contents) + " >>\nendobj\n");
  // The image at the page's top left: the unit square scaled to its size.
  std::string drawing =
      "q " + w + " 0 0 " + h + " 0 " + below + " cm /Im0 Do Q\n";
  begin_object(contents);
  put("<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" +
      drawing + "endstream\nendobj\n");
  // An image mask paints the fill colour, black, where Decode [1 0] says:
  // at each set bit; the paper shows through elsewhere. Renderers place a
  // mask's dots exactly where a 1-bit grey image may be smoothed.
  begin_object(image);
  put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) +
      " /Height " + std::to_string(height) +
      " /ImageMask true /Decode [1 0]"
      " /Filter /FlateDecode /Length " +
      std::to_string(packed_size) + " >>\nstream\n");
  put(packed.data(), packed_size);
  put("\nendstream\nendobj\n");
  return true;
}

void PdfWriter::finish() {
  begin_object(kPageTree);
  std::string kids;
  for (int page : pages_) {
    if (!kids.empty()) kids += ' ';
    kids += ref(page);
  }
  put("<< /Type /Pages /Kids [" + kids + "] /Count " +
      std::to_string(pages_.size()) + " >>\nendobj\n");
  size_t table = written_;
  put("xref\n0 " + std::to_string(offsets_.size()) + "\n");
  put("0000000000 65535 f \n");
  for (size_t i = 1; i < offsets_.size(); ++i) {
    char entry[24];
    snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
    put(entry);
  }
  put("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
      ref(kCatalog) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
}

void PdfWriter::put(const std::string& text) {
  put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void PdfWriter::put(const uint8_t* data, size_t size) {
  out_.write(data, size);
  written_ += size;
}

void PdfWriter::begin_object(int number) {
  offsets_[number] = written_;
  put(std::to_string(number) + " 0 obj\n");
}
