// The state file on disk: its newest whole state read into a run's own
// memory, and a run's state saved in place into the slot that does not
// hold the one it loaded. Another process may rewrite, cut or replace the
// file at any moment (a user's cp of a backup, truncate, an editor): a
// load then takes whatever whole state the file holds, and a save that
// finds the file no longer holding what the run loaded replaces it whole
// with the run's state, by rename. Either way a run killed at any moment
// leaves the file with the state of before or after its save.
#ifndef PLATFORM_HOST_STORAGE_STATE_STORE_H_
#define PLATFORM_HOST_STORAGE_STATE_STORE_H_

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/stored_bytes.h"
#include "platform/host/storage/whole_file.h"

// Reads the newest whole state of the state file at `path` into `m` (its
// pages straight into m's video memory), and its place into `stored`.
// kMissing when there is no file; kFailed with `error` ("PATH: why") when
// it cannot be read, is not a regular file or holds no whole state, m's
// video memory then holding what was read. `status` gets the file's
// fstat.
FileRead load_state(const std::string& path, Machine* m, StoredBytes* stored,
                    std::string* error, struct stat* status);

// Whether `m` is still `stored`, the state this run last read or wrote at
// `path`, so that a run that changed nothing writes nothing: compared with
// the file a buffer at a time, byte for byte, while the file holds it; when
// another process has changed the file, by the checksum `m` would have.
bool state_unchanged(const std::string& path, const StoredBytes& stored,
                     const Machine& m);

// Writes the state of `source` to the state file at `path`, as the state
// after `stored` (what this run last read or wrote there; none for
// nothing), and records in `stored` what it wrote. On failure the
// previous state is kept and `error` says so in one line.
bool save_state(const std::string& path, const Machine& source,
                std::optional<StoredBytes>* stored, std::string* error);

#endif  // PLATFORM_HOST_STORAGE_STATE_STORE_H_
