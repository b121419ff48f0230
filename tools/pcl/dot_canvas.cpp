// The growing bitmap of a page in print.
#include "tools/pcl/dot_canvas.h"

#include <algorithm>

namespace {

// The column of the byte that holds column x.
int64_t floor_to_byte(int64_t x) {
  return x >= 0 ? x / 8 * 8 : -((-x + 7) / 8 * 8);
}

}  // namespace

bool DotCanvas::include(int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        int64_t limit) {
  int64_t left = x1 > x0 ? std::min(left_, x0) : left_;
  int64_t right = x1 > x0 ? std::max(right_, x1) : right_;
  int64_t top = y1 > y0 ? std::min(top_, y0) : top_;
  int64_t bottom = y1 > y0 ? std::max(bottom_, y1) : bottom_;
  if (right - left > limit || bottom - top > limit) return false;
  left_ = left, right_ = right, top_ = top, bottom_ = bottom;
  // The bitmap holds the box: lines added above and below, bytes on the
  // left (a whole byte at a time, so the bits stay where they are) and
  // on the right.
  if (lines_.empty()) first_line_ = top_, first_column_ = floor_to_byte(left_);
  while (first_line_ > top_) {
    lines_.emplace_front(line_bytes_, 0);
    --first_line_;
  }
  while (first_line_ + int64_t(lines_.size()) < bottom_)
    lines_.emplace_back(line_bytes_, 0);
  if (first_column_ > left_) {
    int64_t column = floor_to_byte(left_);
    size_t more = size_t((first_column_ - column) / 8);
    for (std::vector<uint8_t>& line : lines_)
      line.insert(line.begin(), more, 0);
    line_bytes_ += more;
    first_column_ = column;
  }
  size_t bytes = size_t((right_ - first_column_ + 7) / 8);
  if (bytes > line_bytes_) {
    line_bytes_ = bytes;
    for (std::vector<uint8_t>& line : lines_) line.resize(line_bytes_, 0);
  }
  return true;
}

void DotCanvas::set_bits(int64_t x, int64_t y, const uint8_t* bits,
                         int64_t dots) {
  if (dots <= 0) return;
  std::vector<uint8_t>& line = lines_[size_t(y - first_line_)];
  const size_t at = size_t(x - first_column_);
  const int shift = int(at % 8);
  uint8_t* to = &line[at / 8];
  const size_t bytes = size_t((dots + 7) / 8);
  for (size_t i = 0; i < bytes; ++i) {
    uint8_t b = bits[i];
    // The last byte's bits past the row are not the row's.
    if (i + 1 == bytes && dots % 8) b &= uint8_t(0xFF << (8 - dots % 8));
    if (!b) continue;
    to[i] |= uint8_t(b >> shift);
    // Only bits of the row spill into the next byte, which then is there.
    const uint8_t spilled = shift ? uint8_t(b << (8 - shift)) : 0;
    if (spilled) to[i + 1] |= spilled;
  }
}

std::vector<uint8_t> DotCanvas::rows(bool turned) const {
  const size_t stride = size_t((width() + 7) / 8);
  std::vector<uint8_t> out(stride * size_t(height()), 0);
  for (int64_t y = top_; y < bottom_; ++y) {
    int64_t line = y - first_line_;
    if (line < 0 || line >= int64_t(lines_.size())) continue;
    const std::vector<uint8_t>& bits = lines_[size_t(line)];
    int64_t out_y = turned ? bottom_ - 1 - y : y - top_;
    uint8_t* to = &out[size_t(out_y) * stride];
    if (!turned && left_ == first_column_) {
      // Nothing is ever set right of the box: the line's bytes are the row.
      std::copy_n(bits.begin(), std::min(stride, bits.size()), to);
      continue;
    }
    for (int64_t x = left_; x < right_; ++x) {
      size_t at = size_t(x - first_column_);
      if (!(bits[at / 8] & (0x80 >> (at % 8)))) continue;
      int64_t out_x = turned ? right_ - 1 - x : x - left_;
      to[out_x / 8] |= uint8_t(0x80 >> (out_x % 8));
    }
  }
  return out;
}
