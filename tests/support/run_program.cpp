// Process running for the tests: fork, exec, feed standard input and
// collect both outputs without deadlocking on full pipes.
#include "tests/support/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/host/storage/state_file.h"
#include "tests/support/netpbm_image.h"

// Runs programs as child processes for the tests and gives them machines, files and pictures to
// work on. A TestMachine call adds the machine's directory to the environment and goes through
// run_program, or through start for a program left running; both fork and end in exec_program.
// Pictures travel as PGM files in the work directory, written for `draw` and read back after
// `pixels`. A process from start must be collected with wait_program.
void exec_program(const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& cwd) {
  std::string program = args.at(0);
  if (program.find('/') == std::string::npos)
    program = std::string(BIN_DIR) + "/" + program;
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
  // putenv keeps the pointer it is given, so each entry needs a copy of its own that lasts until
  // the exec.
  for (const std::string& entry : env) putenv(strdup(entry.c_str()));
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv[0] = const_cast<char*>(program.c_str());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv fails. _exit leaves the forked copy of the test without running its
  // exit handlers or flushing its buffers, and 127 is the shell's status for a command not found.
  _exit(127);
}

RunResult run_program(const std::vector<std::string>& args,
                      const std::string& input,
                      const std::vector<std::string>& env,
                      const std::string& cwd, int time_limit_ms) {
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(time_limit_ms);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return result;
  // A child that closes its input early would otherwise kill the test with SIGPIPE; ignored, the
  // write fails and the loop below stops feeding.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    // A group of its own lets the time limit end the program together with the children it
    // started.
    if (time_limit_ms > 0) setpgid(0, 0);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop its copy of the input's write end too, or its standard input would never
    // reach end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1],
                   err_pipe[0], err_pipe[1]})
      close(fd);
    exec_program(args, env, cwd);
  }
  // The parent gives up the child's ends: while it held a write end of an output pipe, reading
  // that pipe would never report the end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  size_t written = 0;
  int in_fd = in_pipe[1];
  // With no input the child sees end of file at once. Otherwise writes must not block: a large
  // input could fill its pipe while the child waits for its own output to be read.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  // Goes on until both outputs have ended, not until the child exits, so a descendant that keeps
  // one open holds the loop too.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    int wait_ms = -1;
    if (time_limit_ms > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Clamped at 0, since poll takes a negative time as waiting for ever once the deadline has
      // passed.
      wait_ms = int(std::max<long>(0, long(left.count())));
    }
    int ready = poll(fds, n, wait_ms);
    if (ready < 0) break;
    if (ready == 0) {
      // The negative number addresses the whole process group made in the child; a limit of 0
      // waits without end and never gets here.
      kill(-pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // Any event counts, not just readable data: a hang-up has to reach the read below, whose 0
      // then closes that output.
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      if (fd == in_fd) {
        ssize_t w =
            write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += w;
        // Closing after the last byte is what tells the child its input is complete; a failed
        // write gives up on the rest.
        if (w < 0 || written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t r = read(fd, buffer, sizeof buffer);
      if (r <= 0) {
        close(fd);
        (fd == out_fd ? out_fd : err_fd) = -1;
      } else {
        (fd == out_fd ? result.out : result.err).append(buffer, r);
      }
    }
  }
  for (int fd : {in_fd, out_fd, err_fd})
    if (fd >= 0) close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal shows as 128 plus its number, so a program killed by SIGKILL (9) gives 137.
  result.exit_code =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  char name[] = "/tmp/pcsim-test-XXXXXX";
  path = mkdtemp(name);
}

TempDir::~TempDir() {
  // The error code keeps remove_all from throwing out of the destructor when something cannot be
  // removed.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

RunResult TestMachine::run(const std::vector<std::string>& args,
                           const std::string& input, int time_limit_ms) const {
  return run_program(args, input, {"PCSIM_MACHINE=" + machine_dir.path},
                     work_dir.path, time_limit_ms);
}

RunResult TestMachine::pcsim(const std::vector<std::string>& args) const {
  std::vector<std::string> full = {"pcsim"};
  full.insert(full.end(), args.begin(), args.end());
  RunResult r = run(full);
  EXPECT_EQ(r.exit_code, 0) << "pcsim " << args.at(0) << ": " << r.err;
  return r;
}

// Either size pointer may be null. The values are the file's raw samples, row by row from the top.
std::vector<uint8_t> TestMachine::pixels(int* width, int* height) const {
  std::string file = work_dir.path + "/.screen.pgm";
  pcsim({"pixels", file});
  std::vector<uint8_t> values;
  int w = 0, h = 0;
  EXPECT_TRUE(parse_pgm(read_file(file), &values, &w, &h));
  if (width) *width = w;
  if (height) *height = h;
  return values;
}

// Returns at once with the child's pid and discards its output. Entries of `env` are set after
// PCSIM_MACHINE, so they can override it.
pid_t TestMachine::start(const std::vector<std::string>& args,
                         const std::vector<std::string>& env) const {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> all = {"PCSIM_MACHINE=" + machine_dir.path};
    all.insert(all.end(), env.begin(), env.end());
    exec_program(args, all, work_dir.path);
  }
  return pid;
}

int wait_program(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The condition is tried before the clock, so it is tested at least once even with a limit of 0;
// the wait can overrun by one sleep and one call of `done`.
bool wait_until(int limit_ms, const std::function<bool()>& done) {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool process_stopped(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the name, which is in brackets.
  size_t name_end = stat.rfind(") ");
  return name_end != std::string::npos && stat.size() > name_end + 2 &&
         stat[name_end + 2] == 'T';
}

bool group_alive(pid_t group) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and the read; such entries, and those that are no
    // process, are passed over.
    if (!std::getline(stat, line)) continue;
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, process_group = 0;
    // Zombies are left out: they have ended and only wait to be collected.
    if (sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent,
               &process_group) == 3 &&
        process_group == group && state != 'Z')
      return true;
  }
  return false;
}

