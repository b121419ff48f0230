// The PCL raster interpreter behind `pcsim preview`: a parser of PCL's
// escape sequences and the raster-graphics state of one printer.
#include "tools/pcsim/pcl_raster.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;

// Cursor positions are kept in 1/7200 inch, which every raster resolution
// and every unit of measure in use divides.
constexpr int64_t kUnitsPerInch = 7200;
// Far enough for any page, small enough that arithmetic on it never
// overflows.
constexpr int64_t kMaxPosition = kUnitsPerInch * 100000;
constexpr size_t kMaxRowBytes = kPclMaxDots / 8;
// Value fields saturate here; larger numbers mean nothing to any command.
constexpr int64_t kMaxValue = 999999999;

// A value field: sign, integer part and four decimals.
struct Value {
  bool has_sign = false;
  bool negative = false;
  int64_t whole = 0;
  int64_t ten_thousandths = 0;
  // The value scaled by `scale`, rounded towards zero.
  int64_t scaled(int64_t scale) const {
    int64_t magnitude = whole * scale + ten_thousandths * scale / 10000;
    return negative ? -magnitude : magnitude;
  }
  int64_t integer() const { return negative ? -whole : whole; }
};

// Commands whose value field counts data bytes that follow them, as
// (parameterised character, group character, upper-case parameter).
struct DataCommand {
  char parameterised, group, parameter;
};
constexpr DataCommand kDataCommands[] = {
    {'*', 'b', 'W'},  // raster row
    {'*', 'b', 'V'},  // raster plane
    {'(', 's', 'W'},  // character download
    {')', 's', 'W'},  // font header
    {'(', 'f', 'W'},  // symbol set definition
    {'&', 'p', 'X'},  // transparent print data
    {'*', 'c', 'W'},  // user pattern
    {'*', 'v', 'W'},  // configure image data
    {'&', 'n', 'W'},  // alphanumeric ID
    {'*', 'm', 'W'},  // dither matrix
    {'*', 'l', 'W'},  // colour lookup tables
    {'*', 'i', 'W'},  // viewing illuminant
    {'&', 'b', 'W'},  // I/O configuration
    {'*', 'o', 'W'},  // driver configuration
    {'*', 'g', 'W'},  // configure raster data
};

bool carries_data(uint8_t parameterised, uint8_t group, uint8_t parameter) {
  for (const DataCommand& c : kDataCommands)
    if (c.parameterised == parameterised && c.group == group &&
        c.parameter == parameter)
      return true;
  return false;
}

// The resolutions a raster can have; others take the next one up.
constexpr int kResolutions[] = {75, 100, 150, 200, 300, 600};

class Interpreter {
 public:
  Interpreter(const uint8_t* data, size_t size,
              const std::function<bool(const PclPage&)>& sink)
      : data_(data), size_(size), sink_(sink) {}

  PclResult run() {
    while (pos_ < size_ && running()) {
      uint8_t byte = data_[pos_];
      if (byte == kEscape) {
        escape();
      } else {
        ++pos_;
        if (byte == kFormFeed) form_feed();
      }
    }
    if (marked_ && !result_.stopped) deliver_page();
    return result_;
  }

 private:
  bool running() const { return result_.error.empty() && !result_.stopped; }

  void fail(size_t at, const std::string& message) {
    result_.error = "byte " + std::to_string(at) + ": " + message;
  }

  // ESC at pos_: a two-character or a parameterised sequence.
  void escape() {
    size_t start = pos_;
    if (pos_ + 1 >= size_) {
      fail(start, "the input ends inside an escape sequence");
      return;
    }
    uint8_t next = data_[pos_ + 1];
    if (next >= 0x21 && next <= 0x2F) {
      pos_ += 2;
      parameterised(start, next);
    } else if (next >= 0x30 && next <= 0x7E) {
      pos_ += 2;
      if (next == 'E') reset();
    } else {
      ++pos_;  // not a sequence: the escape alone is dropped
    }
  }

