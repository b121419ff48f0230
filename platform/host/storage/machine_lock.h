// The lock of a machine directory, so that two runs never interleave: the
// second waits until the first has saved and unlocked.
#ifndef PLATFORM_HOST_STORAGE_MACHINE_LOCK_H_
#define PLATFORM_HOST_STORAGE_MACHINE_LOCK_H_

#include <string>

// Creates `directory` when missing and takes its lock (flock on its file
// "lock"), waiting while another run holds it. The lock lasts until
// machine_unlock or process end; a process holds one lock at a time.
bool machine_lock(const std::string& directory, std::string* error);
void machine_unlock();

// The same without waiting: `taken` tells whether the lock is now held
// (false while another run holds it). False only on a failure.
bool machine_try_lock(const std::string& directory, bool* taken,
                      std::string* error);

#endif  // PLATFORM_HOST_STORAGE_MACHINE_LOCK_H_
