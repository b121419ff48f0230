// Keys handed to a program that is killed: every key of a `pcsim type`
// that exited 0 is taken by the program or left in the buffer, once and in
// order, whatever moment the program dies at; a machine directory on a
// full file system makes `pcsim type` fail in one line instead of waiting.
// The real binaries, on a machine directory of the test's own.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

constexpr int kLimitSeconds = 20;

// The rounds of each kind; PCSIM_KILL_ROUNDS asks for more by hand.
int rounds() {
  const char* wanted = getenv("PCSIM_KILL_ROUNDS");
  return wanted && atoi(wanted) > 0 ? atoi(wanted) : 25;
}

void put_picture(const TestMachine& m) {
  write_file(m.work_dir.path + "/SUNSET.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
  m.pcsim({"mode", "4"});
}

// `program` with its standard input a pipe that stays open and sends
// nothing, so it waits for keys from the inbox alone.
struct Waiter {
  pid_t pid = -1;
  int input = -1;
  Waiter(const std::string& machine, const std::string& cwd,
         const std::vector<std::string>& args) {
    int in[2];
    if (pipe(in) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      close(in[1]);
      exec_program(args, {"PCSIM_MACHINE=" + machine}, cwd);
    }
    close(in[0]);
    input = in[1];
  }
  ~Waiter() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(input);
  }
  // Its exit status, or 128 + the signal that ended it.
  int reap() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

// True once the program of `m` waits for a key (it holds the lock of the
// `waiting` file); false when it ended first or after the time limit.
bool waits(const std::string& machine, const Waiter& program) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(program.pid, nullptr, WNOHANG) != 0) return false;
    int fd = open((machine + "/waiting").c_str(), O_RDONLY);
    bool waiting =
        fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) close(fd);
    if (waiting) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

RunResult pcsim_in_time(const TestMachine& m,
                        const std::vector<std::string>& args) {
  std::vector<std::string> full = {
      "/usr/bin/timeout", std::to_string(kLimitSeconds), BIN_DIR "/pcsim"};
  full.insert(full.end(), args.begin(), args.end());
  return m.run(full);
}

// The characters of the keys in the buffer, as `pcsim keys` lists them
// ("1071 q" a line) through `pcsim`.
template <typename Pcsim>
std::string buffered_in(Pcsim pcsim) {
  std::string listed = pcsim({"keys"}).out, keys;
  for (size_t at = 0; at + 5 < listed.size(); at = listed.find('\n', at) + 1)
    keys += listed[at + 5];
  return keys;
}

std::string buffered(const TestMachine& m) {
  return buffered_in(
      [&m](const std::vector<std::string>& args) { return m.pcsim(args); });
}

// Rounds of three `pcsim type` against `program`, killed at a random
// moment meanwhile; `takes` is how many keys the program takes itself.
void kill_rounds(const std::vector<std::string>& program, size_t takes) {
  TestMachine m;
  put_picture(m);
  std::mt19937 random(2207);
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    m.pcsim({"keys", "--clear"});
    Waiter waiter(m.machine_dir.path, m.work_dir.path, program);
    ASSERT_TRUE(waits(m.machine_dir.path, waiter));
    int kill_after_us = int(random() % 20000);
    pid_t pid = waiter.pid;
    std::thread killer([pid, kill_after_us] {
      std::this_thread::sleep_for(std::chrono::microseconds(kill_after_us));
      kill(pid, SIGKILL);
    });
    std::string typed;
    for (int t = 0; t < 3; ++t) {
      std::string keys;
      for (int k = int(random() % 3); k >= 0; --k)
        keys += char('a' + random() % 26);
      RunResult r = pcsim_in_time(m, {"type", keys});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      typed += keys;
    }
    killer.join();
    bool killed = waiter.reap() == 128 + SIGKILL;
    std::string left = buffered(m);
    // A program that ended by itself took its keys; a killed one may have
    // taken them or not, but never one twice or out of order.
    if (killed && left == typed) continue;
    EXPECT_EQ(left, typed.substr(takes)) << (killed ? "killed" : "not killed");
  }
}

TEST(KeyKill, KeysOfAKilledWaitAreLeftInTheBufferOnce) {
  kill_rounds({"viewpict", "WAIT", "KEY", "SUNSET"}, 0);
}

TEST(KeyKill, AKeyTakenByAKilledProgramIsNotLeftAsWell) {
  // The error wait of a file that is missing takes one key.
  kill_rounds({"viewpict", "NOSUCH"}, 1);
}

TEST(KeyKill, AFullFileSystemIsAnErrorInOneLine) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir small, work;
  if (mount("tmpfs", small.path.c_str(), "tmpfs", 0, "size=96k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
  auto pcsim = [&](const std::vector<std::string>& args) {
    std::vector<std::string> full = {
        "/usr/bin/timeout", std::to_string(kLimitSeconds), BIN_DIR "/pcsim"};
    full.insert(full.end(), args.begin(), args.end());
    return run_program(full, "", {"PCSIM_MACHINE=" + small.path}, work.path);
  };
  write_file(work.path + "/SUNSET.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
  EXPECT_EQ(pcsim({"mode", "4"}).exit_code, 0);
  {
    Waiter waiter(small.path, work.path, {"viewpict", "WAIT", "KEY", "SUNSET"});
    ASSERT_TRUE(waits(small.path, waiter));
    // Fill what is left of the file system.
    std::string filler = small.path + "/filler";
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    RunResult full = pcsim({"type", "x"});
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_FALSE(full.timed_out);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos)
        << full.err;
    EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1)
        << full.err;
    unlink(filler.c_str());
    RunResult room = pcsim({"type", "y"});
    EXPECT_EQ(room.exit_code, 0) << room.err;
    EXPECT_EQ(waiter.reap(), 0);
  }
  EXPECT_EQ(buffered_in(pcsim), "y");
  umount2(small.path.c_str(), MNT_DETACH);
}

}  // namespace
