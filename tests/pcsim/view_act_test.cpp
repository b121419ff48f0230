// pcsim view as one act on the machine, with the real binaries: views run
// at once on one machine each write their own picture, a view killed at
// any moment leaves the machine as it was or as the finished view leaves
// it and no copy of the picture behind, the viewer's failure leaves the
// user's keys, and whatever can be checked is refused before anything
// changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// An 8-bit 320 x 200 file whose rows of runs and whose palette are its
// own for each `seed`.
std::string picture(int seed) {
  std::string file(128, '\0');
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  file[8] = char(319 & 0xFF);
  file[9] = char(319 >> 8);
  file[10] = char(199);
  file[65] = 1;
  file[66] = char(320 & 0xFF);
  file[67] = char(320 >> 8);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; x += 40) {
      file += char(0xC0 | 40);
      file += char((seed + y + x / 40) & 0xFF);
    }
  file += '\x0C';
  for (int i = 0; i < 768; ++i) file += char((i * 7 + seed) & 0xFF);
  return file;
}

std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  return names;
}

// What a machine directory holds besides the machine's own files.
std::vector<std::string> strays(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : entries(directory))
    if (name != "lock" && name != "settings" && name != "state")
      names.push_back(name);
  return names;
}

TEST(ViewAct, ConcurrentViewsEachWriteTheirOwnPicture) {
  constexpr int kViews = 120;
  TestMachine shared;
  TempDir lone_machines;
  const std::string& dir = shared.work_dir.path;
  // Each file once on a machine of its own, and once on the shared one.
  std::vector<pid_t> views;
  for (int i = 0; i < kViews; ++i) {
    std::string name = dir + "/p" + std::to_string(i);
    write_file(name + ".pcx", picture(i * 3));
    views.push_back(shared.start(
        {"pcsim", "view", name + ".pcx", name + "-lone.png"},
        {"PCSIM_MACHINE=" + lone_machines.path + "/" + std::to_string(i)}));
    views.push_back(
        shared.start({"pcsim", "view", name + ".pcx", name + ".png"}));
  }
  int failed = 0, wrong = 0;
  for (pid_t pid : views) failed += wait_program(pid) != 0;
  for (int i = 0; i < kViews; ++i) {
    std::string name = dir + "/p" + std::to_string(i);
    std::string lone = read_file(name + "-lone.png");
    wrong += lone.empty() || read_file(name + ".png") != lone;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0) << "of " << kViews;
  EXPECT_EQ(strays(shared.machine_dir.path), std::vector<std::string>{});
}

TEST(ViewAct, AKilledViewLeavesTheMachineAsBeforeOrAfter) {
  constexpr int kRounds = 60;
  TestMachine m, reference;
  TempDir temporary;
  // A planar picture: four viewer runs, so that kills land between them.
  const std::string file = m.work_dir.path + "/planes.pcx";
  std::string planar = picture(5).substr(0, 128);
  planar[3] = 1;
  planar[65] = 4;
  planar[66] = 40;
  planar[67] = 0;
  for (int row = 0; row < 200 * 4; ++row) planar += std::string("\xE8\x5A", 2);
  planar[16 + 3] = char(0xFF);  // a header palette that is not all black
  write_file(file, planar);
  m.pcsim({"mode", "4"});
  m.pcsim({"type", "ab"});
  const std::string state = m.machine_dir.path + "/state";
  const std::string before = read_file(state);
  write_file(reference.machine_dir.path + "/state", before);
  auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(reference.run({"pcsim", "view", file, m.work_dir.path + "/r.png"})
                .exit_code,
            0);
  // Kills from the start to past the end of a view, as long as it takes.
  long span = 2 * std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - began)
                      .count();
  const std::string after = read_file(reference.machine_dir.path + "/state");
  ASSERT_NE(before, after);

  std::mt19937 random(20);
  const int kSignals[] = {SIGKILL, SIGTERM, SIGINT};
  int as_before = 0, as_after = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    write_file(state, before);
    const std::vector<std::string> earlier = strays(m.machine_dir.path);
    int signal_number = kSignals[round % 3];
    pid_t pid = m.start({"pcsim", "view", file, m.work_dir.path + "/k.png"},
                        {"TMPDIR=" + temporary.path});
    usleep(useconds_t(random() % span));
    kill(pid, signal_number);
    wait_program(pid);
    std::string left = loaded_state(read_file(state));
    ASSERT_TRUE(left == loaded_state(before) || left == loaded_state(after))
        << "signal " << signal_number << ": " << left.substr(0, 60);
    (left == loaded_state(before) ? as_before : as_after) += 1;
    // A caught signal removes the view's work directory; one that an
    // earlier kill left may stay when the view ended before its start.
    if (signal_number != SIGKILL) {
      for (const std::string& name : strays(m.machine_dir.path)) {
        ASSERT_NE(std::find(earlier.begin(), earlier.end(), name),
                  earlier.end())
            << name;
      }
    }
  }
  // A kill leaves its work directory to the next view.
  ASSERT_EQ(
      m.run({"pcsim", "view", file, m.work_dir.path + "/k.png"}).exit_code, 0);
  EXPECT_EQ(strays(m.machine_dir.path), std::vector<std::string>{});
  EXPECT_EQ(entries(temporary.path), std::vector<std::string>{});
  // How the kills fell depends on the machine's load; the kills soonest
  // after the start always land before the end.
  EXPECT_GT(as_before, 0) << as_after << " as after";
  RecordProperty("as_before", as_before);
  RecordProperty("as_after", as_after);
}

