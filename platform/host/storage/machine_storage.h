// Loading a machine from its machine directory and saving it back: the
// settings file and the state file (platform/host/storage/machine_directory.h),
// the settings replaced by rename and the state saved as its store says
// (platform/host/storage/state_store.h), so that a run killed at any moment
// leaves the old or the new settings and state. The caller holds the
// directory's lock; what another process writes meanwhile cannot crash the
// run or mix two states.
#ifndef PLATFORM_HOST_STORAGE_MACHINE_STORAGE_H_
#define PLATFORM_HOST_STORAGE_MACHINE_STORAGE_H_

#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/machine_files.h"

// Loads the settings and, unless `state_too` is false, the state of
// `files->directory` into `m`, and keeps what the files held in `files`'
// stored_settings and stored_state. A missing file is no damage: it leaves
// its part at the defaults. `first_use` tells whether the state file
// (without `state_too`: the settings file) was missing. A damaged,
// truncated or foreign file is an error whose message names the file.
bool machine_load(Machine* m, MachineFiles* files, bool state_too,
                  bool* first_use, std::string* error);

// Saves the settings and, unless `state_too` is false, the state of `m` to
// `files->directory`, each only when it differs from what `files` says was
// last loaded or saved there, and records what was written in `files`. On
// failure the previous files are kept.
bool machine_save(const Machine& m, MachineFiles* files, bool state_too,
                  std::string* error);

// The published state: what a run shows its watchers while it holds the
// machine, in the state file's format, in the file "published" beside the
// state, replaced whole. A run publishes when it waits for a key and
// removes the file when it has saved its state. A snapshot counts only
// when it is newer than the state and than the lock's label (so a killed
// run's snapshot is not taken for the screen of the run after it).
// `state_bytes` is format_state of the machine to publish.
bool machine_publish(const std::string& directory,
                     const std::string& state_bytes, std::string* error);

// Removes what a run published.
void machine_unpublish(const std::string& directory);

// Loads the settings of `files->directory`, and its published state when
// that is newer than the state file. `found` false (and `m`'s state untouched)
// when there is none that is newer; read without the lock.
bool machine_load_published(Machine* m, MachineFiles* files, bool* found,
                            std::string* error);
// Saves the state file as `files` says it was last loaded or saved, with an
// empty keyboard buffer and nothing else of the run: for a program that has
// taken every key the file holds and waits for more. Nothing is written when
// the file holds no keys.
bool machine_save_keys_taken(MachineFiles* files, std::string* error);

#endif  // PLATFORM_HOST_STORAGE_MACHINE_STORAGE_H_
