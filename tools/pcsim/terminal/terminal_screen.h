// The machine's screen drawn in a terminal, for `pcsim show` and whatever
// else shows a screen where the user types.
#ifndef TOOLS_PCSIM_TERMINAL_TERMINAL_SCREEN_H_
#define TOOLS_PCSIM_TERMINAL_TERMINAL_SCREEN_H_

#include <cstdio>

// A terminal's size in character cells.
struct TerminalSize {
  int rows;
  int columns;
};

// The size to draw for on standard output: its terminal's size when it is
// a terminal that knows it, else COLUMNS and LINES where they are set to
// positive numbers, else 80 columns and 24 rows; 4,096 at most each, more
// than any screen has pixels.
TerminalSize output_size();

// Draws the current machine's screen (`machine`) on `out`. A graphics mode
// is drawn in the colours of a screenshot with 24-bit colour escapes and
// upper half blocks (each character shows two pixel rows, the upper in
// the foreground colour, the lower in the background), scaled down by
// averaging, keeping the screenshot's proportions, to fit `rows` lines of
// `columns` characters (as `output_size` bounds them); every line ends by
// resetting the colours. A text mode is written as the plain text of its active
// page, a line per row with trailing blanks dropped, 00h and FFh as blanks and
// other characters outside printable ASCII as '?'.
void show_screen(FILE* out, int rows, int columns);

// Draws a graphics screen of the current machine on standard output in
// the terminal's own pixels (sixel or the kitty protocol, as the monitor
// does), in the screenshot's proportions, as large as the terminal has
// room for above its last line, followed by a newline: where standard
// input and output are a terminal in the foreground that tells its size
// in pixels and speaks one of them, and the pixel encoder is at hand (a
// line on stderr when it is not). False, having drawn nothing, anywhere
// else.
bool show_screen_in_pixels();

#endif  // TOOLS_PCSIM_TERMINAL_TERMINAL_SCREEN_H_
