// The screen commands: the video mode, the pixels and a screenshot of the
// screen, the cursor and the display page.
#include "tools/pcsim/commands/screen_commands.h"

#include <stdint.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/host/storage/whole_file.h"
#include "platform/host/video/screen_image.h"
#include "platform/host/video/video_layout.h"
#include "tools/pcsim/formats/host_file.h"
#include "tools/pcsim/formats/pgm_image.h"
#include "tools/pcsim/formats/png_file.h"

namespace pcsim {

// Sets and reads the emulated screen through the BIOS video calls, and moves its pixels to and
// from PGM and PNG files. The commands check argument counts and plain number ranges before they
// open the machine, and limits that depend on the current mode after it. Changes are made on the
// machine in session() and kept by save_machine; run_pixels and run_screenshot go through
// look_at_machine and save nothing. Without arguments, the mode, cursor, page and cursor shape
// commands print the current value and return before any save.
int run_mode(const Command& c, const Args& a) {
  if (a.size() > 1) return usage_error(c, "too many arguments");
  long mode = 0;
  // The range check runs first, so the cast to uint8_t loses nothing; a number in range that has
  // no layout gets the same refusal.
  if (a.size() == 1 &&
      (!parse_number(a[0], 0, 255, &mode) || !video_layout(uint8_t(mode))))
    return usage_error(
        c, "no video mode \"" + a[0] + "\"; the modes are " + mode_list());
  if (!open_machine(c, true)) return kFailure;
  if (a.empty()) {
    uint8_t current = 0, columns = 0, page = 0;
    bios_get_video_mode(&current, &columns, &page);
    printf("%u\n", current);
    return kSuccess;
  }
  bios_set_video_mode(uint8_t(mode));
  return save_machine(c, true);
}

namespace {

// The largest screen of any graphics mode, the most a PGM may hold.
void largest_screen(int* width, int* height) {
  *width = *height = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  // Width and height are maximized apart, so the pair need not belong to one mode: 640 x 200 and
  // 320 x 400 together would give 640 x 400.
  for (int mode = 0; mode < 256; ++mode) {
    const VideoLayout* layout = video_layout(uint8_t(mode));
    if (!layout || layout->text) continue;
    *width = std::max(*width, int(layout->width));
    *height = std::max(*height, int(layout->height));
  }
}

// Turns the pixel values `pixels` of a screen whose values have `colours`
// into indices of `palette` (RGB, 3 bytes a colour): the distinct colours
// in the order they first appear, so that the file depends on what is
// seen alone, as an RGB picture of it would.
void index_colours(const RgbColour colours[256], std::vector<uint8_t>* pixels,
                   std::vector<uint8_t>* palette) {
  // Maps a screen value to its palette number, with -1 for a value not met yet, so the palette is
  // searched once per distinct value and not once per pixel.
  int index[256];
  for (int& i : index) i = -1;
  for (uint8_t& pixel : *pixels) {
    if (index[pixel] < 0) {
      const RgbColour& colour = colours[pixel];
      const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
      size_t at = 0;
      // Values that look the same share an entry. If 5 and 7 are white and 2 is black, pixels 5,
      // 2, 7 become 0, 1, 0 with a palette of two colours. The size test comes first, so the
      // comparison does not reach past the end.
      while (at < palette->size() && !std::equal(rgb, rgb + 3, &(*palette)[at]))
        at += 3;
      if (at == palette->size()) palette->insert(palette->end(), rgb, rgb + 3);
      // For a new colour, `at` is the palette's size before the insert, so the division holds for
      // both cases: offset 6 is entry 2. There are at most 256 values, so the number fits a byte.
      index[pixel] = int(at / 3);
    }
    pixel = uint8_t(index[pixel]);
  }
}

}  // namespace

int run_draw(const Command& c, const Args& a) {
  if (a.size() != 1)
    return usage_error(c, "one PGM file (or - for standard input) expected");
  std::string error;
  HostFile in;
  // The picture is read and the input closed before the machine is opened, so a slow standard
  // input does not hold the machine's lock.
  if (!in.open_read(a[0], &error)) return failure(c, error);
  PgmImage image;
  int max_width = 0, max_height = 0;
  // The current mode is not known yet, so the reader is bounded by the largest screen; the exact
  // size is compared once the layout is at hand.
  largest_screen(&max_width, &max_height);
  bool read =
      read_pgm_image(in.stream(), max_width, max_height, &image, &error);
  std::string read_error;
  // A failure to close is reported ahead of what the reader found wrong with the picture.
  if (!in.close(&read_error)) return failure(c, read_error);
  if (!read) return failure(c, in.name() + ": " + error);
  if (!open_machine(c, true)) return kFailure;
  const VideoLayout* layout = graphics_layout(c);
  if (!layout) return kFailure;
  std::string mode = "mode " + std::to_string(layout->mode);
  if (image.width != layout->width || image.height != layout->height)
    return failure(c, in.name() + " is " + std::to_string(image.width) + " x " +
                          std::to_string(image.height) + "; " + mode + " is " +
                          std::to_string(layout->width) + " x " +
                          std::to_string(layout->height));
  uint8_t largest = layout_max_value(*layout);
  // All values are checked before the first pixel is written, so a refused picture changes
  // nothing. At width 320, index 643 is reported as x 3, y 2.
  for (size_t i = 0; i < image.values.size(); ++i)
    if (image.values[i] > largest)
      return failure(c, in.name() + ": value " +
                            std::to_string(image.values[i]) + " at x " +
                            std::to_string(i % image.width) + ", y " +
                            std::to_string(i / image.width) + " is above " +
                            mode + "'s largest, " + std::to_string(largest));
  write_screen_pixels(session(), image.values, image.width, image.height);
  return save_machine(c, true);
}

int run_pixels(const Command& c, const Args& a) {
  if (a.size() != 1)
    return usage_error(c, "one PGM file (or - for standard output) expected");
  if (!look_at_machine(c)) return kFailure;
  const VideoLayout* layout = graphics_layout(c);
  if (!layout) return kFailure;
  PgmImage image;
  // This is the same limit that run_draw checks values against.
  image.maxval = layout_max_value(*layout);
  read_screen_pixels(session(), &image.values, &image.width, &image.height);
  HostFile out;
  std::string error;
  if (!out.open_write(a[0], &error)) return failure(c, error);
  out.write(format_pgm_image(image));
  if (!out.close(&error)) return failure(c, error);
  return kSuccess;
}

// The screen is read before the output is opened. The file is finished but not closed on success,
// which lets run_view save the machine before the picture is put in place.
bool write_screenshot(const std::string& path, HostFile* out,
                      std::string* error) {
  // A graphics screen goes out as indices of its colours (a third of the
  // bytes to pack, or less), text as the glyphs in RGB.
  const Machine& m = session();
  int width = 0, height = 0;
  std::vector<uint8_t> pixels, palette;
  RgbColour colours[256];
  const bool indexed = screen_value_colours(m, colours);
  if (indexed) {
    read_screen_pixels(m, &pixels, &width, &height);
    index_colours(colours, &pixels, &palette);
  } else {
    render_screen_rgb(m, &pixels, &width, &height);
  }
  if (!out->open_write(path, error)) return false;
  std::string why;
  bool written =
      indexed ? write_png_indexed(*out, width, height, pixels, palette, &why)
              : write_png_rgb(*out, width, height, pixels, &why);
  // Runs even when the PNG writer failed, and its error takes precedence; `why` is reported only
  // when finishing succeeded.
  if (!out->finish(error)) return false;
  if (!written) *error = why;
  return written;
}

int run_screenshot(const Command& c, const Args& a) {
  if (a.size() != 1)
    return usage_error(c, "one PNG file (or - for standard output) expected");
  if (!look_at_machine(c)) return kFailure;
  HostFile out;
  std::string error;
  if (!write_screenshot(a[0], &out, &error) || !out.close(&error))
    return failure(c, error);
  return kSuccess;
}

int run_cursor(const Command& c, const Args& a) {
  if (a.size() != 0 && a.size() != 2)
    return usage_error(c, "a row and a column, or nothing");
  long row = 0, column = 0;
  if (a.size() == 2 && (!parse_number(a[0], 0, 255, &row) ||
                        !parse_number(a[1], 0, 255, &column)))
    return usage_error(c, "row and column are numbers from 0");
  if (!open_machine(c, true)) return kFailure;
  uint8_t page = session().video.active_page;
  uint16_t position = 0, shape = 0;
  if (a.empty()) {
    bios_read_cursor(page, &position, &shape);
    // The row is in the high byte and the column in the low one: 0x0A14 prints "10 20".
    printf("%u %u\n", position >> 8, position & 0xFF);
    return kSuccess;
  }
  const VideoLayout& layout = current_layout();
  // The earlier limit of 255 only made each number fit its byte; the real bounds come from the
  // mode, known once the machine is open.
  if (row >= layout.rows || column >= layout.columns)
    return usage_error(
        c, "mode " + std::to_string(layout.mode) + " has rows 0 to " +
               std::to_string(layout.rows - 1) + " and columns 0 to " +
               std::to_string(layout.columns - 1));
  bios_set_cursor_position(page, uint16_t(row << 8 | column));
  return save_machine(c, true);
}

int run_page(const Command& c, const Args& a) {
  if (a.size() > 1) return usage_error(c, "too many arguments");
  long page = 0;
  if (a.size() == 1 && !parse_number(a[0], 0, kDisplayPages - 1, &page))
    return usage_error(c, "pages are 0 to 7");
  if (!open_machine(c, true)) return kFailure;
  if (a.empty()) {
    uint8_t mode = 0, columns = 0, active = 0;
    bios_get_video_mode(&mode, &columns, &active);
    printf("%u\n", active);
    return kSuccess;
  }
  bios_select_display_page(uint8_t(page));
  return save_machine(c, true);
}

int run_cursor_shape(const Command& c, const Args& a) {
  if (a.size() != 0 && a.size() != 2)
    return usage_error(c, "a start and an end scan line, or nothing");
  long start = 0, end = 0;
  // Start and end are checked one by one, not against each other.
  if (a.size() == 2 &&
      (!parse_number(a[0], 0, 31, &start) || !parse_number(a[1], 0, 31, &end)))
    return usage_error(c, "scan lines are 0 to 31");
  if (!open_machine(c, true)) return kFailure;
  if (a.empty()) {
    uint16_t position = 0, shape = 0;
    bios_read_cursor(session().video.active_page, &position, &shape);
    printf("%u %u\n", shape >> 8, shape & 0xFF);
    return kSuccess;
  }
  // Packed as it is printed above, start line high: 6 and 7 give 0x0607. Unlike the read, this
  // call takes no page.
  bios_set_cursor_shape(uint16_t(start << 8 | end));
  return save_machine(c, true);
}

}  // namespace pcsim
