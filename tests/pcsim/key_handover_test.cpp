// Keys from another terminal, through the real binaries: `pcsim type`
// hands its keys to a `viewpict WAIT KEY` that waits in the foreground of
// its terminal or as a background job, which then ends and leaves the key
// for the next program; everything else still waits for the machine; a
// background program never stops on its terminal; a program stopped in a
// look at its inbox gets the keys when it goes on; a user at a terminal is
// told of keys left in the buffer.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty_process.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kLimitSeconds = 20;

void put_picture(const TestMachine& m) {
  write_file(m.work_dir.path + "/SUNSET.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
  m.pcsim({"mode", "4"});
  // The hand-over is what these tests watch; the picture at the wait
  // (tests/pcsim/monitor_test.cpp) would only fill the pty.
  m.pcsim({"set", "wait-display", "off"});
}

// True once `program` of machine `m` waits for a key (it holds the lock of
// the machine directory's `waiting` file); false when it ended first or
// after the time limit.
bool program_waits(const TestMachine& m, PtyProcess& program) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
  while (program.running() && std::chrono::steady_clock::now() < deadline) {
    int fd = open((m.machine_dir.path + "/waiting").c_str(), O_RDONLY);
    bool waits =
        fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) close(fd);
    if (waits) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// `pcsim ARGS` on machine `m`, ended by `timeout` if it hangs.
RunResult pcsim_in_time(const TestMachine& m,
                        const std::vector<std::string>& args) {
  const std::string pcsim = BIN_DIR "/pcsim";
  std::vector<std::string> full = {"/usr/bin/timeout",
                                   std::to_string(kLimitSeconds), pcsim};
  full.insert(full.end(), args.begin(), args.end());
  return m.run(full);
}

std::unique_ptr<PtyProcess> start_in_pty(const TestMachine& m,
                                         const std::vector<std::string>& args,
                                         bool background) {
  return std::make_unique<PtyProcess>(
      args, std::vector<std::string>{"PCSIM_MACHINE=" + m.machine_dir.path},
      m.work_dir.path, 24, 80, background, kLimitSeconds);
}

std::unique_ptr<PtyProcess> start_viewpict(const TestMachine& m,
                                           bool background) {
  return start_in_pty(m, {"viewpict", "WAIT", "KEY", "SUNSET"}, background);
}

TEST(KeyHandover, TypedKeysReachAProgramWaitingInItsTerminal) {
  TestMachine m;
  put_picture(m);
  std::unique_ptr<PtyProcess> viewpict = start_viewpict(m, false);
  if (!program_waits(m, *viewpict)) {
    PtyResult r = viewpict->finish();
    FAIL() << "viewpict does not wait: stop signal " << r.stop_signal
           << ", exit code " << r.exit_code << ", output " << r.output;
  }
  termios raw = {};
  ASSERT_EQ(tcgetattr(viewpict->master(), &raw), 0);
  EXPECT_FALSE(raw.c_lflag & ECHO) << "the wait reads the terminal raw";

  // Another command waits for the machine as before.
  pid_t keys = fork();
  if (keys == 0) {
    // It lists what viewpict left, so it ran after viewpict.
    RunResult r = pcsim_in_time(m, {"keys"});
    _exit(r.exit_code == 0 && std::count(r.out.begin(), r.out.end(), '\n') == 15
              ? 0
              : 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waitpid(keys, nullptr, WNOHANG), 0) << "pcsim keys did not wait";

  RunResult too_many = pcsim_in_time(m, {"type", "abcdefghijklmnop"});
  EXPECT_EQ(too_many.exit_code, 1);
  EXPECT_NE(too_many.err.find("16 more do not fit, none typed"),
            std::string::npos)
      << too_many.err;
  RunResult typed = pcsim_in_time(m, {"type", "q\\rabcdefghijklm"});
  EXPECT_EQ(typed.exit_code, 0) << typed.err;

  PtyResult r = viewpict->finish();
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(r.timed_out);
  int status = 0;
  waitpid(keys, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  termios after = {};
  ASSERT_EQ(tcgetattr(viewpict->master(), &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO) << "the terminal is put back";
  EXPECT_TRUE(after.c_lflag & ICANON) << "the terminal is put back";
  // WAIT KEY leaves what it saw: all fifteen keys, the q first.
  std::string listed = m.pcsim({"keys"}).out;
  EXPECT_EQ(listed.substr(0, 7), "1071 q\n");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 15) << listed;
  EXPECT_NE(r.output.find("15 keys are left in the keyboard buffer"),
            std::string::npos)
      << r.output;
}

// In the background too: its error number goes to the terminal without
// stopping it there, though the terminal has tostop set.
TEST(KeyHandover, AnErrorsWaitTakesOneTypedKeyAndLeavesTheRest) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "in the background" : "in the foreground");
    TestMachine m;
    put_picture(m);
    std::unique_ptr<PtyProcess> viewpict =
        start_in_pty(m, {"viewpict", "NOSUCH"}, background);
    if (!program_waits(m, *viewpict)) {
      PtyResult r = viewpict->finish();
      ADD_FAILURE() << "viewpict does not wait: stop signal " << r.stop_signal
                    << ", exit code " << r.exit_code << ", output " << r.output;
      continue;
    }
    RunResult typed = pcsim_in_time(m, {"type", "ab"});
    EXPECT_EQ(typed.exit_code, 0) << typed.err;
    PtyResult r = viewpict->finish();
    EXPECT_EQ(r.stop_signal, 0) << "stopped by signal " << r.stop_signal;
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("11"), std::string::npos) << r.output;
    EXPECT_EQ(m.pcsim({"keys"}).out, "3062 b\n");
  }
}

