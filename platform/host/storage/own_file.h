// The machine directory's own small files (its lock, the key inbox and the
// flag of a program waiting for keys, the monitors' file, the print spools,
// their locks and records): opened never through a symbolic link, and only
// when they are regular files. A link put there would have any run write,
// cut or send on the file it points to.
#ifndef PLATFORM_HOST_STORAGE_OWN_FILE_H_
#define PLATFORM_HOST_STORAGE_OWN_FILE_H_

#include <string>

// Opens `path`, one of a machine directory's own files, with open(2)'s
// `flags` (O_CLOEXEC added) and, when it is created, `mode`. A symbolic
// link there is refused (errno ELOOP), and so is anything but a regular
// file (EINVAL), without waiting on a FIFO. -1 with errno kept and, when
// `error` is given, "PATH: why" in it.
int open_own_file(const std::string& path, int flags, int mode = 0644,
                  std::string* error = nullptr);

#endif  // PLATFORM_HOST_STORAGE_OWN_FILE_H_
