// The terminal monitor and `pcsim show` in an xterm that speaks sixel,
// under an X server of the test's own: the screen appears in the terminal
// pixel for pixel as the screenshot has it (sixel colours are in whole
// percents, so each sample within 3 of the screenshot's).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/x_server.h"

namespace {

// Runs two commands in turn, the live monitor and a single `show`, each in an xterm on a private
// Xvfb display, and waits for the machine's screen to turn up in a grab of the root window. The
// picture is drawn and saved as a PNG once; both commands read the same machine directory, so that
// one screenshot is the reference for both. For each command start() launches the xterm, import
// and shown_in() poll until the limit, and stop() ends it before the next one opens in the same
// corner.
constexpr int kLimitSeconds = 30;
constexpr int kTolerance = 3;

// The child replaces itself through exec_program, so only the parent reaches the return. A failed
// fork comes back as -1, which stop() accepts.
pid_t start(const std::vector<std::string>& args,
            const std::vector<std::string>& env, int output_fd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (output_fd >= 0) dup2(output_fd, STDOUT_FILENO);
    exec_program(args, env, "");
  }
  return pid;
}

// The guard matters: kill() with 0 signals the whole process group and with -1 every process it
// may reach. The wait reaps the child, so it is gone when this returns.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Whether `shot` is found in `screen` with its top left corner within the
// first `reach` pixels of each direction.
bool shown_in(const PngPicture& screen, const PngPicture& shot, int reach) {
  for (int oy = 0; oy < reach; ++oy)
    for (int ox = 0; ox < reach; ++ox) {
      // An offset where the shot would stick out is passed over, which also keeps screen.at()
      // within the grab.
      if (ox + shot.width > screen.width || oy + shot.height > screen.height)
        continue;
      bool same = true;
      for (int y = 0; y < shot.height && same; ++y)
        for (int x = 0; x < shot.width && same; ++x)
          for (int c = 0; c < 3 && same; ++c)
            same = std::abs(screen.at(ox + x, oy + y, c) - shot.at(x, y, c)) <=
                   kTolerance;
      if (same) return true;
    }
  return false;
}

TEST(SixelMonitor, AnXtermShowsTheScreenPixelForPixel) {
  for (const char* tool :
       {"/usr/bin/Xvfb", "/usr/bin/xterm", "/usr/bin/import"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
  TestMachine m;
  write_file(m.work_dir.path + "/SUNSET.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
  m.pcsim({"mode", "4"});
  ASSERT_EQ(m.run({"viewpict", "SUNSET"}).exit_code, 0);
  std::string shot_path = m.work_dir.path + "/shot.png";
  m.pcsim({"screenshot", shot_path});
  PngPicture shot;
  ASSERT_TRUE(read_png(shot_path, &shot));

  XServer x("800x600x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::string display = "DISPLAY=" + x.display();
  // An xterm closes when its command ends, so the sleep holds the drawing on display for as long
  // as the polling can last.
  const std::string show = std::string(BIN_DIR "/pcsim show; sleep ") +
                           std::to_string(kLimitSeconds);
  const std::vector<std::vector<std::string>> commands = {
      {BIN_DIR "/pcsim", "monitor", "--terminal", "--square", "--scale", "1"},
      {"/bin/sh", "-c", show},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[1]);
    std::vector<std::string> args = {"/usr/bin/xterm",
                                     "-ti",
                                     "vt340",
                                     "-xrm",
                                     "XTerm*decTerminalID: vt340",
                                     "-xrm",
                                     "XTerm*numColorRegisters: 256",
                                     "-geometry",
                                     "100x40+0+0",
                                     "-e"};
    args.insert(args.end(), command.begin(), command.end());
    pid_t terminal =
        start(args, {display, "PCSIM_MACHINE=" + m.machine_dir.path}, -1);
    std::string root = m.work_dir.path + "/root.png";
    bool seen = false;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      RunResult grab = run_program({"/usr/bin/import", "-window", "root", root},
                                   "", {display});
      PngPicture screen;
      // The grab's exit code comes first, so a failed import cannot make an older root.png count
      // as the present screen.
      seen = grab.exit_code == 0 && read_png(root, &screen) &&
             shown_in(screen, shot, 40);
    }
    stop(terminal);
    EXPECT_TRUE(seen)
        << "the screen never appeared in the xterm as the screenshot has it";
  }
}

}  // namespace
