// The machine directory: where a virtual PC lives between runs.
//
// A machine directory holds
//   settings    the user's choices, a small text file of "key = value"
//               lines (platform/host/storage/settings_file.h);
//   state       the hardware and DOS state, a binary file that detects
//               damage (platform/host/storage/state_file.h);
//   lock        the file that runs lock while they work, labelled with
//               the holder's pid and name
//               (platform/host/storage/machine_lock.h);
//   published   the state a run shows its watchers at a key wait
//               (platform/host/storage/machine_storage.h);
//   monitors    locked shared by the monitors that watch
//               (platform/host/run/machine_peek.h);
//   inbox, waiting
//               the keys handed to a program as it waits for one, and
//               the file it locks while it waits
//               (platform/host/run/key_inbox.h);
//   lptN.prn    what printer N has printed, unless routed elsewhere;
//   lptN.job*   a command route's print jobs, their records and the
//               sender's lock (platform/host/printing/job_files.h);
//   view-work.* the machine a `pcsim view` runs its viewer on, removed at
//               its end or, after a kill, by the next view.
// Every run locks the directory, loads the settings and the state, works,
// saves and unlocks (platform/host/storage/machine_storage.h). The small
// files are never opened through a symbolic link
// (platform/host/storage/own_file.h).
#ifndef PLATFORM_HOST_STORAGE_MACHINE_DIRECTORY_H_
#define PLATFORM_HOST_STORAGE_MACHINE_DIRECTORY_H_

#include <string>

// The machine directory this process uses: $PCSIM_MACHINE, else
// $XDG_STATE_HOME/pcsim, else ~/.local/state/pcsim (an empty variable
// counts as unset, a relative XDG_STATE_HOME is ignored), made absolute.
// False with a message when no home directory can be found.
bool machine_directory_path(std::string* path, std::string* error);

// Makes the machine directory `path`, and the directories above it, when
// it is missing, as a machine's first run does. False with a message when
// it cannot be made.
bool make_machine_directory(const std::string& path, std::string* error);

#endif  // PLATFORM_HOST_STORAGE_MACHINE_DIRECTORY_H_
