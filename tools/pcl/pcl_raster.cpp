// The PCL raster interpreter behind `pcsim preview`: a parser of PCL's
// escape sequences and the raster-graphics state of one printer.
#include "tools/pcl/pcl_raster.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;

// The control codes a PCL printer acts on (backspace, tab, line feed, form
// feed, carriage return, shift out and in, escape) or drops unseen (NUL, a
// padding); it prints the others as garbage.
constexpr bool kActedOn[0x20] = {
    1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
};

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

// The page layout of a PCL 5 printer (docs/pcl-page.md): the papers, the
// printable area's distance from every edge of the sheet, and the
// defaults a reset brings.
constexpr PclPaper kPapers[] = {
    {1, "executive", 2175, 3150, 75, 60, 522, 756},
    {2, "letter", 2550, 3300, 75, 60, 612, 792},
    {3, "legal", 2550, 4200, 75, 60, 612, 1008},
    {26, "a4", 2480, 3507, 71, 59, 210 * 72 / 25.4, 297 * 72 / 25.4},
};
constexpr int64_t kUnitsPerDot = kUnitsPerInch / 300;
constexpr int64_t kUnprintable = 50 * kUnitsPerDot;
constexpr int64_t kDefaultTopMargin = kUnitsPerInch / 2;
constexpr int64_t kDefaultVmi = kUnitsPerInch / 6;   // 6 lines an inch
constexpr int64_t kDefaultHmi = kUnitsPerInch / 10;  // 10 characters an inch

const PclPaper* paper_of_code(int64_t code) {
  for (const PclPaper& p : kPapers)
    if (p.code == code) return &p;
  return nullptr;
}

// Units to dots of `grid`, rounded down also below zero.
int64_t to_dots(int64_t units, int64_t grid) {
  int64_t scaled = units * grid;
  return scaled >= 0 ? scaled / kUnitsPerInch
                     : -((-scaled + kUnitsPerInch - 1) / kUnitsPerInch);
}

// Units to the nearest dot of `grid`.
int64_t nearest_dots(int64_t units, int64_t grid) {
  int64_t twice = units * grid * 2 + kUnitsPerInch;
  int64_t step = 2 * kUnitsPerInch;
  return twice >= 0 ? twice / step : -((-twice + step - 1) / step);
}

// The input as a stream: a buffer of it at a time, and the position of
// the next byte in the whole input for messages.
class Reader {
 public:
  explicit Reader(const PclSource& source) : source_(source), buffer_(kChunk) {}

  // The next byte, or -1 at the end of the input.
  int peek() {
    if (at_ == end_ && !fill()) return -1;
    return buffer_[at_];
  }
  void skip() { ++at_; }
  int get() {
    int byte = peek();
    if (byte >= 0) ++at_;
    return byte;
  }
  // Passes over up to `count` bytes; answers how many there were.
  size_t skip(size_t count) {
    size_t skipped = 0;
    while (skipped < count && (at_ < end_ || fill())) {
      size_t n = std::min(count - skipped, end_ - at_);
      at_ += n;
      skipped += n;
    }
    return skipped;
  }
  size_t position() const { return base_ + at_; }

 private:
  static constexpr size_t kChunk = 65536;

  bool fill() {
    if (ended_) return false;
    base_ += end_;
    at_ = end_ = 0;
    end_ = source_(buffer_.data(), buffer_.size());
    ended_ = end_ == 0;
    return !ended_;
  }

  const PclSource& source_;
  std::vector<uint8_t> buffer_;
  size_t at_ = 0, end_ = 0;
  size_t base_ = 0;  // position of buffer_[0] in the input
  bool ended_ = false;
};

class Interpreter {
 public:
  Interpreter(const PclSource& source,
              const std::function<bool(const PclPage&)>& sink,
              const PclPaper& paper)
      : in_(source), sink_(sink), default_paper_(paper) {
    reset_layout();
  }

  PclResult run() {
    while (running()) {
      int byte = in_.peek();
      if (byte < 0) break;
      if (in_job_language_) {
        job_language_line(byte);
        continue;
      }
      if (byte == kEscape) {
        at_job_start_ = false;
        escape();
      } else {
        in_.skip();
        text_byte(static_cast<uint8_t>(byte));
      }
    }
    if (marked_ && !result_.stopped) deliver_page();
    return result_;
  }

 private:
  bool running() const { return result_.error.empty() && !result_.stopped; }

