// What every pcsim command shares, and the commands themselves by group.
// Each command checks its arguments before it touches the machine
// directory, then locks and loads the machine, works on it through the
// platform services (so that pcsim sees and changes the machine exactly as
// a program would), and saves what it changed.
#ifndef TOOLS_PCSIM_COMMAND_H_
#define TOOLS_PCSIM_COMMAND_H_

#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/host/video_layout.h"

namespace pcsim {

using Args = std::vector<std::string>;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

struct Command {
  const char* name;
  const char* arguments;
  const char* summary;
  int (*run)(const Command&, const Args&);
  const char* details = nullptr;  // more help after the summary, if any
};

// The machine this pcsim run works on.
Machine& session();

// A usage error (exit status 2) or a failure (1), with its one-line
// message on standard error.
int usage_error(const Command& c, const std::string& why);
int failure(const Command& c, const std::string& why);

// Locks and loads the machine (its settings only unless `state_too`); a
// failure has been reported when false.
bool open_machine(const Command& c, bool state_too);
int save_machine(const Command& c, bool state_too);

// A number in decimal, or in hexadecimal after "0x", of up to 8 digits,
// from `low` to `high`.
bool parse_number(const std::string& text, long low, long high, long* value);
// "X:" (or "x:") as a drive number, 0 = A.
bool parse_drive(const std::string& text, int* drive);
// "1" to "3" as a printer number, 0 to 2.
bool parse_printer(const std::string& text, int* printer);
// Whether a host path or route survives the settings file as it is: one
// line, no blanks at its ends.
bool storable(const std::string& text);

std::string drive_name(int drive);
bool drive_present(const Machine& m, int drive);
// The video modes the machine knows, as "0 1 2 ...".
std::string mode_list();
const VideoLayout& current_layout();
// The graphics layout of the current mode, or a reported failure (null).
const VideoLayout* graphics_layout(const Command& c);

// screen_commands.cpp
int run_mode(const Command& c, const Args& a);
int run_draw(const Command& c, const Args& a);
int run_pixels(const Command& c, const Args& a);
int run_screenshot(const Command& c, const Args& a);
// Writes the loaded machine's screen to `path` as `pcsim screenshot` does;
// a failure has been reported when not kSuccess.
int write_screenshot(const Command& c, const std::string& path);
int run_cursor(const Command& c, const Args& a);
int run_page(const Command& c, const Args& a);
int run_cursor_shape(const Command& c, const Args& a);
// show_command.cpp
int run_show(const Command& c, const Args& a);
// Draws the loaded machine's screen on standard output as `pcsim show`
// does; a failure has been reported when not kSuccess.
int show_screen_here(const Command& c);
// adapter_commands.cpp
int run_memory(const Command& c, const Args& a);
int run_adapter(const Command& c, const Args& a);
// keyboard_commands.cpp
int run_type(const Command& c, const Args& a);
int run_keys(const Command& c, const Args& a);
// drive_commands.cpp
int run_mount(const Command& c, const Args& a);
int run_unmount(const Command& c, const Args& a);
int run_cd(const Command& c, const Args& a);
// printer_commands.cpp
int run_lpt(const Command& c, const Args& a);
int run_lpt_send(const Command& c, const Args& a);
// palette_commands.cpp
int run_palette(const Command& c, const Args& a);
// view_command.cpp
int run_view(const Command& c, const Args& a);
// machine_commands.cpp
int run_status(const Command& c, const Args& a);
int run_set(const Command& c, const Args& a);
int run_reset(const Command& c, const Args& a);
// preview.cpp
int run_preview(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMAND_H_
