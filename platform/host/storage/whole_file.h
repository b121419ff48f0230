// Whole files on the host: reading one to its end, and replacing one so
// that a run killed at any moment leaves either the old or the new file.
#ifndef PLATFORM_HOST_STORAGE_WHOLE_FILE_H_
#define PLATFORM_HOST_STORAGE_WHOLE_FILE_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

enum class FileRead { kRead, kMissing, kFailed };

// Which files read_whole_file reads: the machine directory's own files
// must be regular files; a file a user names may also be a pipe or device.
enum class FileKinds { kRegularOnly, kAny };

// How long a FIFO that is read may take to send its first byte: one that no
// program writes to ends the read within a second instead of never.
constexpr int kFifoWaitMilliseconds = 800;

// Opens `path` for reading, a FIFO without waiting for a writer: its first
// byte (or its end) must then come within kFifoWaitMilliseconds. The
// descriptor (blocking), or -1 with `error` ("PATH: why") and errno kept
// when the file cannot be opened or a FIFO sends nothing in time.
int open_for_reading(const std::string& path, std::string* error);

// Reads the file at `path` to its end into `bytes`, as open_for_reading
// opens it, but no more than `limit` bytes: a longer file (or an endless
// device) is refused once limit + 1 bytes have come. kMissing when there is
// no such file; kFailed with `error` ("PATH: why") for any other failure,
// a directory or, with kRegularOnly, anything but a regular file.
// `status`, when given, gets the file's fstat of the read.
FileRead read_whole_file(const std::string& path, std::string* bytes,
                         std::string* error, FileKinds kinds,
                         size_t limit = SIZE_MAX,
                         struct stat* status = nullptr);

// A stretch of a file's bytes, for a file written from several places.
struct FilePiece {
  const void* bytes;
  size_t size;
};

// Writes the `count` pieces, in order, to the file open as `fd` from
// `offset` on, short writes continued. False, with errno, on failure.
bool write_pieces_at(int fd, const FilePiece* pieces, size_t count,
                     off_t offset);

// The file that `path` names in the end: a symbolic link (or a chain of
// them) followed, a relative target counting from its link's directory;
// `path` itself when it is no link.
std::string followed_path(const std::string& path);

// How replace_file takes a symbolic link at its path: a name a user gave
// is followed (the file it points to is replaced, and the link stays); a
// machine directory's own file never is (the link itself is replaced).
enum class AtLink { kFollow, kReplace };

// Writes the `count` pieces, in order, to a new PATH.new beside `path`
// (whatever had that name goes first) and renames it over `path`. On any
// failure PATH.new goes, `path` is untouched and `error` says so. A
// followed link's file is replaced with PATH.new beside that file.
bool replace_file(const std::string& path, const FilePiece* pieces,
                  size_t count, std::string* error,
                  AtLink at_link = AtLink::kFollow);
// The same for one piece.
bool replace_whole_file(const std::string& path, const std::string& bytes,
                        std::string* error, AtLink at_link = AtLink::kFollow);

#endif  // PLATFORM_HOST_STORAGE_WHOLE_FILE_H_