TEST(ViewAct, ThePictureGoesOnADriveTheViewerNamesOrIsRefused) {
  TestMachine m;
  TempDir other;
  write_file(other.path + "/VIEW.PCX", picture(1));
  write_file(m.work_dir.path + "/VIEW.PCX", picture(2));
  const std::string file = m.work_dir.path + "/mine.pcx";
  write_file(file, picture(3));
  TestMachine lone;
  lone.run({"pcsim", "view", file, lone.work_dir.path + "/lone.png"});
  for (char drive = 'D'; drive <= 'I'; ++drive)
    m.pcsim({"mount", std::string(1, drive) + ":", other.path});
  RunResult shown = m.run({"pcsim", "view", file, m.work_dir.path + "/v.png"});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(read_file(m.work_dir.path + "/v.png"),
            read_file(lone.work_dir.path + "/lone.png"));

  m.pcsim({"mount", "A:", other.path});
  m.pcsim({"mount", "B:", other.path});
  const std::string state = read_file(m.machine_dir.path + "/state");
  RunResult refused =
      m.run({"pcsim", "view", file, m.work_dir.path + "/w.png"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(
      refused.err,
      "pcsim view: drives A: to I: are all mounted, and viewpict names no "
      "other drive; unmount one for the picture\n");
  EXPECT_EQ(read_file(m.machine_dir.path + "/state"), state);
  EXPECT_EQ(access((m.work_dir.path + "/w.png").c_str(), F_OK), -1);
}

TEST(ViewAct, TheViewersFailureLeavesTheMachineAndTheKeys) {
  TestMachine m;
  const std::string file = m.work_dir.path + "/p.pcx";
  write_file(file, picture(4));
  m.pcsim({"mode", "4"});
  m.pcsim({"type", "ab"});
  m.pcsim({"set", "memory", "64"});  // too little for the viewer: error 32767
  const std::string state = read_file(m.machine_dir.path + "/state");
  const std::string keys = m.pcsim({"keys"}).out;
  RunResult r = m.run({"pcsim", "view", file, m.work_dir.path + "/p.png"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.rfind("pcsim view: viewpict failed on " + file, 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("32767"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(m.machine_dir.path + "/state"), state);
  EXPECT_EQ(m.pcsim({"keys"}).out, keys);
  EXPECT_EQ(strays(m.machine_dir.path), std::vector<std::string>{});
}

TEST(ViewAct, WhatCanBeCheckedIsRefusedInOneLineBeforeAnythingChanges) {
  TestMachine m;
  const std::string dir = m.work_dir.path;
  write_file(dir + "/p.pcx", picture(6));
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/folder.png").c_str(), 0700), 0);
  m.pcsim({"mode", "4"});
  const std::string state = read_file(m.machine_dir.path + "/state");
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-", "x.png"},
       "a picture cannot come from standard input: the viewer opens it by a "
       "DOS name, so give a file"},
      {{"/dev/zero", "x.png"}, "/dev/zero: not a PCX file"},
      {{"fifo", "x.png"},
       "cannot read fifo: a FIFO that sent nothing within 800 ms (does a "
       "program write to it?)"},
      {{"p.pcx", "x.jpg"},
       "x.jpg is not a .png name; the screen is written as PNG only, to "
       "OUT.png or to - (standard output)"},
      {{"p.pcx", "out.pdf"},
       "out.pdf is not a .png name; the screen is written as PNG only, to "
       "OUT.png or to - (standard output)"},
      {{"p.pcx", "folder.png"}, "cannot write folder.png: Is a directory"},
      {{"p.pcx", "none/x.png"},
       "cannot write none/x.png: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = {"pcsim", "view"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = m.run(args, "", 5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "pcsim view: " + c.error + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(read_file(m.machine_dir.path + "/state"), state);
  EXPECT_EQ(entries(dir).size(), 3u) << "nothing written beside the files";
  // Temporary files play no part.
  RunResult r = run_program(
      {"pcsim", "view", "p.pcx", "p.png"}, "",
      {"PCSIM_MACHINE=" + m.machine_dir.path, "TMPDIR=/nonexistent"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(ViewAct, ToStandardOutputGoesThePngAlone) {
  TestMachine m;
  write_file(m.work_dir.path + "/p.pcx", picture(7));
  RunResult r = m.run({"pcsim", "view", "p.pcx", "-"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "mode 19\n");
  RunResult file = m.run({"pcsim", "view", "p.pcx", "p.png"});
  EXPECT_EQ(file.out, "mode 19\n");
  EXPECT_EQ(r.out, read_file(m.work_dir.path + "/p.png"));
}

}  // namespace

namespace {

// Keys handed to a waiting program that died before taking them belong to
// the machine's buffer from the key inbox; a view leaves them there once.
TEST(ViewAct, KeysTheInboxHoldsComeBackOnce) {
  TestMachine m;
  write_file(m.work_dir.path + "/p.pcx", picture(5));
  ASSERT_EQ(m.pcsim({"mode", "19"}).exit_code, 0);
  write_file(m.work_dir.path + "/W.PCX", picture(6));
  int never[2];
  ASSERT_EQ(pipe(never), 0);
  pid_t waiter = fork();
  if (waiter == 0) {
    // A group of its own, as a shell's job: stopped in a group left without
    // a parent outside it, it would be sent SIGHUP.
    setpgid(0, 0);
    dup2(never[0], 0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    exec_program({"viewpict", "WAIT", "KEY", "W"},
                 {"PCSIM_MACHINE=" + m.machine_dir.path}, m.work_dir.path);
  }
  close(never[0]);
  // Stopped while it waits, it takes nothing of what is handed to it. A
  // stop in one of its short looks at the inbox would keep the keys out
  // until it went on (tests/pcsim/key_handover_test.cpp), so it is stopped
  // again until the stop falls between two.
  const std::string& dir = m.machine_dir.path;
  ASSERT_TRUE(wait_until(20000, [&] {
    return flock_refused(dir + "/waiting", LOCK_SH);
  })) << "viewpict does not wait";
  bool between_looks = false;
  for (int stops = 0; stops < 100; ++stops) {
    kill(waiter, SIGSTOP);
    ASSERT_TRUE(wait_until(20000, [&] { return process_stopped(waiter); }));
    between_looks = !flock_refused(dir + "/inbox", LOCK_EX);
    if (between_looks) break;
    kill(waiter, SIGCONT);
    usleep(2000);
  }
  ASSERT_TRUE(between_looks);
  RunResult typed = m.pcsim({"type", "ab"});
  kill(waiter, SIGKILL);
  wait_program(waiter);
  close(never[1]);
  ASSERT_EQ(typed.exit_code, 0) << typed.err;
  const std::string keys = "1E61 a\n3062 b\n";
  ASSERT_EQ(m.pcsim({"keys"}).out, keys);
  RunResult view = m.run({"pcsim", "view", "p.pcx", "p.png"});
  ASSERT_EQ(view.exit_code, 0) << view.err;
  EXPECT_EQ(m.pcsim({"keys"}).out, keys);
  EXPECT_EQ(m.pcsim({"keys"}).out, keys);
}

}  // namespace