bool flock_refused(const std::string& path, int operation) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A fresh open has a lock of its own, so even one held elsewhere in this process conflicts. If
  // the lock is granted, the close below gives it up again.
  bool refused = flock(fd, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return refused;
}

std::vector<uint8_t> test_pattern(const GraphicsMode& g) {
  std::vector<uint8_t> values;
  // The product term breaks up the plain diagonals. At x=2, y=3 the sum is 6 + 15 + 6 = 27, which
  // is 3 with 4 colours and 11 with 16.
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      values.push_back(uint8_t((x * 3 + y * 5 + (x * y) % 7) % g.colours));
  return values;
}

void TestMachine::draw(const std::vector<uint8_t>& values, int width,
                       int height) const {
  std::string file = work_dir.path + "/.draw.pgm";
  write_file(file, make_pgm(values, width, height));
  pcsim({"draw", file});
}

// Each row is mode, width, height and number of colours.
const GraphicsMode kGraphicsModes[11] = {
    {4, 320, 200, 4},   {5, 320, 200, 4},    {6, 640, 200, 2},
    {9, 320, 200, 16},  {10, 640, 200, 4},   {13, 320, 200, 16},
    {14, 640, 200, 16}, {16, 640, 350, 16},  {17, 640, 480, 2},
    {18, 640, 480, 16}, {19, 320, 200, 256},
};

const GraphicsMode& graphics_mode(int mode) {
  for (const GraphicsMode& m : kGraphicsModes)
    if (m.mode == mode) return m;
  // An unknown mode fails the test but still answers a valid entry, so the caller can run on.
  ADD_FAILURE() << "no graphics mode " << mode;
  return kGraphicsModes[0];
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Loading and formatting again lets tests compare states by what a machine takes from them; a
// state that will not load gives a text with the reason instead.
std::string loaded_state(const std::string& bytes) {
  auto m = std::make_unique<Machine>();
  std::string error;
  if (!parse_state(bytes, m.get(), &error)) return "unloadable: " + error;
  return format_state(*m);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

std::string make_pgm(const std::vector<uint8_t>& values, int width,
                     int height) {
  // Maxval 255 makes each sample one byte, so colour numbers are stored unscaled.
  std::string out =
      "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  out.append(values.begin(), values.end());
  return out;
}

bool parse_pgm(const std::string& bytes, std::vector<uint8_t>* values,
               int* width, int* height) {
  Netpbm pgm;
  // On failure the caller's values and sizes are left as they were.
  if (!parse_netpbm(bytes, &pgm) || pgm.magic != "P5") return false;
  *width = pgm.width;
  *height = pgm.height;
  values->assign(pgm.data.begin(), pgm.data.end());
  return true;
}