TEST(KeyHandover, ABackgroundProgramNeverStopsAndTakesTypedKeys) {
  TestMachine m;
  put_picture(m);
  std::unique_ptr<PtyProcess> viewpict = start_viewpict(m, true);
  if (!program_waits(m, *viewpict)) {
    PtyResult r = viewpict->finish();
    FAIL() << "viewpict does not wait: stop signal " << r.stop_signal
           << ", exit code " << r.exit_code << ", output " << r.output;
  }
  RunResult typed = pcsim_in_time(m, {"type", "x"});
  EXPECT_EQ(typed.exit_code, 0) << typed.err;
  PtyResult r = viewpict->finish();
  EXPECT_EQ(r.stop_signal, 0) << "stopped by signal " << r.stop_signal;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(m.pcsim({"keys"}).out, "2D78 x\n");
  // The key it left answers the next wait at once, even in the background.
  PtyResult next = start_viewpict(m, true)->finish();
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(m.pcsim({"keys"}).out, "2D78 x\n");
}

// Stopped (Ctrl-Z) in a look at its key inbox, a program keeps the inbox
// locked: `pcsim type` then waits as for a program that takes no keys, says
// that it is stopped, and hands its keys over once it goes on.
TEST(KeyHandover, AProgramStoppedAtItsInboxGetsTheKeysWhenItGoesOn) {
  TestMachine m;
  put_picture(m);
  const std::string& dir = m.machine_dir.path;
  // A look at the wait from outside holds viewpict where it has locked its
  // inbox and waits for the wait's own lock: there it is stopped.
  int look =
      open((dir + "/waiting").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(flock(look, LOCK_SH), 0);
  int never[2];
  ASSERT_EQ(pipe2(never, O_CLOEXEC), 0);
  pid_t viewpict = fork();
  if (viewpict == 0) {
    // A group of its own, as a shell's job: stopped in a group left without
    // a parent outside it, it would be sent SIGHUP.
    setpgid(0, 0);
    dup2(never[0], STDIN_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    exec_program({"viewpict", "WAIT", "KEY", "SUNSET"},
                 {"PCSIM_MACHINE=" + dir}, m.work_dir.path);
  }
  close(never[0]);
  bool in_look = wait_until(kLimitSeconds * 1000, [&] {
    return flock_refused(dir + "/inbox", LOCK_EX);
  });
  kill(viewpict, in_look ? SIGSTOP : SIGKILL);
  close(look);
  if (!in_look || !wait_until(kLimitSeconds * 1000,
                              [&] { return process_stopped(viewpict); })) {
    kill(viewpict, SIGKILL);
    wait_program(viewpict);
    FAIL() << "viewpict was not stopped in a look at its inbox";
  }

  const std::string said = m.work_dir.path + "/type.err";
  pid_t type = fork();
  if (type == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    exec_program({"pcsim", "type", "ab"}, {"PCSIM_MACHINE=" + dir},
                 m.work_dir.path);
  }
  const std::string told = "pcsim type: waiting for viewpict (pid " +
                           std::to_string(viewpict) + "), which is stopped";
  bool waited = wait_until(kLimitSeconds * 1000, [&] {
    return read_file(said).find(told) != std::string::npos;
  });
  kill(viewpict, SIGCONT);
  int typed = wait_program(type);
  int shown = wait_program(viewpict);
  close(never[1]);
  EXPECT_TRUE(waited) << read_file(said);
  EXPECT_EQ(typed, 0) << read_file(said);
  EXPECT_EQ(shown, 0);
  // WAIT KEY leaves the keys it saw, each once.
  EXPECT_EQ(m.pcsim({"keys"}).out, "1E61 a\n3062 b\n");
}

TEST(KeyHandover, KeysLeftAreToldOnATerminalOnly) {
  TestMachine m;
  put_picture(m);
  m.pcsim({"type", "k"});
  RunResult piped = m.run({"viewpict", "WAIT", "KEY", "SUNSET"});
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.err, "");
  std::unique_ptr<PtyProcess> viewpict = start_viewpict(m, false);
  PtyResult r = viewpict->finish();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(
      r.output.find("viewpict: 1 key is left in the keyboard buffer for the "
                    "next program (pcsim keys --clear empties it)"),
      std::string::npos)
      << r.output;
  m.pcsim({"keys", "--clear"});
  PtyResult none = start_in_pty(m, {"viewpict", "SUNSET"}, false)->finish();
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.output.find("left in the keyboard buffer"), std::string::npos);
}

}  // namespace