  // After a universal exit (ESC%-12345X), lines of the job language
  // ("@PJL ...") come before PCL does; ENTER LANGUAGE ends them, and so
  // does any byte that begins no such line. A language other than PCL
  // ends the run: what follows is no PCL.
  void job_language_line(int byte) {
    if (byte != '@') {
      in_job_language_ = false;
      return;
    }
    size_t start = in_.position();
    std::string line;
    for (int c = in_.get(); c >= 0 && c != '\n'; c = in_.get())
      if (line.size() < 80) line += static_cast<char>(c);
    std::string upper;
    for (char c : line)
      if (c != ' ' && c != '\t' && c != '\r')
        upper += static_cast<char>(std::toupper(static_cast<uint8_t>(c)));
    const std::string enter = "@PJLENTERLANGUAGE=";
    if (upper.rfind(enter, 0) != 0) return;
    in_job_language_ = false;
    std::string language = upper.substr(enter.size());
    if (language == "PCL") return;
    const char* name = language == "PCLXL"        ? "PCL XL"
                       : language == "POSTSCRIPT" ? "PostScript"
                                                  : nullptr;
    other_language(
        start, name ? name : language,
        "\"" + line.substr(0, line.find_last_not_of(" \t\r") + 1) + "\"");
  }

  // The stream turns to another language: the run ends there.
  void other_language(size_t at, const std::string& name,
                      const std::string& sign) {
    result_.other_language = name;
    fail(at, "the job is in " + name + " (" + sign + ")");
  }

  // A byte outside any command. Text moves the cursor and prints nothing
  // here; a job that begins as PostScript or PCL XL does begins no PCL.
  void text_byte(uint8_t byte) {
    ++result_.text_bytes;
    if ((byte < 0x20 && !kActedOn[byte]) || byte == 0x7F)
      ++result_.garbage_bytes;
    if (at_job_start_) job_signature(byte);
    if (byte == kFormFeed) form_feed();
    if (byte == kCarriageReturn) cursor_x_ = left_margin_text_;
    if (byte == kLineFeed) cursor_y_ = std::min(kMaxPosition, cursor_y_ + vmi_);
  }

  // The first bytes of a job (of the input, or after a universal exit),
  // held while they may still begin another language's signature.
  void job_signature(uint8_t byte) {
    static const struct {
      const char* signature;
      const char* name;
    } kOthers[] = {{"%!", "PostScript"}, {") HP-PCL XL", "PCL XL"}};
    // A PostScript job may come after ^D, the end of a previous one.
    if (job_head_.empty() && (byte == 0x04 || byte == '\r' || byte == '\n'))
      return;
    job_head_ += static_cast<char>(byte);
    bool maybe = false;
    for (const auto& other : kOthers) {
      std::string signature = other.signature;
      if (job_head_ == signature) {
        at_job_start_ = false;
        other_language(in_.position() - signature.size(), other.name,
                       "it begins \"" + signature + "\"");
        return;
      }
      maybe = maybe || signature.rfind(job_head_, 0) == 0;
    }
    if (!maybe) at_job_start_ = false;
  }

  void fail(size_t at, const std::string& message) {
    result_.error = "byte " + std::to_string(at) + ": " + message;
  }

  // ESC next in the input: a two-character or a parameterised sequence.
  void escape() {
    size_t start = in_.position();
    in_.skip();
    int next = in_.peek();
    if (next < 0) {
      fail(start, "the input ends inside an escape sequence");
      return;
    }
    if (next >= 0x21 && next <= 0x2F) {
      in_.skip();
      parameterised(start, static_cast<uint8_t>(next));
    } else if (next >= 0x30 && next <= 0x7E) {
      in_.skip();
      if (next == 'E') reset();
    }
    // Otherwise it is no sequence: the escape alone is dropped.
  }

  // ESC, `pc`, an optional group character, then value fields each ended by
  // a parameter character: lower case combines another command of the same
  // group, upper case ends the sequence. A byte that fits none of these
  // ends the sequence without being taken, so a broken sequence never
  // swallows the next one.
  void parameterised(size_t start, uint8_t pc) {
    uint8_t group = 0;
    int first = in_.peek();
    if (first >= 0x60 && first <= 0x7E) {
      group = static_cast<uint8_t>(first);
      in_.skip();
    }
    while (running()) {
      Value value = read_value();
      int p = in_.peek();
      if (p < 0) {
        fail(start, "the input ends inside an escape sequence");
        return;
      }
      bool combined = p >= 0x60 && p <= 0x7E;
      if (!combined && !(p >= 0x40 && p <= 0x5E)) return;
      in_.skip();
      uint8_t parameter = static_cast<uint8_t>(combined ? p - 0x20 : p);
      command(start, pc, group, parameter, value);
      if (!combined) return;
    }
  }

