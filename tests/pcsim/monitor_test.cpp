// The screen seen while a program runs: the commands that only look answer
// from what a waiting program published, a command that must wait says for
// whom, the program at a terminal shows its screen for the wait (in tmux),
// the terminal monitor draws live and types into the machine (in tmux),
// pipes and background runs see nothing of it, and neither a waiting
// program nor the terminal monitor minds what cp, truncate or dd do to the
// state file meanwhile.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/outside_writes.h"
#include "tests/support/pty_process.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kLimitMs = 20000;
constexpr char kTmux[] = "/usr/bin/tmux";

void put_picture(const TestMachine& m) {
  write_file(m.work_dir.path + "/SUNSET19.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET19.PCX"));
  m.pcsim({"mode", "19"});
}

bool locked_by_another(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  bool held =
      fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) close(fd);
  return held;
}

// A program of machine `m` started with its standard input on a pipe that
// the test closes to end the wait (the end of input answers it as Enter).
struct PipedRun {
  pid_t pid = -1;
  int input = -1;
  PipedRun(const TestMachine& m, const std::vector<std::string>& args) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid = fork();
    if (pid == 0) {
      dup2(fds[0], STDIN_FILENO);
      close(fds[0]);
      close(fds[1]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      exec_program(args, {"PCSIM_MACHINE=" + m.machine_dir.path},
                   m.work_dir.path);
    }
    close(fds[0]);
    input = fds[1];
  }
  int finish() {
    if (input >= 0) close(input);
    input = -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~PipedRun() {
    if (input >= 0) finish();
  }
};

TEST(Monitor, LookingCommandsAnswerWhileAProgramWaits) {
  TestMachine m;
  put_picture(m);
  PipedRun run(m, {"viewpict", "WAIT", "KEY", "SUNSET19"});
  ASSERT_TRUE(wait_until(kLimitMs, [&] {
    return locked_by_another(m.machine_dir.path + "/waiting");
  }));
  const std::string running =
      "viewpict (pid " + std::to_string(run.pid) +
      ") is running and waits for a key; this is its screen at that wait\n";
  RunResult shot = m.run({"pcsim", "screenshot", "-"}, "", kLimitMs);
  EXPECT_EQ(shot.exit_code, 0);
  EXPECT_EQ(shot.err, "pcsim screenshot: " + running);
  for (const char* command : {"show", "status", "palette"}) {
    RunResult r = m.run({"pcsim", command}, "", kLimitMs);
    EXPECT_EQ(r.exit_code, 0) << command;
    EXPECT_EQ(r.err, std::string("pcsim ") + command + ": " + running);
    EXPECT_FALSE(r.out.empty()) << command;
  }
  RunResult pixels = m.run({"pcsim", "pixels", "-"}, "", kLimitMs);
  EXPECT_EQ(pixels.err, "pcsim pixels: " + running);

  // A command that changes the machine waits, and says for whom.
  pid_t mode = fork();
  if (mode == 0) {
    close(run.input);  // only the test ends the wait
    RunResult r = m.run({"pcsim", "mode", "4"}, "", kLimitMs);
    write_file(m.work_dir.path + "/mode.err", r.err);
    _exit(r.exit_code);
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(waitpid(mode, nullptr, WNOHANG), 0) << "pcsim mode did not wait";
  EXPECT_EQ(run.finish(), 0);
  int status = 0;
  waitpid(mode, &status, 0);
  EXPECT_EQ(read_file(m.work_dir.path + "/mode.err"),
            "pcsim mode: waiting for viewpict (pid " + std::to_string(run.pid) +
                "), which waits for a key: pcsim type KEY answers it\n");

  // What was shown during the wait is the screen the run then saved.
  RunResult after = m.run({"pcsim", "screenshot", "-"});
  EXPECT_EQ(after.err, "");
  EXPECT_EQ(m.pcsim({"mode"}).out, "4\n");
  put_picture(m);
  EXPECT_EQ(m.run({"viewpict", "SUNSET19"}).exit_code, 0);
  EXPECT_EQ(m.run({"pcsim", "screenshot", "-"}).out, shot.out);
  EXPECT_NE(access((m.machine_dir.path + "/published").c_str(), F_OK), 0);
}

// A run whose input is a pipe or that runs in the background of its
// terminal makes the same output and leaves the same state with the wait
// display on as with it off.
TEST(Monitor, PipesAndBackgroundRunsSeeNoChange) {
  std::string outputs[2], states[2];
  for (int off = 0; off < 2; ++off) {
    TestMachine m;
    put_picture(m);
    if (off) m.pcsim({"set", "wait-display", "off"});
    RunResult piped = m.run({"viewpict", "WAIT", "KEY", "SUNSET19"}, "x");
    EXPECT_EQ(piped.exit_code, 0);
    outputs[off] = piped.out + piped.err;
    states[off] = read_file(m.machine_dir.path + "/state");
    // WAIT KEY leaves the key it saw in the buffer.
    m.pcsim({"keys", "--clear"});
    put_picture(m);
    PtyProcess background({"viewpict", "WAIT", "KEY", "SUNSET19"},
                          {"PCSIM_MACHINE=" + m.machine_dir.path},
                          m.work_dir.path, 24, 80, true, kLimitMs / 1000);
    ASSERT_TRUE(wait_until(kLimitMs, [&] {
      return locked_by_another(m.machine_dir.path + "/waiting");
    }));
    EXPECT_EQ(m.run({"pcsim", "type", "x"}, "", kLimitMs).exit_code, 0);
    PtyResult r = background.finish();
    EXPECT_EQ(r.stop_signal, 0);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output.find("\x1b[?1049h"), std::string::npos)
        << "the background drew";
    states[off] += read_file(m.machine_dir.path + "/state");
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(states[0], states[1]);
}

// A tmux server of the test's own, with one window running `command`.
class Tmux {
 public:
  explicit Tmux(const std::string& command) {
    socket_ = "pcsim-test-" + std::to_string(getpid()) + "-" +
              std::to_string(count_++);
    run({"new-session", "-d", "-x", "100", "-y", "40", command});
  }
  ~Tmux() { run({"kill-server"}); }
  RunResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), {kTmux, "-L", socket_, "-f", "/dev/null"});
    return run_program(args, "", {}, "", kLimitMs);
  }
  std::string pane(bool escapes = false) const {
    std::vector<std::string> args = {"capture-pane", "-p"};
    if (escapes) args.push_back("-e");
    return run(args).out;
  }
  // Waits until the pane holds `text`.
  bool shows(const std::string& text, bool escapes = false) const {
    return wait_until(kLimitMs, [&] {
      return pane(escapes).find(text) != std::string::npos;
    });
  }
  std::string variable(const std::string& name) const {
    return run({"display-message", "-p", "#{" + name + "}"}).out;
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
};

