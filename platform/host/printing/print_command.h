// A printer's "|command" as host processes: /bin/sh -c COMMAND reading a
// pipe, under a small watcher. The watcher leads a process group of its
// own that holds the command's every process, and exits with the command's
// exit status. It gets a parent-death signal: when the process feeding the
// command dies, the watcher writes a line saying so to a record file and
// ends its whole group at once, so a print command never outlives the one
// that feeds it.
#ifndef PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_
#define PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_

#include <sys/types.h>

#include <string>

// The exit status answered when the watcher itself was killed.
constexpr int kWatcherDied = -1;

struct PrintCommand {
  int input = -1;      // the write end of the command's standard input
  pid_t watcher = -1;  // the watcher, also its process group's id
  int status = 0;      // the exit status once the watcher is reaped
};

// Starts `command`. If the caller dies before the command ends, the
// watcher writes `death_line` (and a line end) to `death_record` before it
// ends the group. False with a one-line `why` when no process can be made.
// `input` is non-blocking and close-on-exec.
bool print_command_start(const std::string& command,
                         const std::string& death_record,
                         const std::string& death_line, PrintCommand* c,
                         std::string* why);

// Whether the command has ended (its watcher has exited); then `status`
// holds its exit status (128 + N after signal N, kWatcherDied).
bool print_command_ended(PrintCommand* c);

// Ends the command's input, waits for it to end and answers its exit
// status. A watcher that was killed takes its group with it.
int print_command_wait(PrintCommand* c);

// Ends the command: SIGTERM to its group, then SIGKILL to what is left of
// it after `grace_ms`; waits for it.
void print_command_stop(PrintCommand* c, int grace_ms);

#endif  // PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_
