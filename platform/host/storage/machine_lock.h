// The lock of a machine directory, so that two runs never interleave: the
// second waits until the first has saved and unlocked.
#ifndef PLATFORM_HOST_STORAGE_MACHINE_LOCK_H_
#define PLATFORM_HOST_STORAGE_MACHINE_LOCK_H_

#include <string>

#include <sys/types.h>

#include <functional>

// Creates `directory` when missing and takes its lock (flock on its file
// "lock"), waiting while another run holds it. The lock lasts until
// machine_unlock or process end; a process holds one lock at a time.
// `on_long_wait`, when given, is called once when the lock has been held
// by another run for a second, before the wait goes on.
bool machine_lock(const std::string& directory, std::string* error,
                  const std::function<void()>& on_long_wait = {});
void machine_unlock();

// The same without waiting: `taken` tells whether the lock is now held
// (false while another run holds it). False only on a failure.
bool machine_try_lock(const std::string& directory, bool* taken,
                      std::string* error);

// Writes who holds the lock into the lock file ("PID NAME" and newlines),
// for the watchers' messages, and so stamps the file with the time the
// holder took it; the holder calls it once it has the lock.
void machine_lock_label(const std::string& name);

// Whether a run other than this process holds the lock of `directory`,
// and then its pid and name as it labelled the lock (0 and "a run" when it
// wrote none yet).
bool machine_lock_holder(const std::string& directory, pid_t* pid,
                         std::string* name);

#endif  // PLATFORM_HOST_STORAGE_MACHINE_LOCK_H_