std::string in_machine(const TestMachine& m, const std::string& command) {
  return "cd " + m.work_dir.path + " && PCSIM_MACHINE=" + m.machine_dir.path +
         " " + BIN_DIR "/" + command;
}

// Ends with SIGTERM what runs in `tmux`'s pane under its shell (whose one
// child it is).
void end_pane_program(const Tmux& tmux) {
  std::string shell = tmux.variable("pane_pid");
  shell.pop_back();
  std::string child =
      read_file("/proc/" + shell + "/task/" + shell + "/children");
  ASSERT_FALSE(child.empty());
  ASSERT_EQ(kill(pid_t(std::stol(child)), SIGTERM), 0);
}

// The terminal monitor on `m`, in a pane that tells how it ended.
std::string terminal_monitor(const TestMachine& m) {
  return in_machine(
      m, "pcsim monitor --terminal; echo monitor ended $?; sleep 60");
}

// Ends the terminal monitor in `monitor`'s pane with SIGTERM, which it
// ends well at, giving its terminal back.
void end_monitor(const Tmux& monitor) {
  end_pane_program(monitor);
  ASSERT_TRUE(monitor.shows("monitor ended 0")) << monitor.pane();
  EXPECT_EQ(monitor.variable("alternate_on"), "0\n");
}

