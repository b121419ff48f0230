// A printer's job files. Names are read by one scan of the machine
// directory: it holds a few dozen files at most.
#include "platform/host/printing/job_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/host/storage/own_file.h"

namespace {

// Records kept of jobs sent or failures told: the last few.
constexpr int kKeptRecords = 5;
// job_header_read spells this text out again in its scan format, so the two must change together.
constexpr const char kHeaderStart[] = "pcsim print job:";

std::string base(const JobShelf& shelf) {
  return "lpt" + std::to_string(shelf.printer + 1) + ".job";
}

// One job's files, as the scan found them.
struct Found {
  bool spool = false, sent = false, failed = false, told = false;
};

// Sorts the directory's names into one entry per job number. The map is ordered, so callers read
// jobs oldest first and find the highest number at its end. A directory that cannot be opened
// looks like one without jobs.
std::map<int, Found> scan(const JobShelf& shelf) {
  std::map<int, Found> jobs;
  DIR* folder = opendir(shelf.directory.c_str());
  if (!folder) return jobs;
  const std::string prefix = base(shelf) + ".";
  while (dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* digits = name + prefix.size();
    char* end = nullptr;
    // strtol would take blanks and signs, so the first character must be a digit from 1 to 9. This
    // also passes over the lock, whose name goes on with a letter.
    if (*digits < '1' || *digits > '9') continue;
    long number = strtol(digits, &end, 10);
    if (number <= 0 || number > 1000000000) continue;
    // Any suffix makes an entry: with lpt1.job.7.err alone, job 7 has no flag set, yet its number
    // counts as used.
    Found& found = jobs[int(number)];
    std::string suffix = end;
    if (suffix.empty()) found.spool = true;
    if (suffix == ".sent") found.sent = true;
    if (suffix == ".failed") found.failed = true;
    if (suffix == ".told") found.told = true;
  }
  closedir(folder);
  return jobs;
}

bool has_record(const Found& f) { return f.sent || f.failed || f.told; }

std::string read_small(const std::string& path) {
  std::string text;
  int fd = open_own_file(path, O_RDONLY);
  if (fd < 0) return text;
  char buffer[2048];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536)
    text.append(buffer, size_t(got));
  close(fd);
  return text;
}

long long spool_size(const std::string& path) {
  JobHeader header;
  off_t start = 0;
  struct stat info;
  return job_spool_read(path, &header, &start, &info) ? info.st_size - start
                                                      : 0;
}

// A number after every job's the directory holds.
int next_job_number(const JobShelf& shelf) {
  std::map<int, Found> jobs = scan(shelf);
  return jobs.empty() ? 1 : jobs.rbegin()->first + 1;
}

// Removes the records beyond the last few, but never a failure not told.
void prune(const JobShelf& shelf) {
  std::map<int, Found> jobs = scan(shelf);
  int kept = 0;
  // Goes from newest to oldest. With jobs 1 to 7 all sent, 7 to 3 are kept and the records of 2
  // and 1 are removed. Failures not told and jobs whose spool is still there are skipped without
  // counting.
  for (auto at = jobs.rbegin(); at != jobs.rend(); ++at) {
    const Found& f = at->second;
    if (!(f.sent || f.told) || f.spool) continue;
    if (++kept <= kKeptRecords) continue;
    unlink(shelf.job(at->first, f.sent ? ".sent" : ".told").c_str());
  }
}

}  // namespace

std::string JobShelf::open_spool() const {
  return directory + "/" + base(*this);
}

std::string JobShelf::job(int number, const char* suffix) const {
  return open_spool() + "." + std::to_string(number) + suffix;
}

std::string JobShelf::lock() const { return open_spool() + ".lock"; }

std::string JobShelf::port() const {
  return "LPT" + std::to_string(printer + 1);
}

// The reader takes a newline as the end of each field, so neither the command nor the directory
// may hold one.
std::string job_header_text(const JobHeader& h) {
  return std::string(kHeaderStart) + " idle " + std::to_string(h.idle_s) +
         ", time-out " + std::to_string(h.timeout_s) + ", command time-out " +
         std::to_string(h.command_timeout_s) + ", |" + h.command + "\nin " +
         h.directory + "\n";
}

// Both lines must fit in the 8191 bytes read here, or the header counts as not whole. After false,
// parts of `h` may already be overwritten.
bool job_header_read(int fd, JobHeader* h, off_t* data_start) {
  char line[8192];
  ssize_t got = pread(fd, line, sizeof line - 1, 0);
  if (got <= 0) return false;
  line[got] = '\0';
  char* end = strchr(line, '\n');
  if (!end) return false;
  *end = '\0';
  // sscanf does not count %n in its result, so 3 alone does not prove that the text after the
  // third number matched. `used` stays 0 when the scan stops before the bar.
  int used = 0;
  if (sscanf(line,
             "pcsim print job: idle %d, time-out %d, command time-out %d, |%n",
             &h->idle_s, &h->timeout_s, &h->command_timeout_s, &used) != 3 ||
      used == 0)
    return false;
  h->command = line + used;
  char* directory = end + 1;
  char* directory_end = strchr(directory, '\n');
  if (!directory_end || strncmp(directory, "in ", 3) != 0) return false;
  *directory_end = '\0';
  // The read began at offset 0, so the place after this line's newline in the buffer is also where
  // the job's bytes start in the file.
  h->directory = directory + 3;
  *data_start = directory_end + 1 - line;
  return true;
}