  Value read_value() {
    Value v;
    int c = in_.peek();
    if (c == '+' || c == '-') {
      v.has_sign = true;
      v.negative = c == '-';
      in_.skip();
    }
    for (c = in_.peek(); c >= '0' && c <= '9'; c = in_.peek()) {
      v.whole = std::min(kMaxValue, v.whole * 10 + (c - '0'));
      in_.skip();
    }
    if (c == '.') {
      in_.skip();
      int64_t place = 1000;
      for (c = in_.peek(); c >= '0' && c <= '9'; c = in_.peek()) {
        v.ten_thousandths += (c - '0') * place;
        place /= 10;
        in_.skip();
      }
    }
    return v;
  }

  void command(size_t start, uint8_t pc, uint8_t group, uint8_t parameter,
               const Value& value) {
    Data data{pc, group, parameter, 0};
    bool has_data = carries_data(pc, group, parameter);
    if (has_data)
      data.count = value.negative ? 0 : static_cast<size_t>(value.whole);
    if (pc == '*' && group == 'b' && parameter == 'W') {
      raster_row(start, data);
      return;
    }
    if (has_data && in_.skip(data.count) < data.count) {
      cut_off(start, data);
      return;
    }
    if (pc == '*' && group == 'b') {
      raster_command(start, parameter, value);
      return;
    }
    if (in_raster_) {
      // These wait for the end of the raster; anything else ends it.
      bool locked_out =
          (pc == '*' && group == 'r' &&
           (parameter == 'A' || parameter == 'S' || parameter == 'T')) ||
          (pc == '*' && group == 't' && parameter == 'R');
      if (locked_out) return;
      end_raster();
    }
    if (pc == '*' && group == 'r') {
      if (parameter == 'A') start_raster(value.integer() != 0);
      if (parameter == 'C') compression_ = 0;  // ending was done above
      if (parameter == 'S') set_source_width(start, value);
      if (parameter == 'T') source_height_ = value.negative ? 0 : value.whole;
    } else if (pc == '*' && group == 't' && parameter == 'R') {
      set_resolution(value);
    } else if (pc == '*' && group == 'p' && parameter == 'X') {
      move(&cursor_x_, 0, value, kUnitsPerInch / pcl_units_);
    } else if (pc == '*' && group == 'p' && parameter == 'Y') {
      move(&cursor_y_, top_margin_, value, kUnitsPerInch / pcl_units_);
    } else if (pc == '&' && group == 'a' && parameter == 'H') {
      move(&cursor_x_, 0, value, kUnitsPerInch / 720);
    } else if (pc == '&' && group == 'a' && parameter == 'V') {
      move(&cursor_y_, top_margin_, value, kUnitsPerInch / 720);
    } else if (pc == '&' && group == 'a' && parameter == 'C') {
      move(&cursor_x_, 0, value, hmi_);
    } else if (pc == '&' && group == 'a' && parameter == 'R') {
      move(&cursor_y_, top_of_form(), value, vmi_);
    } else if (pc == '&' && group == 'a' && parameter == 'L') {
      left_margin_text_ =
          std::clamp<int64_t>(value.integer() * hmi_, 0, kMaxPosition);
      cursor_x_ = std::max(cursor_x_, left_margin_text_);
    } else if (pc == '&' && group == 'k' && parameter == 'H') {
      if (!value.negative) hmi_ = value.scaled(kUnitsPerInch / 120);
    } else if (pc == '&' && group == 'l') {
      page_command(parameter, value);
    } else if (pc == '%' && parameter == 'X' && value.integer() == -12345) {
      in_job_language_ = true;
      at_job_start_ = true;
      job_head_.clear();
    } else if (pc == '&' && group == 'u' && parameter == 'D') {
      int64_t units = value.integer();
      if (units > 0 && units <= kUnitsPerInch && kUnitsPerInch % units == 0)
        pcl_units_ = units;
    }
  }

  // The data bytes that follow a command, and the command for messages.
  struct Data {
    uint8_t pc, group, parameter;
    size_t count;
  };

