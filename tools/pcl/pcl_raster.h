// A small PCL interpreter for raster graphics: the bytes a program sent to
// a printer in, pages of dots out, for previewing a print without paper.
//
// It follows PCL's escape-sequence syntax throughout, so it passes over
// every command it does not render (with the data bytes of those that
// carry data) and keeps its place. It renders raster graphics: ESC E,
// form feed, ESC*r#A, ESC*rB, ESC*rC, ESC*b#W, ESC*b#M (methods 0 to 3),
// ESC*b#Y, ESC*t#R and ESC*r#S, and it follows the cursor moves ESC*p#X,
// ESC*p#Y, ESC&a#H, ESC&a#V and ESC&u#D so that ESC*r1A starts where the
// cursor is. Text and every other command draw nothing.
//
// A page is one pixel per dot at the raster resolution, with its origin at
// the page's top left, and as large as the dots sent on it (there is no
// paper size to clip to). No I/O happens here.
#ifndef TOOLS_PCL_PCL_RASTER_H_
#define TOOLS_PCL_PCL_RASTER_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// The largest page side, in dots; a stream that draws beyond it is refused.
constexpr int kPclMaxDots = 32768;

struct PclPage {
  int width = 1;        // dots across, at least 1
  int height = 1;       // rows, at least 1
  int resolution = 75;  // dots per inch of the page's first raster
  // height rows of (width + 7) / 8 bytes, most significant bit leftmost;
  // a set bit is a black dot.
  std::vector<uint8_t> rows;
};

struct PclResult {
  int pages = 0;           // pages handed to the sink
  std::string error;       // why the input could not be read to its end
  bool stopped = false;    // the sink asked to stop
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
PclResult render_pcl(const PclSource& source,
                     const std::function<bool(const PclPage&)>& page_sink);

// The same over `size` bytes in memory.
PclResult render_pcl(const uint8_t* data, size_t size,
                     const std::function<bool(const PclPage&)>& page_sink);

#endif  // TOOLS_PCL_PCL_RASTER_H_
