// The palette command: the adapter's palettes shown, loaded from a file,
// set one entry at a time, and put back to the mode's defaults.
#include "tools/pcsim/commands/palette_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/storage/whole_file.h"
#include "platform/host/video/palette.h"
#include "tools/pcsim/formats/palette_file.h"

namespace pcsim {
namespace {

// Prints or changes the palette of the machine's adapter. With no arguments it only looks at the
// machine and lists the registers and DAC entries that the current mode uses. Otherwise the
// arguments are checked, and a palette file read and parsed, before the machine is opened, so a
// mistake in them is reported without touching it. The change is then made to the session's
// machine in memory and kept by save_machine as the last step.
std::string hex_colour(RgbColour c) {
  char text[8];
  snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

void show_palette(const Machine& m) {
  const PaletteState& p = m.palette;
  uint8_t mode = m.video.mode;
  const VideoLayout& layout = current_layout();
  // Text has 16 colours whatever the layout's pixel values; in graphics a largest value of 3 gives
  // 4 values, printed as 0 to 3.
  int values = layout.text ? 16 : layout_max_value(layout) + 1;
  if (layout.palette == PaletteKind::kTandy) {
    printf(
        "mode %u (Tandy): pixel values 0 to %d through the palette registers\n",
        mode, values - 1);
    for (int i = 0; i < kPaletteRegisters; ++i)
      printf("register %2d: colour %2u %s\n", i, p.tandy[i],
             hex_colour(standard_colour(p.tandy[i])).c_str());
    // On Tandy each register holds a standard colour directly, so there are no DAC lines to print.
    return;
  }
  if (layout.palette == PaletteKind::kDirect) {
    printf("mode %u (VGA): pixel values 0 to %d straight to the DAC\n", mode,
           values - 1);
  } else {
    printf(
        "mode %u (VGA): %s 0 to %d through the palette registers to the DAC\n",
        mode, layout.text ? "text colours" : "pixel values", values - 1);
    for (int i = 0; i < kPaletteRegisters; ++i)
      printf("register %2d: dac %2u\n", i, p.attribute[i]);
  }
  // The three numbers are the components as the DAC stores them; the hex colour is the same entry
  // widened to 8 bits a component.
  for (int i = 0; i < kDacEntries; ++i)
    printf("dac %3d: %2u %2u %2u %s\n", i, p.dac[i][0], p.dac[i][1],
           p.dac[i][2],
           hex_colour({dac_to_8bit(p.dac[i][0]), dac_to_8bit(p.dac[i][1]),
                       dac_to_8bit(p.dac[i][2])})
               .c_str());
}

}  // namespace

int run_palette(const Command& c, const Args& a) {
  std::vector<RgbColour> colours;
  long index = 0;
  if (a.empty()) {
    if (!look_at_machine(c)) return kFailure;
    show_palette(session());
    return kSuccess;
  }
  if (a[0] == "load") {
    if (a.size() != 2) return usage_error(c, "load takes one file");
    std::string bytes, error;
    if (read_whole_file(a[1], &bytes, &error, FileKinds::kAny,
                        kPaletteFileLimit) != FileRead::kRead)
      return failure(c, "cannot read " + error);
    if (!parse_palette_file(bytes, &colours, &error))
      return failure(c, a[1] + ": " + error);
  } else if (a[0] == "set") {
    long rgb[3];
    if (a.size() != 5) return usage_error(c, "set takes INDEX R G B");
    // This bound is the whole DAC's, since the mode is not known until the machine is open;
    // palette_set_entry may still refuse the index for a mode with fewer entries.
    if (!parse_number(a[1], 0, kDacEntries - 1, &index))
      return usage_error(c, "an index is 0 to 255");
    for (int i = 0; i < 3; ++i)
      if (!parse_number(a[2 + i], 0, 255, &rgb[i]))
        return usage_error(c, "red, green and blue are 0 to 255");
    colours.push_back({uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])});
  } else if (a[0] == "reset") {
    if (a.size() != 1) return usage_error(c, "reset takes no arguments");
  } else {
    return usage_error(c, "no palette action \"" + a[0] + "\"");
  }
  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  uint8_t mode = m.video.mode;
  if (a[0] == "reset") {
    m.palette = default_palette(mode);
  } else if (a[0] == "set") {
    // A refusal returns before save_machine, and the message gives the mode's own range: a palette
    // of 16 entries is reported as 0 to 15.
    if (!palette_set_entry(&m.palette, mode, int(index), colours[0]))
      return failure(c, "mode " + std::to_string(mode) +
                            "'s palette has entries 0 to " +
                            std::to_string(palette_entries(mode) - 1));
  } else {
    palette_load(&m.palette, mode, colours.data(), int(colours.size()));
  }
  return save_machine(c, true);
}

}  // namespace pcsim
