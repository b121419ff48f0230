// A printer's "|command" route as a host process: the command reads the
// print on its standard input and runs through /bin/sh in a process group
// of its own, under a small watcher process (in a group of its own too).
// The watcher ends the whole group (SIGTERM) as soon as the program is
// gone, whether it ended, was killed or gave the print up, unless the
// command has ended already; so a print command never outlives a program
// that did not wait for it.
#ifndef PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_
#define PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_

#include <sys/types.h>

#include <string>

struct PrintCommand {
  int input = -1;      // the write end of the command's standard input
  pid_t watcher = -1;  // the watcher; its exit status is the command's
  int life = -1;       // the watcher's lifeline: closing it ends the command
  int status = 0;      // the exit status once the watcher is reaped
};

// Starts `command`. False with a one-line `why` when no process can be made.
// `input` is non-blocking and close-on-exec.
bool print_command_start(const std::string& command, PrintCommand* c,
                         std::string* why);

// Whether the command has ended (its watcher has exited); then `status`
// holds its exit status (128 + N after signal N).
bool print_command_ended(PrintCommand* c);

// Ends the command's input, waits for it to end and answers its exit status
// (128 + N after signal N).
int print_command_wait(PrintCommand* c);

// Gives the command up: its input is closed and its process group ended.
void print_command_abandon(PrintCommand* c);

#endif  // PLATFORM_HOST_PRINTING_PRINT_COMMAND_H_
