// A small PCL interpreter for raster graphics: the bytes a program sent to
// a printer in, pages of dots out, for previewing a print without paper.
//
// It follows PCL's escape-sequence syntax throughout, so it passes over
// every command it does not render (with the data bytes of those that
// carry data) and keeps its place. It renders raster graphics: ESC E,
// form feed, ESC*r#A, ESC*rB, ESC*rC, ESC*b#W, ESC*b#M (methods 0 to 3),
// ESC*b#Y, ESC*t#R, ESC*r#S and ESC*r#T, and it follows the cursor moves
// (ESC*p#X, ESC*p#Y, ESC&a#H, ESC&a#V, ESC&a#C, ESC&a#R, CR, LF, with
// ESC&u#D, ESC&l#C, ESC&l#D and ESC&k#H for their units) so that ESC*r1A
// starts where the cursor is. It lays the page out as a PCL 5 printer
// does: the paper (ESC&l#A) and orientation (ESC&l#O, all four), the
// logical page at the printer's offset on the sheet moved by ESC&l#U and
// ESC&l#Z, the top and left margins (ESC&l#E, ESC&a#L), the cursor kept on
// the logical page, the raster presentation mode (ESC*r#F) that turns a
// landscape raster. docs/pcl-page.md gives the figures and where they come
// from. Text moves the cursor and draws nothing, as every other command.
//
// A page is one pixel per dot at the raster resolution, as large as the
// dots sent on it from the cursor's first place on the page (its rows
// from the first line of the text area or the first row above it), turned
// as on the sheet in a reverse orientation, with where it goes on its
// sheet and the parts of the sheet where it prints. No I/O happens here.
#ifndef TOOLS_PCL_PCL_RASTER_H_
#define TOOLS_PCL_PCL_RASTER_H_

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The largest page side, in dots; a stream that draws beyond it is refused.
constexpr int kPclMaxDots = 32768;

// A rectangle in dots.
struct PclBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

struct PclPage {
  int width = 1;        // dots across, at least 1
  int height = 1;       // rows, at least 1
  int resolution = 75;  // dots per inch of the page's first raster
  // height rows of (width + 7) / 8 bytes, most significant bit leftmost;
  // a set bit is a black dot.
  std::vector<uint8_t> rows;
  // The sheet it is printed on, as it is shown (landscape: the long side
  // across), in points and in dots of `resolution` (rounded up); where the
  // page's top-left dot lands on it; and the printable area and the
  // logical page, outside either of which the printer prints nothing.
  double sheet_width_pt = 612, sheet_height_pt = 792;
  int sheet_width = 1, sheet_height = 1;
  int left = 0, top = 0;
  PclBox printable;
  PclBox logical;
  // Where on the sheet the printer prints: the printable area on the
  // logical page.
  PclBox printed() const {
    return {std::max(printable.left, logical.left),
            std::max(printable.top, logical.top),
            std::min(printable.right, logical.right),
            std::min(printable.bottom, logical.bottom)};
  }
};

// The papers ESC&l#A selects, by that number; sizes in 300-dpi dots, the
// logical page's offset from the sheet's left edge in portrait and in
// landscape, and the exact size in points.
struct PclPaper {
  int code;
  const char* name;
  int width, length;
  int portrait_offset, landscape_offset;
  double width_pt, length_pt;
};
// The paper named `name` (letter, legal, a4, executive, ledger, a3,
// monarch, com10, dl, c5, b5), or null.
const PclPaper* pcl_paper_named(const std::string& name);

struct PclResult {
  int pages = 0;         // pages handed to the sink
  std::string error;     // why the input could not be read to its end
  bool stopped = false;  // the sink asked to stop
  // The language the stream turned to instead of PCL ("PCL XL",
  // "PostScript"), which also ends the run with `error`; empty otherwise.
  std::string other_language;
  // The bytes read outside any command (text, to a printer), and of those
  // the ones a printer prints as garbage: control codes it does not act on.
  size_t text_bytes = 0;
  size_t garbage_bytes = 0;
  bool ok() const { return error.empty() && !stopped; }
};

// Where the printer bytes come from: fills up to `room` bytes of `buffer`
// and answers how many it put there, 0 at the end of the input.
using PclSource = std::function<size_t(uint8_t* buffer, size_t room)>;

// Interprets the bytes of `source` as they come, holding no more of them
// than a buffer's worth, and hands each finished page to `page_sink`, in
// order; a sink that answers false stops the run. A form feed always ends a
// page, ESC E and the end of input end one when something is on it. Bad or
// cut-off input stops the run with `error` ("byte N: ..."), after the page
// in progress has been handed over when something is on it.
// Pages go on `paper` (a pcl_paper_named name) until the stream selects one.
PclResult render_pcl(const PclSource& source,
                     const std::function<bool(const PclPage&)>& page_sink,
                     const std::string& paper = "letter");

// The same over `size` bytes in memory.
PclResult render_pcl(const uint8_t* data, size_t size,
                     const std::function<bool(const PclPage&)>& page_sink,
                     const std::string& paper = "letter");

#endif  // TOOLS_PCL_PCL_RASTER_H_
