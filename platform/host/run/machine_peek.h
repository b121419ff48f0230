// The machine as a watcher sees it: loaded without the machine's lock, so
// that looking never waits for a run and never holds one up.
#ifndef PLATFORM_HOST_RUN_MACHINE_PEEK_H_
#define PLATFORM_HOST_RUN_MACHINE_PEEK_H_

#include <sys/types.h>

#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/machine_files.h"

// Loads into `m` the machine of `directory` as it was last published,
// keeping in `files` what its files held:
// its settings, and while a run holds the machine the state it published
// at its last wait for a key when that is newer than the saved state, else
// the state as the last run saved it (each file is replaced whole, so a
// reader never sees half of one). A directory that holds no machine yet
// reads as a machine just switched on. False with a one-line `error` when
// the directory is not there (removed: "the machine directory DIR is
// gone"), or a file is damaged or cannot be read.
bool machine_peek(const std::string& directory, Machine* m, MachineFiles* files,
                  std::string* error);

// The run that holds a machine, as its watchers name it.
struct RunningProgram {
  pid_t pid = 0;     // 0 when it has not said yet
  std::string name;  // the program's name, "a run" when unsaid
  bool waiting_for_key = false;
  bool stopped = false;  // by a signal (Ctrl-Z, SIGSTOP), until continued
};

// Whether a run (of another process) holds the machine of `directory`
// now, and then which one, in `who`; looks for up to 0.1 s whether it
// waits for a key, and whether it is stopped.
bool machine_running(const std::string& directory, RunningProgram* who);

// "viewpict (pid N)": the running program as a message names it.
std::string running_program_text(const RunningProgram& who);

// Monitors announce themselves with a shared lock on the machine
// directory's file "monitors", for as long as they watch: the descriptor
// that holds it, or -1 when it cannot be taken.
int monitor_announce(const std::string& directory);
// Whether a monitor watches the machine of `directory` now.
bool monitor_watching(const std::string& directory);

#endif  // PLATFORM_HOST_RUN_MACHINE_PEEK_H_