TEST(Monitor, AProgramAtATerminalShowsItsScreenWhileItWaits) {
  if (access(kTmux, X_OK) != 0) GTEST_SKIP() << "no tmux";
  TestMachine m;
  put_picture(m);
  Tmux tmux(
      in_machine(m, "viewpict WAIT KEY SUNSET19; echo ended $?; sleep 60"));
  // The sunset's sky, in its own colours, in half blocks.
  ASSERT_TRUE(tmux.shows("\xE2\x96\x80", true)) << tmux.pane(true);
  EXPECT_NE(tmux.pane(true).find("38;2;"), std::string::npos);
  EXPECT_EQ(tmux.variable("alternate_on"), "1\n");
  tmux.run({"send-keys", "x"});
  ASSERT_TRUE(tmux.shows("ended 0")) << tmux.pane();
  EXPECT_EQ(tmux.variable("alternate_on"), "0\n");
  EXPECT_EQ(tmux.pane().find("\xE2\x96\x80"), std::string::npos);

  // The setting turns it off.
  m.pcsim({"keys", "--clear"});
  m.pcsim({"set", "wait-display", "off"});
  Tmux plain(
      in_machine(m, "viewpict WAIT KEY SUNSET19; echo ended $?; sleep 60"));
  ASSERT_TRUE(wait_until(kLimitMs, [&] {
    return locked_by_another(m.machine_dir.path + "/waiting");
  }));
  // Time for a picture that should not come.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(plain.variable("alternate_on"), "0\n");
  plain.run({"send-keys", "x"});
  ASSERT_TRUE(plain.shows("ended 0")) << plain.pane();
  EXPECT_EQ(plain.pane().find("\xE2\x96\x80"), std::string::npos);
}

