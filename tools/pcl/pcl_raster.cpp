// The PCL raster interpreter behind `pcsim preview`: a parser of PCL's
// escape sequences and the raster-graphics state of one printer.
#include "tools/pcl/pcl_raster.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "tools/pcl/dot_canvas.h"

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

// The units of measure ESC&u#D can set, per inch; others take the nearest.
constexpr int64_t kUnits[] = {96,  100, 120,  144,  150,  160,  180,  200, 225,
                              240, 288, 300,  360,  400,  450,  480,  600, 720,
                              800, 900, 1200, 1440, 1800, 2400, 3600, 7200};

// The resolutions a raster can have; others take the next one up.
constexpr int kResolutions[] = {75, 100, 150, 200, 300, 600};

// The page layout of a PCL 5 printer (docs/pcl-page.md): the papers, the
// printable area's distance from every edge of the sheet, and the
// defaults a reset brings.
constexpr double kPointsPerMm = 72 / 25.4;
// clang-format off
constexpr PclPaper kPapers[] = {
    {1, "executive", 2175, 3150, 75, 60, 522, 756},
    {2, "letter", 2550, 3300, 75, 60, 612, 792},
    {3, "legal", 2550, 4200, 75, 60, 612, 1008},
    {6, "ledger", 3300, 5100, 75, 60, 792, 1224},
    {26, "a4", 2480, 3507, 71, 59, 210 * kPointsPerMm, 297 * kPointsPerMm},
    {27, "a3", 3507, 4960, 71, 59, 297 * kPointsPerMm, 420 * kPointsPerMm},
    {80, "monarch", 1162, 2250, 75, 60, 279, 540},
    {81, "com10", 1237, 2850, 75, 60, 297, 684},
    {90, "dl", 1299, 2598, 71, 59, 110 * kPointsPerMm, 220 * kPointsPerMm},
    {91, "c5", 1913, 2704, 71, 59, 162 * kPointsPerMm, 229 * kPointsPerMm},
    {100, "b5", 2078, 2952, 71, 59, 176 * kPointsPerMm, 250 * kPointsPerMm},
};
// clang-format on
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
    // A printable character takes a column of the HMI; past the logical
    // page's right edge, the cursor stays there.
    if ((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0)
      cursor_x_ = std::clamp<int64_t>(cursor_x_ + hmi_, 0, logical_width());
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
      bool locked_out = (pc == '*' && group == 'r' &&
                         (parameter == 'A' || parameter == 'S' ||
                          parameter == 'T' || parameter == 'F')) ||
                        (pc == '*' && group == 't' && parameter == 'R');
      if (locked_out) return;
      end_raster();
    }
    if (pc == '*' && group == 'r') {
      if (parameter == 'A') start_raster(value.integer() != 0);
      if (parameter == 'C') compression_ = 0;  // ending was done above
      if (parameter == 'S') set_source_width(start, value);
      if (parameter == 'T') source_height_ = value.negative ? 0 : value.whole;
      if (parameter == 'F' && (value.integer() == 0 || value.integer() == 3))
        presentation_ = int(value.integer());
    } else if (pc == '*' && group == 't' && parameter == 'R') {
      set_resolution(value);
    } else if (pc == '*' && group == 'p' && parameter == 'X') {
      move_x(value, kUnitsPerInch / pcl_units_);
    } else if (pc == '*' && group == 'p' && parameter == 'Y') {
      move_y(top_margin_, value, kUnitsPerInch / pcl_units_);
    } else if (pc == '&' && group == 'a' && parameter == 'H') {
      move_x(value, kUnitsPerInch / 720);
    } else if (pc == '&' && group == 'a' && parameter == 'V') {
      move_y(top_margin_, value, kUnitsPerInch / 720);
    } else if (pc == '&' && group == 'a' && parameter == 'C') {
      move_x(value, hmi_);
    } else if (pc == '&' && group == 'a' && parameter == 'R') {
      move_y(top_of_form(), value, vmi_);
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
      set_unit(value);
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

  // ESC*b#W: a row, which starts raster graphics implicitly, as ESC*r0A
  // does, when no ESC*r#A did.
  void raster_row(size_t start, const Data& data) {
    if (!in_raster_) start_raster(false);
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
      if (!in_raster_) start_raster(false);
      if (!value.negative) advance_raster(value.whole);
      seed_.clear();
    }
  }

  // A raster is turned from the logical page when it runs along the
  // physical page's width (presentation mode 3) on a landscape page: its
  // rows run down the logical page, and follow each other leftwards.
  bool raster_turned() const {
    return presentation_ == 3 && orientation_ % 2 == 1;
  }

  // Raster graphics start at the left graphics margin (ESC*r0A: the
  // logical page's edge on the raster's left) or at the cursor, on the
  // cursor's row; `raster_x_` and `raster_y_` are in the raster's own
  // frame, from the logical page's corner on the raster's top left.
  void start_raster(bool at_cursor) {
    in_raster_ = true;
    raster_is_turned_ = raster_turned();
    if (raster_is_turned_) {
      raster_x_ = at_cursor ? cursor_y_ : 0;
      raster_y_ = logical_width() - cursor_x_;
    } else {
      raster_x_ = at_cursor ? cursor_x_ : 0;
      raster_y_ = cursor_y_;
    }
    raster_rows_ = 0;
    seed_.clear();
  }

  void end_raster() { in_raster_ = false; }

  // Moves the raster, and the cursor with it, `rows` rows on.
  void advance_raster(int64_t rows) {
    raster_y_ = std::min(kMaxPosition, raster_y_ + rows * row_height());
    if (raster_is_turned_)
      cursor_x_ = logical_width() - raster_y_;
    else
      cursor_y_ = raster_y_;
  }

  int64_t row_height() const { return kUnitsPerInch / resolution_; }

  void set_resolution(const Value& value) {
    int64_t asked = value.integer();
    if (asked <= 0) return;
    for (int r : kResolutions) {
      resolution_ = r;
      if (r >= asked) break;
    }
  }

  // ESC&u#D: the unit of ESC*p, the allowed value nearest to the one
  // asked (the lower of two as near).
  void set_unit(const Value& value) {
    int64_t asked = value.integer();
    if (asked <= 0) return;
    int64_t best = kUnits[0];
    for (int64_t unit : kUnits)
      if (std::abs(unit - asked) < std::abs(best - asked)) best = unit;
    pcl_units_ = best;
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

  // A move to `origin` + the value, or by the value when it is signed,
  // from a place on the logical page; the cursor stays on it, from 0 to
  // `limit`.
  void move(int64_t* coordinate, int64_t origin, const Value& value,
            int64_t scale, int64_t limit) {
    int64_t distance = value.scaled(scale);
    int64_t from = std::clamp<int64_t>(*coordinate, 0, limit);
    int64_t target = value.has_sign ? from + distance : origin + distance;
    *coordinate = std::clamp<int64_t>(target, 0, limit);
  }
  void move_x(const Value& value, int64_t scale) {
    move(&cursor_x_, 0, value, scale, logical_width());
  }
  void move_y(int64_t origin, const Value& value, int64_t scale) {
    move(&cursor_y_, origin, value, scale, logical_length());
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
          orientation_ = int(v);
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

  bool landscape() const { return orientation_ % 2 == 1; }
  bool reversed() const { return orientation_ >= 2; }

  // The sheet's side across and down as it is shown (landscape: the long
  // side across), in units.
  int64_t sheet_across() const {
    return (landscape() ? paper_->length : paper_->width) * kUnitsPerDot;
  }
  int64_t sheet_down() const {
    return (landscape() ? paper_->width : paper_->length) * kUnitsPerDot;
  }
  // The logical page's offset from the sheet's edges at its left and
  // right, its width between them, and its length: the sheet's.
  int64_t logical_offset() const {
    return (landscape() ? paper_->landscape_offset : paper_->portrait_offset) *
           kUnitsPerDot;
  }
  int64_t logical_width() const {
    return sheet_across() - 2 * logical_offset();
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
    orientation_ = 0;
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
    advance_raster(1);
  }

  // Puts row_ (`dots` wide) on the page at the raster's place. The page is
  // kept in the logical page's frame, in dots of its grid (the resolution
  // of its first row) from the logical page's left edge and the cursor's
  // place as the page began; a raster of another resolution is scaled onto
  // it, and a turned raster runs down it.
  void draw_row(size_t start, int64_t dots) {
    if (!marked_) {
      marked_ = true;
      grid_ = resolution_;
    }
    const int64_t grid = grid_;
    // Where dot x of the row begins along the row, from its first, in the
    // grid's dots: each dot covers at least one of them.
    auto along = [&](int64_t x) { return x * grid / resolution_; };
    auto span = [&](int64_t x) {
      return std::max<int64_t>(1, along(x + 1) - along(x));
    };
    const int64_t length = dots > 0 ? along(dots - 1) + span(dots - 1) : 0;
    // The row's thickness, across it, and where it starts along it.
    int64_t near = 0, far = 0, first = 0;
    if (raster_is_turned_) {
      far = to_dots(logical_width() - raster_y_, grid);
      near = std::min(
          far - 1, to_dots(logical_width() - raster_y_ - row_height(), grid));
      first = to_dots(raster_x_ - page_start_y_, grid);
    } else {
      near = to_dots(raster_y_ - page_start_y_, grid);
      far = std::max(near + 1,
                     to_dots(raster_y_ + row_height() - page_start_y_, grid));
      first = raster_x_ * grid / kUnitsPerInch;
    }
    bool room =
        raster_is_turned_
            ? canvas_.include(near, first, far, first + length, kPclMaxDots)
            : canvas_.include(first, near, first + length, far, kPclMaxDots);
    if (!room) {
      fail(start, "a raster row reaches past the " +
                      std::to_string(kPclMaxDots) + "-dot page limit");
      return;
    }
    if (!raster_is_turned_ && grid == resolution_) {
      for (int64_t across = near; across < far; ++across)
        canvas_.set_bits(first, across, row_.data(), dots);
      return;
    }
    for (int64_t x = 0; x < dots; ++x) {
      if (!(row_[x / 8] & (0x80 >> (x % 8)))) continue;
      const int64_t from = first + along(x), to = from + span(x);
      for (int64_t across = near; across < far; ++across)
        for (int64_t d = from; d < to; ++d) {
          if (raster_is_turned_)
            canvas_.set(across, d);
          else
            canvas_.set(d, across);
        }
    }
  }

  void deliver_page() {
    PclPage page;
    page.resolution = marked_ ? grid_ : resolution_;
    page.width = int(canvas_.width());
    page.height = int(canvas_.height());
    place_on_sheet(&page);
    page.rows = canvas_.rows(reversed());
    canvas_.clear();
    marked_ = false;
    ++result_.pages;
    if (!sink_(page)) result_.stopped = true;
  }

  // Where the page goes on its sheet as it is shown. The logical page lies
  // at its offset from the sheet's edges, and the registration (ESC&l#U,
  // ESC&l#Z) moves it right and down along the physical page whether it
  // is portrait or landscape: on a landscape sheet, shown with the long
  // side across and the physical page's top edge on its right, that is
  // down and to the left. A reverse orientation is its upright one turned
  // 180 degrees on the sheet, registration included.
  void place_on_sheet(PclPage* page) const {
    const int64_t grid = page->resolution;
    page->sheet_width_pt = landscape() ? paper_->length_pt : paper_->width_pt;
    page->sheet_height_pt = landscape() ? paper_->width_pt : paper_->length_pt;
    page->sheet_width =
        int((sheet_across() * grid + kUnitsPerInch - 1) / kUnitsPerInch);
    page->sheet_height =
        int((sheet_down() * grid + kUnitsPerInch - 1) / kUnitsPerInch);
    // The upright orientation's place, registration included.
    const int64_t right = registration_left_;
    const int64_t down = registration_top_;
    const int64_t corner_x = logical_offset() + (landscape() ? -down : right);
    const int64_t corner_y = landscape() ? right : down;
    const int64_t x0 = nearest_dots(corner_x, grid);
    const int64_t x1 = nearest_dots(corner_x + logical_width(), grid);
    const int64_t y0 = nearest_dots(corner_y, grid);
    const int64_t y1 = nearest_dots(corner_y + logical_length(), grid);
    const int64_t start = nearest_dots(corner_y + page_start_y_, grid);
    page->left = int(x0 + canvas_.left());
    page->top = int(start + canvas_.top());
    page->logical = {int(x0), int(y0), int(x1), int(y1)};
    if (reversed()) {
      const int width = page->sheet_width, height = page->sheet_height;
      page->left = width - (page->left + page->width);
      page->top = height - (page->top + page->height);
      page->logical = {int(width - x1), int(height - y1), int(width - x0),
                       int(height - y0)};
    }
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
    presentation_ = 3;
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
  int presentation_ = 3;       // ESC*r#F: 3 along the physical page's width
  int source_width_ = 0;       // dots; 0 when not set
  int64_t source_height_ = 0;  // rows; 0 when not set
  int64_t raster_rows_ = 0;    // rows of the raster in hand so far
  int64_t pcl_units_ = 300;    // per inch, for ESC*p
  // The cursor, in 1/7200 inch from the logical page's left and top edges.
  int64_t cursor_x_ = 0;
  int64_t cursor_y_ = 0;
  // The raster in hand: turned or not, its left graphics margin and the
  // place of its next row, in its own frame (start_raster).
  bool raster_is_turned_ = false;
  int64_t raster_x_ = 0;
  int64_t raster_y_ = 0;
  // The layout.
  const PclPaper& default_paper_;
  const PclPaper* paper_ = nullptr;
  int orientation_ = 0;            // ESC&l#O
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
  bool marked_ = false;  // a row has been put on it
  int grid_ = 75;
  DotCanvas canvas_;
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