bool job_spool_read(const std::string& path, JobHeader* header,
                    off_t* data_start, struct stat* info) {
  int fd = open_own_file(path, O_RDONLY);
  if (fd < 0) return false;
  bool read = job_header_read(fd, header, data_start) && fstat(fd, info) == 0;
  close(fd);
  return read;
}

// Compares device and inode: a descriptor opened before a rename still refers to the old file,
// while the name may be gone or belong to a new one. lstat keeps a symbolic link from passing for
// its target.
bool still_named(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool lock_file(int fd) {
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

std::vector<int> waiting_jobs(const JobShelf& shelf) {
  std::vector<int> numbers;
  // A spool beside a record belongs to a job whose outcome was written but whose spool was not yet
  // removed, so it is not offered again.
  for (const auto& [number, found] : scan(shelf))
    if (found.spool && !has_record(found)) numbers.push_back(number);
  return numbers;
}

int end_locked_job(const JobShelf& shelf) {
  const std::string spool = shelf.open_spool();
  int number = next_job_number(shelf);
  // A number taken meanwhile (by a job ended on another spool) is passed.
  while (renameat2(AT_FDCWD, spool.c_str(), AT_FDCWD, shelf.job(number).c_str(),
                   RENAME_NOREPLACE) != 0) {
    // RENAME_NOREPLACE makes a taken number fail with EEXIST instead of overwriting that job; any
    // other error, such as no open spool, answers 0.
    if (errno != EEXIST) return 0;
    ++number;
  }
  return number;
}

int end_open_job(const JobShelf& shelf) {
  const std::string spool = shelf.open_spool();
  for (;;) {
    int fd = open_own_file(spool, O_RDONLY);
    if (fd < 0) return 0;
    // While this process waited for the lock, another may have ended the job, and the lock is then
    // on a file no longer named lptN.job. The next round opens the spool that now has the name, or
    // finds none and answers 0.
    if (!lock_file(fd) || !still_named(fd, spool)) {
      close(fd);
      continue;
    }
    int number = end_locked_job(shelf);
    close(fd);
    return number;
  }
}

namespace {

bool write_record(const std::string& temporary, const std::string& final,
                  const std::string& text) {
  unlink(temporary.c_str());
  int fd = open_own_file(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  // A short write counts as failed, so only a whole record gets its final name.
  bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (close(fd) == 0 && written &&
      rename(temporary.c_str(), final.c_str()) == 0)
    return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace

void record_job(const JobShelf& shelf, int number, bool failed, long long size,
                const std::string& reason) {
  const std::string final = shelf.job(number, failed ? ".failed" : ".sent");
  const std::string temporary =
      shelf.job(number, (".record." + std::to_string(getpid())).c_str());
  const std::string text = std::to_string(size) + "\n" + reason + "\n";
  // On a full disk the spool's blocks make the room the record needs.
  if (!write_record(temporary, final, text)) {
    int spool = open_own_file(shelf.job(number), O_WRONLY);
    if (spool >= 0) {
      int ignored = ftruncate(spool, 0);
      (void)ignored;
      close(spool);
    }
    write_record(temporary, final, text);
  }
  // The record is written before the spool goes: a process killed in between leaves both, and
  // waiting_jobs passes over the job. prune comes last because it skips a job whose spool is still
  // there.
  unlink(shelf.job(number).c_str());
  unlink(shelf.job(number, ".err").c_str());
  unlink(shelf.job(number, ".reset").c_str());
  prune(shelf);
}

std::vector<JobRecord> job_records(const JobShelf& shelf) {
  std::vector<JobRecord> records;
  std::map<int, Found> jobs = scan(shelf);
  for (const auto& [number, found] : jobs) {
    JobRecord r;
    r.number = number;
    if (has_record(found)) {
      const char* suffix = found.failed ? ".failed"
                           : found.told ? ".told"
                                        : ".sent";
      std::string text = read_small(shelf.job(number, suffix));
      size_t line = text.find('\n');
      r.size = atoll(text.c_str());
      if (line != std::string::npos) r.reason = text.substr(line + 1);
      while (!r.reason.empty() && r.reason.back() == '\n') r.reason.pop_back();
      r.state = found.sent ? JobState::kSent : JobState::kFailed;
      // True for a sent job as well, so only a failure still named .failed outlives the window
      // below.
      r.told = !found.failed;
    } else if (found.spool) {
      r.state = JobState::kWaiting;
      r.size = spool_size(shelf.job(number));
    } else {
      continue;
    }
    records.push_back(r);
  }
  // The last few, and the failures not yet told before them.
  std::vector<JobRecord> shown;
  // With 8 entries, those at 3 to 7 are shown whatever their state, and those at 0 to 2 only if
  // not told. Waiting jobs take places among the five too.
  for (size_t i = 0; i < records.size(); ++i)
    if (i + kKeptRecords >= records.size() || !records[i].told)
      shown.push_back(records[i]);
  return shown;
}

bool mark_told(const JobShelf& shelf, int number) {
  return rename(shelf.job(number, ".failed").c_str(),
                shelf.job(number, ".told").c_str()) == 0;
}
