// What a terminal says of its pixels: the graphics protocol it speaks, the
// size of its character cells and the largest picture it shows, asked on
// its input and output.
#ifndef TOOLS_PCSIM_TERMINAL_TERMINAL_QUERY_H_
#define TOOLS_PCSIM_TERMINAL_TERMINAL_QUERY_H_

#include <sys/ioctl.h>

#include <string>

enum class PixelProtocol { kNone, kSixel, kKitty };

struct PixelTerminal {
  PixelProtocol protocol = PixelProtocol::kNone;
  // A character cell in pixels, as the terminal told it.
  int cell_width = 0;
  int cell_height = 0;
  // The largest picture the terminal shows; 0 where it names no limit.
  int largest_width = 0;
  int largest_height = 0;
};

// A picture's size in pixels.
struct PixelSize {
  int width;
  int height;
};

// Asks the terminal behind `in` and `out` (with its echo and line editing
// off for the moment an answer is awaited): the protocol is kitty's where
// the environment names it, else sixel where the terminal's device
// attributes list it; its cells' size comes from TIOCGWINSZ, else from the
// terminal's answer for its text area in pixels (CSI 14 t), and a sixel
// terminal's largest picture from its answer to XTSMGRAPHICS. kNone where
// the terminal speaks neither protocol or tells no size in pixels. Bytes
// that arrive meanwhile and answer nothing (keys typed) are added to
// `typed` where it is given, else dropped.
PixelTerminal ask_pixel_terminal(int in, int out, std::string* typed);

// Asks a sixel terminal again for its largest picture, which some
// terminals tie to the window's size (after a resize); bytes that answer
// nothing are added to `typed`.
void ask_largest_picture(int in, int out, PixelTerminal* terminal,
                         std::string* typed);

// The room for a picture on `rows` rows of the terminal, now of `size`:
// its whole cells (TIOCGWINSZ's where it tells pixels, else the ones the
// terminal told), within the largest picture it shows and 8,192 pixels a
// side.
PixelSize pixel_room(const PixelTerminal& terminal, const winsize& size,
                     int rows);

#endif  // TOOLS_PCSIM_TERMINAL_TERMINAL_QUERY_H_
