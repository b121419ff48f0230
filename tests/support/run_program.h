// Running the real binaries on a machine directory of a test's own, the
// way a user's shell would, and small file helpers around it.
#ifndef TESTS_SUPPORT_RUN_PROGRAM_H_
#define TESTS_SUPPORT_RUN_PROGRAM_H_

#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct RunResult {
  int exit_code = -1;      // the exit status, or 128 + signal
  std::string out;         // standard output
  std::string err;         // standard error
  bool timed_out = false;  // the time limit was reached and the run killed
};

// Runs `args` (args[0] without a '/' is a program in the build's bin
// directory) with `input` as standard input (closed after it), the extra
// environment entries "NAME=value" in `env`, and `cwd` as its directory
// when not empty. With a `time_limit_ms`, a run whose output has not ended
// by then is killed with its process group, and `timed_out` is set.
RunResult run_program(const std::vector<std::string>& args,
                      const std::string& input = "",
                      const std::vector<std::string>& env = {},
                      const std::string& cwd = "", int time_limit_ms = 0);

// For a forked child: the same start as run_program's, with the child's
// standard files already in place. Never returns.
[[noreturn]] void exec_program(const std::vector<std::string>& args,
                               const std::vector<std::string>& env,
                               const std::string& cwd);

// Waits a process of the test's own to its end: its exit status, or 128 +
// the signal that ended it.
int wait_program(pid_t pid);

// Looks at `done` every 20 ms for up to `limit_ms`; whether it came true.
bool wait_until(int limit_ms, const std::function<bool()>& done);

// Whether process `pid` is stopped by a signal now (SIGSTOP, Ctrl-Z).
bool process_stopped(pid_t pid);

// Whether a process of group `group` still runs (zombies do not count).
bool group_alive(pid_t group);

// Whether another process holds a lock (flock) on `path` that refuses one
// of `operation` (LOCK_SH or LOCK_EX); the test's own lock, when it gets
// one, goes at once.
bool flock_refused(const std::string& path, int operation);

// A fresh temporary directory, removed with its contents at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

// A machine directory of its own, and a host directory that runs start in
// (so drive C: is that directory).
struct TestMachine {
  TempDir machine_dir;
  TempDir work_dir;
  // Runs a program with PCSIM_MACHINE set to this machine, in work_dir.
  RunResult run(const std::vector<std::string>& args,
                const std::string& input = "", int time_limit_ms = 0) const;
  // `pcsim ARGS...`; fails the current test when it does not exit 0.
  RunResult pcsim(const std::vector<std::string>& args) const;
  // The screen's pixel values through `pcsim pixels`.
  std::vector<uint8_t> pixels(int* width = nullptr,
                              int* height = nullptr) const;
  // Puts pixel values on the screen through `pcsim draw`.
  void draw(const std::vector<uint8_t>& values, int width, int height) const;
  // Starts a program with PCSIM_MACHINE set to this machine (and `env`), in
  // work_dir, with its standard files on /dev/null, as a shell would in the
  // background; answers its process id.
  pid_t start(const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}) const;
};

// The graphics modes of the virtual PC with their screen sizes and the
// number of pixel values each holds.
struct GraphicsMode {
  int mode, width, height, colours;
};
extern const GraphicsMode kGraphicsModes[11];
// The entry of `mode`; fails the current test when there is none.
const GraphicsMode& graphics_mode(int mode);
// Pixel values of `g`'s screen that differ between neighbours in both
// directions, so that a row, a column or a bank out of place shows.
std::vector<uint8_t> test_pattern(const GraphicsMode& g);

std::string read_file(const std::string& path);
// The state that the state file `bytes` loads as, formatted alone (so that
// two files of one state in different slots compare equal), or
// "unloadable: why".
std::string loaded_state(const std::string& bytes);
void write_file(const std::string& path, const std::string& bytes);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Binary PGM (P5): made with maxval 255, read with any 8-bit maxval.
std::string make_pgm(const std::vector<uint8_t>& values, int width, int height);
bool parse_pgm(const std::string& bytes, std::vector<uint8_t>* values,
               int* width, int* height);

#endif  // TESTS_SUPPORT_RUN_PROGRAM_H_
