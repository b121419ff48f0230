// The machine as a watcher sees it: loaded without the machine's lock, so
// that looking never waits for a run and never holds one up.
#ifndef PLATFORM_HOST_MACHINE_MACHINE_PEEK_H_
#define PLATFORM_HOST_MACHINE_MACHINE_PEEK_H_

#include <string>

#include "platform/host/machine/machine.h"

// Loads into `m` the machine of `directory` as it was last published:
// its settings and state as the last run saved them (each file is replaced
// whole, so a reader never sees half of one). A directory that holds no
// machine yet reads as a machine just switched on. False with a one-line
// `error` when a file is damaged or cannot be read.
bool machine_peek(const std::string& directory, Machine* m, std::string* error);

#endif  // PLATFORM_HOST_MACHINE_MACHINE_PEEK_H_
