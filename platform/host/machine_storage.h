// The machine directory: where a virtual PC lives between runs.
//
// A machine directory holds
//   settings    the user's choices, a small text file of "key = value"
//               lines (dos-version, memory, mount X, lpt1..lpt3);
//   state       the hardware and DOS state, a binary file with a magic, a
//               format version and a CRC-32, so that damage is detected;
//   lock        an empty file that runs lock (flock) while they work.
// Every run locks the directory, loads both files, works, saves and unlocks,
// so two runs never interleave: the second waits for the first. Files are
// replaced atomically (a temporary file in the same directory, then
// rename), so a run killed at any moment leaves the old or the new file.
#ifndef PLATFORM_HOST_MACHINE_STORAGE_H_
#define PLATFORM_HOST_MACHINE_STORAGE_H_

#include <string>

#include "platform/host/machine.h"

// The machine directory this process uses: $PCSIM_MACHINE, else
// $XDG_STATE_HOME/pcsim, else ~/.local/state/pcsim (an empty variable
// counts as unset, a relative XDG_STATE_HOME is ignored), made absolute.
// False with a message when no home directory can be found.
bool machine_directory_path(std::string* path, std::string* error);

// Creates `directory` when missing and takes its lock, waiting while
// another run holds it. The lock lasts until machine_unlock or process end.
bool machine_lock(const std::string& directory, std::string* error);
void machine_unlock();

// The same without waiting: `taken` tells whether the lock is now held
// (false while another run holds it). False only on a failure.
bool machine_try_lock(const std::string& directory, bool* taken,
                      std::string* error);

// Loads the settings and, unless `state_too` is false, the state of
// `m->directory` into `m`. A missing file is no damage: it leaves its part
// at the defaults. `first_use` tells whether the state file (without
// `state_too`: the settings file) was missing. A damaged, truncated or
// foreign file is an error whose message names the file.
bool machine_load(Machine* m, bool state_too, bool* first_use,
                  std::string* error);

// Saves the settings and, unless `state_too` is false, the state of `m` to
// its directory, each only when it differs from what the file holds (as
// loaded or last saved by this process). On failure the previous files are
// kept.
bool machine_save(const Machine& m, bool state_too, std::string* error);

// The settings as the settings file holds them, and back. Parsing fails on
// any line it does not understand; `error` then says which line.
std::string format_settings(const Settings& settings);
bool parse_settings(const std::string& text, Settings* settings,
                    std::string* error);

// The values of the dos-version ("X.Y": 3.30, and 3.3 also meaning 3.30)
// and memory (16 to 640 KB) settings.
bool parse_dos_version(const std::string& text, uint8_t* major,
                       uint8_t* minor);
bool parse_memory_kb(const std::string& text, uint16_t* kb);

// The state file's bytes for `m`, and back into `m` (hardware and DOS
// state only). Parsing checks magic, version, size, checksum and ranges.
std::string format_state(const Machine& m);
bool parse_state(const std::string& bytes, Machine* m, std::string* error);

// The route printer `printer` (0 to 2) really uses: its setting, or the
// default file in the machine directory.
std::string printer_route(const Machine& m, int printer);

#endif  // PLATFORM_HOST_MACHINE_STORAGE_H_
