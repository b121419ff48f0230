// The window's notice: text laid out in cells and drawn glyph by glyph.
#include "tools/monitor/notice_picture.h"

#include <algorithm>

#include "platform/host/video/glyphs.h"

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr uint8_t kInk = 0xAA;  // the text modes' light grey

// `text` in lines of at most `columns` characters, broken at spaces.
std::vector<std::string> lines_of(const std::string& text, size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    // Without a further space `find` gives npos, which `min` turns into the text's end; `at` then
    // passes the size and the loop stops.
    size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    // The 1 is the joining space: at 10 columns, "machine" and "is" make exactly 10 and share a
    // line.
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // Only a word longer than a line gets here: 25 characters at 10 columns give two full lines,
    // and the 5 left stay open for the next word.
    while (line.size() > columns) {
      lines.push_back(line.substr(0, columns));
      line.erase(0, columns);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<uint8_t> notice_picture(const std::string& text, PictureSize size) {
  std::vector<uint8_t> rgb(size_t(size.width) * size.height * 3, 0);
  // One cell stays blank at either side: 640 pixels give 80 - 2 = 78 columns.
  const int columns = size.width / kCellWidth - 2;
  const int rows = size.height / kCellHeight - 2;
  // Too small for any text: all black. With 0 columns, `lines_of` would never finish cutting a
  // word.
  if (columns <= 0 || rows <= 0) return rgb;
  std::vector<std::string> lines = lines_of(text, size_t(columns));
  for (int row = 0; row < rows && row < int(lines.size()); ++row)
    for (size_t column = 0; column < lines[row].size(); ++column)
      for (int y = 0; y < kCellHeight; ++y) {
        uint8_t bits = glyph_row(uint8_t(lines[row][column]), kCellHeight, y);
        int top = (row + 1) * kCellHeight + y;
        for (int x = 0; x < kCellWidth; ++x) {
          if (!(bits & (0x80 >> x))) continue;
          int left = (int(column) + 1) * kCellWidth + x;
          uint8_t* p = &rgb[(size_t(top) * size.width + left) * 3];
          p[0] = p[1] = p[2] = kInk;
        }
      }
  return rgb;
}