TEST(Monitor, TheTerminalMonitorDrawsLiveAndTypes) {
  if (access(kTmux, X_OK) != 0) GTEST_SKIP() << "no tmux";
  TestMachine m;
  put_picture(m);
  Tmux monitor(terminal_monitor(m));
  ASSERT_TRUE(monitor.shows(m.machine_dir.path + ": mode 19"))
      << monitor.pane();
  EXPECT_EQ(monitor.variable("alternate_on"), "1\n");
  // A mode set and a drawing are seen.
  m.pcsim({"mode", "4"});
  ASSERT_TRUE(monitor.shows(": mode 4")) << monitor.pane();
  std::vector<uint8_t> white(320 * 200, 3);
  m.draw(white, 320, 200);
  ASSERT_TRUE(monitor.shows("38;2;255;255;255", true)) << monitor.pane(true);

  // A program started at another terminal while the monitor watches
  // leaves its terminal alone, publishes its screen, and takes the key
  // typed in the monitor.
  put_picture(m);
  Tmux program(
      in_machine(m, "viewpict WAIT KEY SUNSET19; echo ended $?; sleep 60"));
  ASSERT_TRUE(wait_until(kLimitMs, [&] {
    return locked_by_another(m.machine_dir.path + "/waiting");
  }));
  ASSERT_TRUE(monitor.shows(": mode 19")) << monitor.pane();
  // The sunset's sky as the program published it at its wait.
  ASSERT_TRUE(monitor.shows("38;2;0;0;255m", true)) << monitor.pane(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(program.variable("alternate_on"), "0\n");
  monitor.run({"send-keys", "q"});
  ASSERT_TRUE(program.shows("ended 0")) << program.pane();
  EXPECT_EQ(program.pane().find("\xE2\x96\x80"), std::string::npos);

  // Ctrl-C goes to the machine; SIGTERM ends the monitor and gives the
  // terminal back.
  monitor.run({"send-keys", "C-c"});
  EXPECT_TRUE(wait_until(kLimitMs, [&] {
    return m.pcsim({"keys"}).out.find("2E03 ") != std::string::npos;
  })) << m.pcsim({"keys"}).out;
  end_monitor(monitor);
}

// Whatever is copied over the state file, cut from it or rewritten in it
// while a program at a terminal waits for a key and the terminal monitor
// watches: the program ends as it would have, its picture saved whole
// (its save wins over the outside write), and the monitor lives on and
// gives its terminal back when it ends.
TEST(Monitor, AWaitingProgramAndTheMonitorOutliveOutsideWrites) {
  if (access(kTmux, X_OK) != 0) GTEST_SKIP() << "no tmux";
  OutsideStates states;
  TestMachine reference;
  put_picture(reference);
  ASSERT_EQ(reference.run({"viewpict", "SUNSET19"}).exit_code, 0);
  const std::vector<uint8_t> picture = reference.pixels();
  for (const OutsideWrite& write : kOutsideWrites) {
    SCOPED_TRACE(write.name);
    TestMachine m;
    put_picture(m);
    Tmux monitor(terminal_monitor(m));
    ASSERT_TRUE(monitor.shows(m.machine_dir.path + ": mode 19"))
        << monitor.pane();
    Tmux program(
        in_machine(m, "viewpict WAIT KEY SUNSET19; echo ended $?; sleep 60"));
    ASSERT_TRUE(wait_until(kLimitMs, [&] {
      return locked_by_another(m.machine_dir.path + "/waiting");
    }));
    ASSERT_TRUE(monitor.shows("38;2;0;0;255m", true)) << monitor.pane(true);
    make_outside_write(write, m, states);
    // Time for the monitor to look at what the write left.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    program.run({"send-keys", "x"});
    ASSERT_TRUE(program.shows("ended 0")) << program.pane();
    EXPECT_EQ(program.variable("alternate_on"), "0\n");
    EXPECT_EQ(m.pixels(), picture);
    // The monitor lived through it, and shows the screen the run saved.
    EXPECT_EQ(monitor.pane().find("monitor ended"), std::string::npos);
    ASSERT_TRUE(monitor.shows(m.machine_dir.path + ": mode 19"))
        << monitor.pane();
    ASSERT_TRUE(monitor.shows("38;2;0;0;255m", true)) << monitor.pane(true);
    end_monitor(monitor);
  }
}

// A machine that cannot be shown is not: the monitor says why in its
// title line, with nothing of the last screen, takes no keys for it (a
// key would make a removed machine anew), shows the machine again when it
// can, and says why in a line when it ends without it.
TEST(Monitor, TheTerminalMonitorSaysWhenTheMachineCannotBeShown) {
  if (access(kTmux, X_OK) != 0) GTEST_SKIP() << "no tmux";
  TestMachine m;
  put_picture(m);
  const std::string dir = m.machine_dir.path;
  EXPECT_EQ(m.run({"viewpict", "SUNSET19"}).exit_code, 0);
  const std::string state = read_file(dir + "/state");
  Tmux monitor(terminal_monitor(m));
  const std::string half_block = "\xE2\x96\x80";
  ASSERT_TRUE(monitor.shows(half_block)) << monitor.pane();

  const struct {
    const char* change;
    std::function<void()> make;
    std::string says;
  } changes[] = {
      {"a damaged state", [&] { write_file(dir + "/state", "damaged"); },
       dir + "/state: not a machine state file (Ctrl-] ends)"},
      {"the directory removed", [&] { std::filesystem::remove_all(dir); },
       "the machine directory " + dir + " is gone (Ctrl-] ends)"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    c.make();
    ASSERT_TRUE(monitor.shows(c.says)) << monitor.pane();
    EXPECT_EQ(monitor.pane().find(half_block), std::string::npos);
    monitor.run({"send-keys", "x"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::filesystem::create_directories(dir);
    write_file(dir + "/state", state);
    ASSERT_TRUE(monitor.shows(half_block)) << monitor.pane();
    EXPECT_EQ(m.pcsim({"keys"}).out, "") << "a key went to the machine";
  }
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(monitor.shows(" is gone")) << monitor.pane();
  monitor.run({"send-keys", "C-]"});
  ASSERT_TRUE(monitor.shows("monitor ended 1")) << monitor.pane();
  EXPECT_NE(monitor.pane().find("pcsim monitor: the machine directory " + dir +
                                " is gone\nmonitor ended 1"),
            std::string::npos)
      << monitor.pane();
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace

namespace {

TEST(Monitor, OptionsAndTheSettingAreChecked) {
  TestMachine m;
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{"pcsim", "monitor", "--scale", "0"},
       2,
       "pcsim monitor: the scale is 1 to 16"},
      {{"pcsim", "monitor", "--bogus"},
       2,
       "pcsim monitor: no option \"--bogus\""},
      // Without a terminal there is nothing to draw on.
      {{"pcsim", "monitor", "--terminal"},
       1,
       "pcsim monitor: the terminal monitor needs a terminal on standard input "
       "and output\n"},
      {{"pcsim", "set", "wait-display", "maybe"},
       2,
       "pcsim set: wait-display is off or on"},
  };
  for (const auto& c : cases) {
    RunResult r = m.run(c.args, "", kLimitMs);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[1];
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  }
  m.pcsim({"set", "wait-display", "off"});
  EXPECT_NE(
      read_file(m.machine_dir.path + "/settings").find("wait-display = off\n"),
      std::string::npos);
  EXPECT_NE(m.pcsim({"status"}).out.find("wait display: off\n"),
            std::string::npos);
  m.pcsim({"set", "wait-display", "on"});
  EXPECT_EQ(read_file(m.machine_dir.path + "/settings").find("wait-display"),
            std::string::npos);
  // With a display named but no window monitor beside pcsim, the terminal.
  RunResult r =
      run_program({"pcsim", "monitor"}, "",
                  {"PCSIM_MACHINE=" + m.machine_dir.path, "DISPLAY=:999"});
  // With one, the window monitor says it cannot reach the display.
  if (access(BIN_DIR "/pcsim-monitor", X_OK) != 0) {
    EXPECT_NE(
        r.err.find(
            "pcsim-monitor cannot be started); drawing in the terminal\n"),
        std::string::npos)
        << r.err;
  } else {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("pcsim monitor: cannot open a window: "),
              std::string::npos)
        << r.err;
  }
}

}  // namespace

namespace {

// A run that holds the machine without waiting for a key, as the test
// itself: `pcsim type` and `pcsim mode` wait for it and say so, `pcsim
// show` does not wait.
TEST(Monitor, ACommandThatWaitsSaysForWhom) {
  TestMachine m;
  put_picture(m);
  int fd = open((m.machine_dir.path + "/lock").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::string label = std::to_string(getpid()) + " holder\n";
  ASSERT_EQ(pwrite(fd, label.data(), label.size(), 0), ssize_t(label.size()));
  const std::string holder = "holder (pid " + std::to_string(getpid()) + ")";
  RunResult show = m.run({"pcsim", "show"}, "", kLimitMs);
  EXPECT_EQ(show.exit_code, 0);
  EXPECT_EQ(show.err, "pcsim show: " + holder +
                          " is running; this is the screen as last saved or "
                          "shown at a key wait\n");
  std::vector<pid_t> waiting;
  for (const char* command : {"type", "mode"}) {
    pid_t child = fork();
    if (child == 0) {
      close(fd);
      std::vector<std::string> args = {"pcsim", command};
      if (args[1] == "type") args.push_back("x");
      RunResult r = m.run(args, "", kLimitMs);
      write_file(m.work_dir.path + "/" + command + ".err", r.err);
      _exit(r.exit_code);
    }
    waiting.push_back(child);
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  for (pid_t child : waiting) EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0);
  close(fd);
  for (pid_t child : waiting) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const char* command : {"type", "mode"})
    EXPECT_EQ(read_file(m.work_dir.path + "/" + command + ".err"),
              std::string("pcsim ") + command + ": waiting for " + holder +
                  ", which holds the machine\n");
}

}  // namespace
