// A print job's command as a host process: /bin/sh -c COMMAND, leading a
// process group of its own that holds the command's every process, with
// the job's spool itself as its standard input. No process stands between
// the spool and the command, so nothing that happens to the process that
// started it can cut the job the command reads: it reads the job whole, to
// its end, or is ended by a signal. What it has taken is the spool's
// offset, which the starter shares.
#ifndef PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_
#define PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_

#include <sys/types.h>

#include <string>

// How long a command that ignores SIGTERM has before SIGKILL.
constexpr int kCommandStopGraceMs = 1000;

struct PrintCommand {
  pid_t group = -1;  // the shell, also its process group's id
  int go = -1;       // the start signal's pipe, until started
  int status = 0;    // the exit status once reaped (128 + N after signal N)
  bool reaped = false;
};

// Makes the command's process, ready to run `command` in `directory` with
// `input` (the spool, at its job's first byte) as its standard input and
// `words` as its standard error, but holding until print_command_go. A starter
// that dies before then leaves nothing running. False with a one-line `why`
// when no process can be made.
bool print_command_make(const std::string& command,
                        const std::string& directory, int input, int words,
                        PrintCommand* c, std::string* why);

// Lets the command run.
void print_command_go(PrintCommand* c);

// Whether the command's shell has ended; then `status` holds its status.
bool print_command_ended(PrintCommand* c);

// Ends the command: SIGTERM to its group, then SIGKILL to what is left of
// it after `grace_ms`; reaps the shell when it is the caller's child.
void print_command_stop(PrintCommand* c, int grace_ms);

// Whether any process of group `group` still runs (zombies do not count).
bool process_group_runs(pid_t group);

// SIGTERM to group `group`, then SIGKILL after `grace_ms` to what is left.
void process_group_stop(pid_t group, int grace_ms);

#endif  // PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_