  void cut_off(size_t start, const Data& data) {
    fail(start, "the input ends inside the " + std::to_string(data.count) +
                    " data bytes of ESC" + static_cast<char>(data.pc) +
                    static_cast<char>(data.group) + "#" +
                    static_cast<char>(data.parameter));
  }

  // ESC*b#W: a row, which starts raster graphics at the cursor when no
  // ESC*r#A did.
  void raster_row(size_t start, const Data& data) {
    if (!in_raster_) start_raster(true);
    transfer_row(start, data);
  }

  // The other ESC*b commands: compression method and y offset (which also
  // starts raster graphics).
  void raster_command(size_t start, uint8_t parameter, const Value& value) {
    if (parameter == 'M') {
      int64_t method = value.integer();
      if (method < 0 || method > 3) {
        fail(start, "compression method " + std::to_string(method) + " (ESC*b" +
                        std::to_string(method) +
                        "M) is not supported; methods 0 to 3 are");
        return;
      }
      compression_ = static_cast<int>(method);
    } else if (parameter == 'Y') {
      if (!in_raster_) start_raster(true);
      if (!value.negative) {
        cursor_y_ =
            std::min(kMaxPosition, cursor_y_ + value.whole * row_height());
      }
      seed_.clear();
    }
  }

  void start_raster(bool at_cursor) {
    in_raster_ = true;
    left_margin_ = at_cursor ? cursor_x_ : 0;
    raster_rows_ = 0;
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

  // A move to `origin` + the value, or by the value when it is signed; the
  // cursor stays on the logical page's left and top.
  void move(int64_t* coordinate, int64_t origin, const Value& value,
            int64_t scale) {
    int64_t distance = value.scaled(scale);
    int64_t target =
        value.has_sign ? *coordinate + distance : origin + distance;
    *coordinate = std::clamp<int64_t>(target, 0, kMaxPosition);
  }

  // The first line of the text area: 3/4 of a line below the top margin.
  int64_t top_of_form() const { return top_margin_ + vmi_ * 3 / 4; }

  // The ESC&l commands of the page's layout.
  void page_command(uint8_t parameter, const Value& value) {
    int64_t v = value.integer();
    switch (parameter) {
      case 'A':
        if (const PclPaper* paper = paper_of_code(v)) {
          new_sheet();
          paper_ = paper;
          reset_margins();
        }
        break;
      case 'O':
        if (v >= 0 && v <= 3) {
          new_sheet();
          landscape_ = v % 2 == 1;
          reset_margins();
        }
        break;
      case 'E':
        if (v >= 0 && vmi_ > 0 && v * vmi_ <= logical_length()) {
          top_margin_ = v * vmi_;
          cursor_y_ = std::max(cursor_y_, top_of_form());
        }
        break;
      case 'C':
        if (!value.negative) vmi_ = value.scaled(kUnitsPerInch / 48);
        break;
      case 'D':
        if (v > 0 && kUnitsPerInch % v == 0) vmi_ = kUnitsPerInch / v;
        break;
      case 'U': registration_left_ = value.scaled(kUnitsPerInch / 720); break;
      case 'Z': registration_top_ = value.scaled(kUnitsPerInch / 720); break;
    }
  }

  // The sheet's side across and down as it is read, in units.
  int64_t sheet_across() const {
    return (landscape_ ? paper_->length : paper_->width) * kUnitsPerDot;
  }
  int64_t sheet_down() const {
    return (landscape_ ? paper_->width : paper_->length) * kUnitsPerDot;
  }
  int64_t logical_length() const { return sheet_down(); }

  // A page size or orientation prints the page in hand first.
  void new_sheet() {
    if (marked_) deliver_page();
    end_raster();
  }

  void reset_margins() {
    top_margin_ = kDefaultTopMargin;
    left_margin_text_ = 0;
    cursor_x_ = 0;
    cursor_y_ = top_of_form();
    page_start_y_ = cursor_y_;
  }

  void reset_layout() {
    paper_ = &default_paper_;
    landscape_ = false;
    registration_left_ = registration_top_ = 0;
    vmi_ = kDefaultVmi;
    hmi_ = kDefaultHmi;
    reset_margins();
  }

  // Reads the `count` data bytes of a row and decodes them into row_ by
  // the compression method, from seed_ for delta rows. False when the
  // input ends before them; `fits` false when the row grows past the width
  // limit (what follows then is passed over).
  bool decode_row(size_t count, bool* fits) {
    row_.clear();
    size_t left = count;
    bool cut = false;
    auto next = [&](uint8_t* byte) {
      if (left == 0) return false;
      int c = in_.get();
      if (c < 0) {
        cut = true;
        left = 0;
        return false;
      }
      --left;
      *byte = static_cast<uint8_t>(c);
      return true;
    };
    *fits = true;
    auto put = [&](uint8_t b) {
      if (row_.size() < kMaxRowBytes)
        row_.push_back(b);
      else
        *fits = false;
    };
    uint8_t b = 0, n = 0;
    switch (compression_) {
      case 0:
        while (*fits && next(&b)) put(b);
        break;
      case 1:  // pairs of (repeats - 1, byte); an odd last byte is ignored
        while (*fits && next(&n) && next(&b))
          for (int i = 0; i <= n && *fits; ++i) put(b);
        break;
      case 2:  // control n: 0..127 copy n + 1 bytes; -127..-1 repeat 1 - n
               // times
        while (*fits && next(&n)) {
          int control = static_cast<int8_t>(n);
          if (control >= 0) {
            for (int i = 0; i <= control && next(&b); ++i) put(b);
          } else if (control != -128 && next(&b)) {
            for (int i = 0; i < 1 - control; ++i) put(b);
          }
        }
        break;
      case 3: {  // command: 3 bits count - 1, 5 bits offset (31: more follow)
        row_ = seed_;
        size_t at = 0;
        while (*fits && next(&n)) {
          size_t replace = static_cast<size_t>(n >> 5) + 1;
          size_t offset = n & 0x1F;
          if (offset == 31) {
            uint8_t more = 255;
            while (more == 255 && next(&more)) offset += more;
          }
          // Past the limit every place is as good as the limit itself.
          at = std::min(at + offset, kMaxRowBytes);
          for (size_t i = 0; i < replace && next(&b); ++i, ++at) {
            if (at >= kMaxRowBytes) {
              *fits = false;
              break;
            }
            if (at >= row_.size()) row_.resize(at + 1, 0);
            row_[at] = b;
          }
        }
        break;
      }
    }
    if (left > 0 && in_.skip(left) < left) cut = true;
    return !cut;
  }

  void transfer_row(size_t start, const Data& data) {
    bool fits = true;
    if (!decode_row(data.count, &fits)) {
      cut_off(start, data);
      return;
    }
    if (!fits && source_width_ == 0) {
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
    // Rows past the raster height (ESC*r#T) are not printed.
    if (source_height_ > 0 && raster_rows_ >= source_height_) return;
    ++raster_rows_;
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
    // Rows count from the cursor's place as the page began; a row above
    // it (or the page's first row, wherever it is) moves the page's top.
    int64_t x0 = left_margin_ * grid_ / kUnitsPerInch;
    int64_t y0 = to_dots(cursor_y_ - page_start_y_, grid_);
    int64_t y1 = std::max(
        y0 + 1, to_dots(cursor_y_ + row_height() - page_start_y_, grid_));
    if (y0 < first_row_) {
      if (y1 - y0 > kPclMaxDots ||
          int64_t(page_.size()) + first_row_ - y0 > kPclMaxDots) {
        fail(start, "a raster row reaches past the " +
                        std::to_string(kPclMaxDots) + "-dot page limit");
        return;
      }
      if (!page_.empty())
        page_.insert(page_.begin(), size_t(first_row_ - y0),
                     std::vector<uint8_t>());
      first_row_ = y0;
    }
    y0 -= first_row_;
    y1 -= first_row_;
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
    page.resolution = marked_ ? grid_ : resolution_;
    page.width = static_cast<int>(std::max<int64_t>(1, width_));
    page.height = static_cast<int>(std::max<size_t>(1, page_.size()));
    place_on_sheet(&page);
    size_t stride = (page.width + 7) / 8;
    page.rows.assign(stride * page.height, 0);
    for (size_t y = 0; y < page_.size(); ++y)
      std::copy(page_[y].begin(), page_[y].end(),
                page.rows.begin() + y * stride);
    page_.clear();
    width_ = 0;
    first_row_ = 0;
    marked_ = false;
    ++result_.pages;
    if (!sink_(page)) result_.stopped = true;
  }

  // Where the page goes on its sheet: the logical page at its offset and
  // the registration, its first row where it was printed.
  void place_on_sheet(PclPage* page) const {
    int64_t grid = page->resolution;
    int64_t offset =
        (landscape_ ? paper_->landscape_offset : paper_->portrait_offset) *
        kUnitsPerDot;
    page->sheet_width_pt = landscape_ ? paper_->length_pt : paper_->width_pt;
    page->sheet_height_pt = landscape_ ? paper_->width_pt : paper_->length_pt;
    page->sheet_width =
        int((sheet_across() * grid + kUnitsPerInch - 1) / kUnitsPerInch);
    page->sheet_height =
        int((sheet_down() * grid + kUnitsPerInch - 1) / kUnitsPerInch);
    page->left = int(nearest_dots(offset + registration_left_, grid));
    page->top =
        int(nearest_dots(registration_top_ + page_start_y_, grid) + first_row_);
    page->printable.left = int(to_dots(kUnprintable, grid));
    page->printable.top = page->printable.left;
    page->printable.right = int(to_dots(sheet_across() - kUnprintable, grid));
    page->printable.bottom = int(to_dots(sheet_down() - kUnprintable, grid));
  }

  void form_feed() {
    end_raster();
    deliver_page();
    cursor_x_ = left_margin_text_;
    cursor_y_ = top_of_form();
    page_start_y_ = cursor_y_;
  }

  // ESC E: the printer's defaults again, after the page in hand.
  void reset() {
    if (marked_) deliver_page();
    in_raster_ = false;
    seed_.clear();
    compression_ = 0;
    resolution_ = 75;
    source_width_ = 0;
    source_height_ = 0;
    pcl_units_ = 300;
    left_margin_ = 0;
    reset_layout();
  }

  Reader in_;
  const std::function<bool(const PclPage&)>& sink_;
  PclResult result_;

  // Printer state.
  bool in_raster_ = false;
  bool in_job_language_ = false;
  bool at_job_start_ = true;  // no command or text of the job yet
  std::string job_head_;      // its first text bytes, while they may be a
                              // signature
  int compression_ = 0;
  int resolution_ = 75;
  int source_width_ = 0;       // dots; 0 when not set
  int64_t source_height_ = 0;  // rows; 0 when not set
  int64_t raster_rows_ = 0;    // rows of the raster in hand so far
  int64_t pcl_units_ = 300;    // per inch, for ESC*p
  // The cursor, in 1/7200 inch from the logical page's left and top edges.
  int64_t cursor_x_ = 0;
  int64_t cursor_y_ = 0;
  int64_t left_margin_ = 0;  // of the raster in hand
  // The layout.
  const PclPaper& default_paper_;
  const PclPaper* paper_ = nullptr;
  bool landscape_ = false;
  int64_t registration_left_ = 0;  // 1/7200 inch, ESC&l#U
  int64_t registration_top_ = 0;   // ESC&l#Z
  int64_t vmi_ = kDefaultVmi;
  int64_t hmi_ = kDefaultHmi;
  int64_t top_margin_ = kDefaultTopMargin;
  int64_t left_margin_text_ = 0;  // ESC&a#L
  int64_t page_start_y_ = 0;      // the cursor's place as the page began
  std::vector<uint8_t> seed_;     // the last row, for delta rows
  std::vector<uint8_t> row_;      // the row being decoded

  // The page in hand.
  bool marked_ = false;    // a row has been put on it
  int64_t first_row_ = 0;  // of the page, in dots from the page's start
  int grid_ = 75;
  int64_t width_ = 0;
  std::vector<std::vector<uint8_t>> page_;
};

}  // namespace

const PclPaper* pcl_paper_named(const std::string& name) {
  for (const PclPaper& p : kPapers)
    if (name == p.name) return &p;
  return nullptr;
}

PclResult render_pcl(const PclSource& source,
                     const std::function<bool(const PclPage&)>& page_sink,
                     const std::string& paper) {
  const PclPaper* chosen = pcl_paper_named(paper);
  Interpreter interpreter(source, page_sink,
                          chosen ? *chosen : *pcl_paper_named("letter"));
  return interpreter.run();
}

PclResult render_pcl(const uint8_t* data, size_t size,
                     const std::function<bool(const PclPage&)>& page_sink,
                     const std::string& paper) {
  size_t at = 0;
  PclSource memory = [&](uint8_t* buffer, size_t room) {
    size_t n = std::min(room, size - at);
    std::copy(data + at, data + at + n, buffer);
    at += n;
    return n;
  };
  return render_pcl(memory, page_sink, paper);
}