  // ESC, `pc`, an optional group character, then value fields each ended by
  // a parameter character: lower case combines another command of the same
  // group, upper case ends the sequence. A byte that fits none of these
  // ends the sequence without being taken, so a broken sequence never
  // swallows the next one.
  void parameterised(size_t start, uint8_t pc) {
    uint8_t group = 0;
    if (pos_ < size_ && data_[pos_] >= 0x60 && data_[pos_] <= 0x7E)
      group = data_[pos_++];
    while (running()) {
      Value value = read_value();
      if (pos_ >= size_) {
        fail(start, "the input ends inside an escape sequence");
        return;
      }
      uint8_t p = data_[pos_];
      bool combined = p >= 0x60 && p <= 0x7E;
      if (!combined && !(p >= 0x40 && p <= 0x5E)) return;
      ++pos_;
      uint8_t parameter = combined ? static_cast<uint8_t>(p - 0x20) : p;
      command(start, pc, group, parameter, value);
      if (!combined) return;
    }
  }

  Value read_value() {
    Value v;
    if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-')) {
      v.has_sign = true;
      v.negative = data_[pos_] == '-';
      ++pos_;
    }
    while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
      v.whole = std::min(kMaxValue, v.whole * 10 + (data_[pos_] - '0'));
      ++pos_;
    }
    if (pos_ < size_ && data_[pos_] == '.') {
      ++pos_;
      int64_t place = 1000;
      while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
        v.ten_thousandths += (data_[pos_] - '0') * place;
        place /= 10;
        ++pos_;
      }
    }
    return v;
  }

  void command(size_t start, uint8_t pc, uint8_t group, uint8_t parameter,
               const Value& value) {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (carries_data(pc, group, parameter)) {
      count = value.negative ? 0 : static_cast<size_t>(value.whole);
      if (count > size_ - pos_) {
        fail(start, "the input ends inside the " + std::to_string(count) +
                        " data bytes of ESC" + static_cast<char>(pc) +
                        static_cast<char>(group) + "#" +
                        static_cast<char>(parameter));
        return;
      }
      bytes = data_ + pos_;
      pos_ += count;
    }
    if (pc == '*' && group == 'b') {
      raster_command(start, parameter, value, bytes, count);
      return;
    }
    if (in_raster_) {
      // These wait for the end of the raster; anything else ends it.
      bool locked_out = (pc == '*' && group == 'r' &&
                         (parameter == 'A' || parameter == 'S' ||
                          parameter == 'T')) ||
                        (pc == '*' && group == 't' && parameter == 'R');
      if (locked_out) return;
      end_raster();
    }
    if (pc == '*' && group == 'r') {
      if (parameter == 'A') start_raster(value.integer() != 0);
      if (parameter == 'C') compression_ = 0;  // ending was done above
      if (parameter == 'S') set_source_width(start, value);
    } else if (pc == '*' && group == 't' && parameter == 'R') {
      set_resolution(value);
    } else if (pc == '*' && group == 'p' && (parameter == 'X' || parameter == 'Y')) {
      move(parameter == 'X' ? &cursor_x_ : &cursor_y_, value,
           kUnitsPerInch / pcl_units_);
    } else if (pc == '&' && group == 'a' && (parameter == 'H' || parameter == 'V')) {
      move(parameter == 'H' ? &cursor_x_ : &cursor_y_, value,
           kUnitsPerInch / 720);
    } else if (pc == '&' && group == 'u' && parameter == 'D') {
      int64_t units = value.integer();
      if (units > 0 && units <= kUnitsPerInch && kUnitsPerInch % units == 0)
        pcl_units_ = units;
    }
  }

  // ESC*b: row data, compression method, y offset. Rows and offsets start
  // raster graphics at the cursor when no ESC*r#A did.
  void raster_command(size_t start, uint8_t parameter, const Value& value,
                      const uint8_t* bytes, size_t count) {
    if (parameter == 'M') {
      int64_t method = value.integer();
      if (method < 0 || method > 3) {
        fail(start, "compression method " + std::to_string(method) +
                        " (ESC*b" + std::to_string(method) +
                        "M) is not supported; methods 0 to 3 are");
        return;
      }
      compression_ = static_cast<int>(method);
    } else if (parameter == 'W') {
      if (!in_raster_) start_raster(true);
      transfer_row(start, bytes, count);
    } else if (parameter == 'Y') {
      if (!in_raster_) start_raster(true);
      if (!value.negative) {
        cursor_y_ = std::min(kMaxPosition,
                             cursor_y_ + value.whole * row_height());
      }
      seed_.clear();
    }
  }

  void start_raster(bool at_cursor) {
    in_raster_ = true;
    left_margin_ = at_cursor ? cursor_x_ : 0;
    seed_.clear();
  }

  void end_raster() { in_raster_ = false; }

  int64_t row_height() const { return kUnitsPerInch / resolution_; }

  void set_resolution(const Value& value) {
    int64_t asked = value.integer();
    if (asked <= 0) return;
    for (int r : kResolutions) {
      resolution_ = r;
      if (r >= asked) break;
    }
  }

  void set_source_width(size_t start, const Value& value) {
    int64_t width = value.integer();
    if (width > kPclMaxDots) {
      fail(start, "source raster width " + std::to_string(width) +
                      " is wider than the " + std::to_string(kPclMaxDots) +
                      "-dot limit");
      return;
    }
    source_width_ = width > 0 ? static_cast<int>(width) : 0;
  }

  void move(int64_t* coordinate, const Value& value, int64_t scale) {
    int64_t distance = value.scaled(scale);
    int64_t target = value.has_sign ? *coordinate + distance : distance;
    *coordinate = std::clamp<int64_t>(target, 0, kMaxPosition);
  }

  // Decodes one row into row_ by the compression method, from seed_ for
  // delta rows; false when the row grows past the width limit.
  bool decode_row(const uint8_t* in, size_t count) {
    row_.clear();
    bool fits = true;
    auto put = [&](uint8_t b) {
      if (row_.size() < kMaxRowBytes)
        row_.push_back(b);
      else
        fits = false;
    };
    switch (compression_) {
      case 0:
        for (size_t i = 0; i < count; ++i) put(in[i]);
        break;
      case 1:  // pairs of (repeats - 1, byte); an odd last byte is ignored
        for (size_t i = 0; i + 1 < count && fits; i += 2)
          for (int n = 0; n <= in[i] && fits; ++n) put(in[i + 1]);
        break;
      case 2:  // control n: 0..127 copy n + 1 bytes; -127..-1 repeat 1 - n times
        for (size_t i = 0; i < count && fits;) {
          int control = static_cast<int8_t>(in[i++]);
          if (control >= 0) {
            for (int n = 0; n <= control && i < count; ++n) put(in[i++]);
          } else if (control != -128 && i < count) {
            uint8_t b = in[i++];
            for (int n = 0; n < 1 - control; ++n) put(b);
          }
        }
        break;
      case 3: {  // command: 3 bits count - 1, 5 bits offset (31: more follow)
        row_ = seed_;
        size_t at = 0;
        for (size_t i = 0; i < count && fits;) {
          uint8_t cmd = in[i++];
          size_t replace = static_cast<size_t>(cmd >> 5) + 1;
          size_t offset = cmd & 0x1F;
          if (offset == 31) {
            uint8_t more = 255;
            while (more == 255 && i < count) {
              more = in[i++];
              offset += more;
            }
          }
          at += offset;
          for (size_t n = 0; n < replace && i < count; ++n, ++at) {
            if (at >= kMaxRowBytes) {
              fits = false;
              break;
            }
            if (at >= row_.size()) row_.resize(at + 1, 0);
            row_[at] = in[i++];
          }
        }
        break;
      }
    }
    return fits;
  }

  void transfer_row(size_t start, const uint8_t* bytes, size_t count) {
    if (!decode_row(bytes, count) && source_width_ == 0) {
      fail(start, "a raster row is wider than the " +
                      std::to_string(kPclMaxDots) + "-dot limit");
      return;
    }
    int64_t dots = static_cast<int64_t>(row_.size()) * 8;
    if (source_width_ > 0) {
      dots = source_width_;
      row_.resize((source_width_ + 7) / 8, 0);
    }
    seed_ = row_;
    draw_row(start, dots);
    cursor_y_ = std::min(kMaxPosition, cursor_y_ + row_height());
  }

  // Puts row_ (`dots` wide) on the page at the raster's left margin and the
  // cursor's row. The page's grid is the resolution of its first row; a
  // raster of another resolution is scaled onto it.
  void draw_row(size_t start, int64_t dots) {
    if (!marked_) {
      marked_ = true;
      grid_ = resolution_;
    }
    int64_t x0 = left_margin_ * grid_ / kUnitsPerInch;
    int64_t y0 = cursor_y_ * grid_ / kUnitsPerInch;
    int64_t y1 = std::max(y0 + 1, (cursor_y_ + row_height()) * grid_ /
                                      kUnitsPerInch);
    // Each dot covers at least one pixel of the grid.
    int64_t x1 = dots > 0 ? std::max(x0 + (dots - 1) * grid_ / resolution_ + 1,
                                     x0 + dots * grid_ / resolution_)
                          : x0;
    if (x1 > kPclMaxDots || y1 > kPclMaxDots) {
      fail(start, "a raster row reaches past the " +
                      std::to_string(kPclMaxDots) + "-dot page limit");
      return;
    }
    if (dots > 0) width_ = std::max(width_, x1);
    if (static_cast<int64_t>(page_.size()) < y1) page_.resize(y1);
    // A row without dots only lengthens the page: widening its lines here
    // would make them wider than the page.
    if (dots == 0) return;
    for (int64_t y = y0; y < y1; ++y) {
      std::vector<uint8_t>& line = page_[y];
      if (static_cast<int64_t>(line.size()) < (x1 + 7) / 8)
        line.resize((x1 + 7) / 8, 0);
      for (int64_t x = 0; x < dots; ++x) {
        if (!(row_[x / 8] & (0x80 >> (x % 8)))) continue;
        int64_t from = x0 + x * grid_ / resolution_;
        int64_t to = std::max(from + 1, x0 + (x + 1) * grid_ / resolution_);
        for (int64_t d = from; d < to; ++d)
          line[d / 8] |= static_cast<uint8_t>(0x80 >> (d % 8));
      }
    }
  }

  void deliver_page() {
    PclPage page;
    page.width = static_cast<int>(std::max<int64_t>(1, width_));
    page.height = static_cast<int>(std::max<size_t>(1, page_.size()));
    page.resolution = marked_ ? grid_ : resolution_;
    size_t stride = (page.width + 7) / 8;
    page.rows.assign(stride * page.height, 0);
    for (size_t y = 0; y < page_.size(); ++y)
      std::copy(page_[y].begin(), page_[y].end(),
                page.rows.begin() + y * stride);
    page_.clear();
    width_ = 0;
    marked_ = false;
    ++result_.pages;
    if (!sink_(page)) result_.stopped = true;
  }

  void form_feed() {
    end_raster();
    deliver_page();
    cursor_x_ = 0;
    cursor_y_ = 0;
  }

  // ESC E: the printer's defaults again, after the page in hand.
  void reset() {
    if (marked_) deliver_page();
    in_raster_ = false;
    seed_.clear();
    compression_ = 0;
    resolution_ = 75;
    source_width_ = 0;
    pcl_units_ = 300;
    cursor_x_ = 0;
    cursor_y_ = 0;
    left_margin_ = 0;
  }

  const uint8_t* data_;
  size_t size_;
  const std::function<bool(const PclPage&)>& sink_;
  size_t pos_ = 0;
  PclResult result_;

  // Printer state.
  bool in_raster_ = false;
  int compression_ = 0;
  int resolution_ = 75;
  int source_width_ = 0;      // dots; 0 when not set
  int64_t pcl_units_ = 300;   // per inch, for ESC*p
  int64_t cursor_x_ = 0;      // 1/7200 inch
  int64_t cursor_y_ = 0;
  int64_t left_margin_ = 0;   // of the raster in hand
  std::vector<uint8_t> seed_;  // the last row, for delta rows
  std::vector<uint8_t> row_;   // the row being decoded

  // The page in hand.
  bool marked_ = false;        // a row has been put on it
  int grid_ = 75;
  int64_t width_ = 0;
  std::vector<std::vector<uint8_t>> page_;
};

}  // namespace

PclResult render_pcl(const uint8_t* data, size_t size,
                     const std::function<bool(const PclPage&)>& page_sink) {
  Interpreter interpreter(data, size, page_sink);
  return interpreter.run();
}
