// What every pcsim command shares: the command's record, the session's
// machine, the messages, and the parsers and checks of the arguments.
// Each command checks its arguments before it touches the machine
// directory, then locks and loads the machine, works on it through the
// platform services (so that pcsim sees and changes the machine exactly as
// a program would), and saves what it changed.
#ifndef TOOLS_PCSIM_SESSION_H_
#define TOOLS_PCSIM_SESSION_H_

#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/video/video_layout.h"

namespace pcsim {

using Args = std::vector<std::string>;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

struct Command {
  const char* name;
  const char* arguments;
  // What a shell completes each argument to (pcsim help --words): a
  // position after another, separated by blanks, each position words and
  // kinds separated by '|'. The kinds: file, dir, drive (A: to Z:),
  // printer (1 to 3), lpt (lpt1 to lpt3), mode (the video modes), command
  // (pcsim's commands), setting (set's settings) and value (the words of
  // the setting before it); anything else is a word as it stands.
  const char* completes;
  const char* summary;
  int (*run)(const Command&, const Args&);
  const char* details = nullptr;  // more help after the summary, if any
};

// The machine this pcsim run works on, and its host side.
Machine& session();
MachineHost& session_host();

// A usage error (exit status 2) or a failure (1), with its one-line
// message on standard error.
int usage_error(const Command& c, const std::string& why);
int failure(const Command& c, const std::string& why);

// Locks and loads the machine (its settings only unless `state_too`); a
// failure has been reported when false.
// A wait for another run's lock is told once on standard error after a
// second (tell_long_wait).
bool open_machine(const Command& c, bool state_too);
// Says on standard error which run command `c` waits for.
void tell_long_wait(const Command& c);
// For a command that only looks: locks and loads the machine as
// open_machine does when it is free; while another run holds it, loads
// what that run last published (machine_peek) without waiting, attaches
// it for reading and says so on standard error.
bool look_at_machine(const Command& c);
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
// Whether the machine's settings give `drive` a directory: C: always (each
// run's own, when not mounted), the others when mounted. What a run
// reaches is the DOS files' drive_reachable.
bool drive_present(const Machine& m, int drive);
// The video modes the machine knows, or those of them `which` holds for, in
// order, as "4", "4 and 5" or "4, 5 and 6".
std::string mode_list(bool (*which)(const VideoLayout&) = nullptr);
const VideoLayout& current_layout();
// The graphics layout of the current mode, or a reported failure (null).
const VideoLayout* graphics_layout(const Command& c);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_SESSION_H_
