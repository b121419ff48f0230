// The dots of one page while it is printed: a bitmap that grows in every
// direction to hold what is drawn, with a box of what it must show (the
// rows sent, the place the page began), so that a page is exactly as large
// as what was sent on it.
#ifndef TOOLS_PCL_DOT_CANVAS_H_
#define TOOLS_PCL_DOT_CANVAS_H_

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <deque>
#include <vector>

class DotCanvas {
 public:
  // Grows the box to hold [x0, x1) across and [y0, y1) down, either side
  // being left alone when it is empty; false (and nothing grown) when the
  // box would pass `limit` dots on a side.
  bool include(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t limit);
  // Marks dot (x, y), inside the box, black.
  void set(int64_t x, int64_t y) {
    std::vector<uint8_t>& line = lines_[size_t(y - first_line_)];
    size_t at = size_t(x - first_column_);
    line[at / 8] |= uint8_t(0x80 >> (at % 8));
  }

  // Marks black the set bits of `dots` bits from `bits` (most significant
  // bit first) along line y from column x, inside the box.
  void set_bits(int64_t x, int64_t y, const uint8_t* bits, int64_t dots);

  // The box's top-left corner, at first (0, 0), and its size as rows()
  // gives it: at least 1 x 1.
  int64_t left() const { return left_; }
  int64_t top() const { return top_; }
  int64_t width() const { return std::max<int64_t>(1, right_ - left_); }
  int64_t height() const { return std::max<int64_t>(1, bottom_ - top_); }

  // The dots of the box as height() rows of (width() + 7) / 8 bytes, most
  // significant bit leftmost; `turned`, turned 180 degrees.
  std::vector<uint8_t> rows(bool turned) const;

  void clear() { *this = DotCanvas(); }

 private:
  int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  // Lines from first_line_ down, each of bytes from first_column_ (a
  // multiple of 8) across, all of one length.
  std::deque<std::vector<uint8_t>> lines_;
  int64_t first_line_ = 0, first_column_ = 0;
  size_t line_bytes_ = 0;
};

#endif  // TOOLS_PCL_DOT_CANVAS_H_
