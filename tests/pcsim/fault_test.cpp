// Faults a machine directory must survive: runs killed at any moment,
// many runs at once, printers that cannot take the bytes, and a disk that
// fills while the state is saved. In each the user's screen, keys and
// current directories are either as before a run or as after it, never
// something in between, and a failure is one clear line.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/small_disk.h"

namespace {

// A mode-19 picture of `rows` rows of 320 bytes at the top left, each row
// one value, so that a drawn picture is easy to recognise.
std::string picture_file(int rows, uint8_t first_value) {
  PcxFields h;
  h.x_max = 319;
  h.y_max = uint16_t(rows - 1);
  h.bytes_per_line = 320;
  std::vector<uint8_t> file = pcx_header(h);
  for (int r = 0; r < rows; ++r) {
    const std::vector<uint8_t> row(320, uint8_t(first_value + r));
    pcx_encode_row(file, row.data(), row.size());  // 5 runs of 63 and one of 5
  }
  return pcx_text(file);
}

bool one_line(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(Faults, AKilledRunLeavesTheStateOfBeforeOrAfterIt) {
  TestMachine m;
  const std::string disk = m.work_dir.path + "/disk";
  std::filesystem::create_directories(disk + "/PICS");
  write_file(disk + "/PICS/PIC.PCX", picture_file(40, 0x30));
  m.pcsim({"mode", "19"});
  m.pcsim({"mount", "D:", disk});
  m.pcsim({"type", "ab"});
  const std::string state_path = m.machine_dir.path + "/state";
  const std::string before = read_file(state_path);
  // The run changes the screen and D:'s directory; the keys stay.
  const std::vector<std::string> run = {"viewpict", "D:\\PICS\\PIC"};

  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(wait_program(m.start(run)), 0);
  const auto whole_run = std::chrono::steady_clock::now() - started;
  const std::string after = read_file(state_path);
  ASSERT_NE(after, before);

  // Kills spread from before the program starts to after it has ended,
  // the same ones every time.
  std::mt19937 random(7);
  std::uniform_int_distribution<long> delay_ns(
      0, long(std::chrono::nanoseconds(whole_run).count() * 3 / 2));
  // 40 kills in the suite; PCSIM_KILL_ROUNDS asks for more by hand.
  const char* wanted = getenv("PCSIM_KILL_ROUNDS");
  const int kills = wanted && atoi(wanted) > 0 ? atoi(wanted) : 40;
  int killed_before = 0, killed_after = 0, killed_saving = 0;
  for (int i = 0; i < kills; ++i) {
    write_file(state_path, before);
    const pid_t pid = m.start(run);
    const timespec delay = {0, delay_ns(random)};
    nanosleep(&delay, nullptr);
    kill(pid, SIGKILL);
    wait_program(pid);
    const std::string bytes = read_file(state_path);
    // A save cut short leaves its slot torn beside the old state.
    killed_saving += bytes != before && bytes != after;
    const std::string left = loaded_state(bytes);
    ASSERT_TRUE(left == loaded_state(before) || left == loaded_state(after))
        << "kill " << i << ": " << left.substr(0, 60);
    (left == loaded_state(before) ? killed_before : killed_after)++;
    RunResult status = m.run({"pcsim", "status"});
    ASSERT_EQ(status.exit_code, 0) << "kill " << i << ": " << status.err;
  }
  // The machine still works: the run ends as it did unkilled.
  write_file(state_path, before);
  EXPECT_EQ(wait_program(m.start(run)), 0);
  EXPECT_EQ(loaded_state(read_file(state_path)), loaded_state(after));
  RecordProperty("killed_before_save", killed_before);
  RecordProperty("killed_after_save", killed_after);
  RecordProperty("killed_while_saving", killed_saving);
}

TEST(Faults, ManyRunsAtOnceAllCompleteAndLeaveAValidState) {
  TestMachine m;
  m.pcsim({"mode", "19"});
  write_file(m.work_dir.path + "/PIC.PCX", picture_file(40, 0x30));
  ASSERT_EQ(m.run({"viewpict", "PIC"}).exit_code, 0);
  const std::vector<uint8_t> picture = m.pixels();

  // Each kind four times: the picture drawn again, the screen printed,
  // a key typed.
  const std::string letters = "wxyz";
  std::vector<std::vector<std::string>> runs;
  for (char letter : letters) {
    runs.push_back({"viewpict", "PIC"});
    runs.push_back({"grafdump", "WINDOW=0,0,0,0"});
    runs.push_back({"pcsim", "type", std::string(1, letter)});
  }
  std::vector<pid_t> pids;
  for (const auto& run : runs) pids.push_back(m.start(run));
  for (size_t i = 0; i < pids.size(); ++i)
    EXPECT_EQ(wait_program(pids[i]), 0) << runs[i][0] << " " << runs[i].back();

  EXPECT_EQ(m.pixels(), picture);
  std::string keys = m.pcsim({"keys"}).out;
  for (char letter : letters)
    EXPECT_NE(keys.find(std::string(" ") + letter + "\n"), std::string::npos)
        << letter << " in\n"
        << keys;
  // Every print whole and none mixed into another: the printer file is
  // four copies of one more print made alone.
  const std::string printer = m.machine_dir.path + "/lpt1.prn";
  const std::string four = read_file(printer);
  ASSERT_EQ(m.run({"grafdump", "WINDOW=0,0,0,0"}).exit_code, 0);
  const std::string one = read_file(printer).substr(four.size());
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(four == one + one + one + one) << four.size() << " bytes";
}

TEST(Faults, APrinterThatTakesNothingEndsGrafdumpWith4004) {
  // A full device, and a print command that is not there.
  const char* const routes[] = {"/dev/full", "|no-such-print-command"};
  for (const char* route : routes) {
    SCOPED_TRACE(route);
    TestMachine m;
    m.pcsim({"mode", "18"});
    m.pcsim({"lpt", "1", route});
    RunResult run = m.run({"grafdump", "WINDOW=0,0,0,0", "ASPECT=1,1,2,2"});
    EXPECT_EQ(run.exit_code, 1);
    std::string shown;
    for (char c : run.out)
      if (c != ' ' && c != '\n') shown += c;
    EXPECT_EQ(shown, "4004");
    EXPECT_TRUE(one_line(run.err)) << run.err;
    EXPECT_NE(run.err.find("LPT1"), std::string::npos) << run.err;
    // The machine was saved as usual and works on.
    m.pcsim({"lpt", "1", ""});
    EXPECT_EQ(m.run({"grafdump"}).exit_code, 0);
  }
}

TEST(Faults, ADiskThatFillsWhileSavingKeepsThePreviousState) {
  SmallDisk disk("2m");
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  TestMachine m;
  const std::string machine = disk.place.path + "/machine";
  const std::vector<std::string> env = {"PCSIM_MACHINE=" + machine};
  auto run = [&](const std::vector<std::string>& args) {
    return run_program(args, "", env, m.work_dir.path);
  };
  ASSERT_EQ(run({"pcsim", "mode", "19"}).exit_code, 0);
  // A whole screen: more pages than either state in the file holds, so
  // that the save needs room that the file does not have yet.
  write_file(m.work_dir.path + "/PIC.PCX", picture_file(200, 0x30));
  const std::string state = read_file(machine + "/state");

  // Fill what is left of the disk, so the new state finds no room.
  ASSERT_TRUE(disk.fill());
  RunResult full = run({"viewpict", "PIC"});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_TRUE(one_line(full.err)) << full.err;
  EXPECT_NE(full.err.find("previous state is kept"), std::string::npos)
      << full.err;
  EXPECT_EQ(loaded_state(read_file(machine + "/state")), loaded_state(state));
  EXPECT_FALSE(std::filesystem::exists(machine + "/state.new"));
  // A print to the full disk fails (and its save may too, where the
  // failed one took no room it can reuse): one line tells it.
  RunResult dump = run({"grafdump"});
  EXPECT_EQ(dump.exit_code, 1);
  EXPECT_TRUE(one_line(dump.err)) << dump.err;
  RunResult status = run({"pcsim", "status"});
  EXPECT_EQ(status.exit_code, 0) << status.err;

  // With room again the same run is saved.
  std::filesystem::remove(disk.filler());
  EXPECT_EQ(run({"viewpict", "PIC"}).exit_code, 0);
  EXPECT_NE(loaded_state(read_file(machine + "/state")), loaded_state(state));
}

}  // namespace

namespace {

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An output file that does not fit on its disk fails in one line, leaves
// the old file whole (or none, where there was none) and the machine as it
// was; with room again it is written in the old file's place, with its
// permissions, through a link to it.
TEST(Faults, AnOutputFileThatDoesNotFitLeavesTheOldFileAndTheMachine) {
  SmallDisk disk;
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  TestMachine m;
  m.pcsim({"mode", "4"});
  write_file(m.work_dir.path + "/PIC.PCX", picture_file(40, 0x30));
  const std::string out = disk.place.path + "/out";
  const std::string state_path = m.machine_dir.path + "/state";
  const std::vector<std::vector<std::string>> commands = {
      {"view", "PIC.PCX", out + ".png"},
      {"screenshot", out + ".png"},
      {"pixels", out + ".pgm"},
      {"memory", "save", "B800", out + ".bin"},
  };
  write_file(out + ".png", "old picture");
  write_file(out + ".pgm", "old pixels");
  chmod((out + ".pgm").c_str(), 0600);
  ASSERT_TRUE(disk.fill());
  const std::vector<std::string> names = names_in(disk.place.path);
  const std::string state = read_file(state_path);
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args = {"pcsim"};
    args.insert(args.end(), command.begin(), command.end());
    RunResult r = m.run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "pcsim " + command[0] + ": cannot write " +
                         command.back() + ": No space left on device\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(read_file(state_path) == state) << "the machine changed";
    EXPECT_EQ(names_in(disk.place.path), names);
  }
  EXPECT_EQ(read_file(out + ".png"), "old picture");
  EXPECT_EQ(read_file(out + ".pgm"), "old pixels");

  std::filesystem::remove(disk.filler());
  std::filesystem::create_symlink(out + ".png", disk.place.path + "/link.png");
  m.pcsim({"screenshot", disk.place.path + "/link.png"});
  EXPECT_TRUE(std::filesystem::is_symlink(disk.place.path + "/link.png"));
  EXPECT_EQ(read_file(out + ".png").substr(1, 3), "PNG");
  m.pcsim({"pixels", out + ".pgm"});
  EXPECT_EQ(read_file(out + ".pgm").substr(0, 2), "P5");
  EXPECT_EQ(std::filesystem::status(out + ".pgm").permissions(),
            std::filesystem::perms(0600));
  EXPECT_EQ(names_in(disk.place.path),
            (std::vector<std::string>{"link.png", "out.pgm", "out.png"}));
}

}  // namespace
