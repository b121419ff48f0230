// The files pcsim commands read and write on the host, "-" standing for
// standard input or standard output, with every read and write error
// kept until the file is closed, so that nothing is lost without a word.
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
  // Creates or empties `path` for writing, "-" meaning standard output.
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

  // Flushes and closes (standard input and output stay open, flushed).
  // False, with a message naming the file and the system's reason, when
  // any read or write failed or the flush or close did.
  bool close(std::string* error);

 private:
  FILE* file_ = nullptr;
  bool owned_ = false;  // not standard input or output
  bool writing_ = false;
  int failed_errno_ = 0;  // the first failure's errno, 0 if none
  // A file in memory: its buffer, and where close() puts it.
  char* memory_ = nullptr;
  size_t memory_size_ = 0;
  std::string* memory_bytes_ = nullptr;
  std::string name_;
};

#endif  // TOOLS_PCSIM_FORMATS_HOST_FILE_H_
