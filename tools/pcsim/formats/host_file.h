// The files pcsim commands read and write on the host, "-" standing for
// standard input or standard output, with every read and write error
// kept until the file is closed, so that nothing is lost without a word.
// A file written is written whole or not at all: a new file beside it,
// put in its place once every byte is in.
#ifndef TOOLS_PCSIM_FORMATS_HOST_FILE_H_
#define TOOLS_PCSIM_FORMATS_HOST_FILE_H_

#include <stddef.h>
#include <stdio.h>

#include <string>

class HostFile {
 public:
  HostFile() = default;
  // Closes a file still open, without a report: close() is the checked way.
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Opens `path` for reading, "-" meaning standard input. A directory is
  // refused, and so is a FIFO that sends nothing within a second
  // (platform/host/storage/whole_file.h). False with a message naming the
  // file.
  bool open_read(const std::string& path, std::string* error);
  // Opens `path` for writing, "-" meaning standard output. A file (or a
  // name not yet taken) is written as a new file beside it, with the old
  // file's permissions, that close() renames over it, so that a failed
  // write leaves the old file whole and no new one; a symbolic link is
  // followed, as a shell's redirection would: the file it points to is
  // replaced and the link stays. A device, a FIFO and a name under /dev or
  // /proc (/dev/stdout) are written as they are.
  // False with a message naming the file.
  bool open_write(const std::string& path, std::string* error);
  // Opens a file in memory for writing, named `name` in messages: close()
  // leaves what was written in `bytes`.
  bool open_memory(const std::string& name, std::string* bytes,
                   std::string* error);

  FILE* stream() const { return file_; }
  // The path, or "standard input" / "standard output", for messages.
  const std::string& name() const { return name_; }

  // Reads up to `size` bytes; fewer only at the end of the file or on a
  // read error, which close() reports.
  size_t read(void* buffer, size_t size);
  // Writes all of `data`; false on a write error, which close() reports.
  bool write(const void* data, size_t size);
  bool write(const std::string& text) {
    return write(text.data(), text.size());
  }

  // Flushes and closes (standard input and output stay open, flushed),
  // and puts a file written beside its target in its place. False, with a
  // message naming the file and the system's reason, when any read or
  // write failed or the flush, close or rename did; the target is then as
  // it was.
  bool close(std::string* error);

  // For an act that ends with more than the file: every byte written,
  // flushed and the file closed as close() does, but a file written beside
  // its target left there until close() (which then only renames it) or
  // the end of the object (which removes it). False as close() is.
  bool finish(std::string* error);

 private:
  // Words the failure kept, as close() does, and removes a new file
  // written beside its target; false.
  bool failed(std::string* error);

  FILE* file_ = nullptr;
  bool owned_ = false;  // not standard input or output
  bool writing_ = false;
  int failed_errno_ = 0;  // the first failure's errno, 0 if none
  // A file in memory: its buffer, and where close() puts it.
  char* memory_ = nullptr;
  size_t memory_size_ = 0;
  std::string* memory_bytes_ = nullptr;
  std::string name_;
  std::string target_;    // the file a new one replaces, when written so
  std::string new_file_;  // the new file beside it, until it is renamed
};

#endif  // TOOLS_PCSIM_FORMATS_HOST_FILE_H_
