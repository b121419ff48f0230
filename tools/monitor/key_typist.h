// The monitor's typist: a process of its own that puts the keys typed in
// the window into the machine (platform/host/run/key_delivery.h), one
// at a time as a keyboard does. A delivery may wait for a run that holds
// the machine, so it never happens on the window's side; and it is a
// process rather than a thread because delivery works on the process's
// attached machine and lock.
#ifndef TOOLS_MONITOR_KEY_TYPIST_H_
#define TOOLS_MONITOR_KEY_TYPIST_H_

#include <stdint.h>

#include <string>

// Starts the typist for the machine in `directory`. Call it before the
// process starts a thread (it forks). False with a one-line `error`.
bool start_key_typist(const std::string& directory, std::string* error);

// Hands the typist a key word; never waits. A key that does not fit while
// the typist waits for the machine is dropped, as a full keyboard drops it.
void type_key(uint16_t word);

// Lets the typist put in the keys it was handed, for a second at most,
// then ends it.
void stop_key_typist();

#endif  // TOOLS_MONITOR_KEY_TYPIST_H_
