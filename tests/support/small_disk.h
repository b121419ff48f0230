// A small file system of a test's own, for the cases of a full disk: a
// tmpfs mounted on a temporary directory and unmounted at the end.
// Mounting needs root; elsewhere `mounted` is false and the test skips.
#ifndef TESTS_SUPPORT_SMALL_DISK_H_
#define TESTS_SUPPORT_SMALL_DISK_H_

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

struct SmallDisk {
  TempDir place;
  bool mounted = false;
  // `size` as tmpfs takes it: "1m", "2m".
  explicit SmallDisk(const char* size = "1m") {
    const std::string options = std::string("size=") + size;
    mounted =
        mount("tmpfs", place.path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted) umount2(place.path.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // The file that fills() writes; removing it gives the room back.
  std::string filler() const { return place.path + "/filler"; }
  // Fills what is left of the file system; false when the filler cannot
  // be made.
  bool fill() const {
    int fd = open(filler().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<char> block(64 * 1024, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    return true;
  }
};

#endif  // TESTS_SUPPORT_SMALL_DISK_H_
