// The machine directory as runs meet it: first use, the default location,
// damaged files, runs at the same time, a failing save, and pcsim's exit
// codes and usage errors.
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/storage/state_file.h"
#include "tests/support/run_program.h"

namespace {

// The failing-save test hands this path to the shell as $0, so that exec there starts pcsim itself
// under the limits the shell has set.
std::string pcsim_path() { return std::string(BIN_DIR) + "/pcsim"; }

// Bare names of what stands directly in `path`, in no particular order, so callers look only for a
// name's part or for emptiness. A missing directory makes the iterator throw.
std::vector<std::string> directory_entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  return names;
}

// Counts newlines, so text after the last one is no line: "a\nb" gives 1.
size_t lines_of(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

// The first newline must also be the last character: "x\n" passes, "x" and "x\ny\n" do not. Empty
// text is ruled out first because size() - 1 would wrap round to npos, the very value find returns
// for it.
bool one_line(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(MachineDirectory, FirstUseCreatesItWithDefaults) {
  TestMachine m;
  // Two levels that do not exist yet, so the run has to make the parent as well. The run goes
  // through run_program because PCSIM_MACHINE must name this directory, not the fixture's own.
  std::string dir = m.machine_dir.path + "/new/machine";
  RunResult r = run_program({"pcsim", "status"}, "", {"PCSIM_MACHINE=" + dir},
                            m.work_dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The blank after the 3 keeps a longer number that starts with 3 from matching.
  EXPECT_NE(r.out.find("mode: 3 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dos version: 3.30\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("memory: 640 KB\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("current drive: C:\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("drive C: " + m.work_dir.path), std::string::npos)
      << r.out;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(MachineDirectory, DefaultLocationFollowsXdgAndHome) {
  TempDir home;
  struct Case {
    std::vector<std::string> env;
    std::string expected;
  };
  // An empty variable counts as not set: the empty PCSIM_MACHINE leads on to XDG_STATE_HOME, and
  // where that is empty too, to .local/state under HOME. The first case sets both of the later
  // two, which shows that XDG_STATE_HOME goes first.
  const Case cases[] = {
      {{"PCSIM_MACHINE=", "XDG_STATE_HOME=" + home.path + "/state",
        "HOME=" + home.path},
       home.path + "/state/pcsim"},
      {{"PCSIM_MACHINE=", "XDG_STATE_HOME=", "HOME=" + home.path},
       home.path + "/.local/state/pcsim"},
  };
  for (const Case& c : cases) {
    RunResult r = run_program({"pcsim", "type", "k"}, "", c.env, home.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The key was typed with the location left to pcsim; reading it back with the expected
    // directory named outright proves where it went.
    RunResult keys =
        run_program({"pcsim", "keys"}, "", {"PCSIM_MACHINE=" + c.expected});
    // A line of keys is a four-character code, a blank and the character, so substr(4) leaves "
    // k\n". Matching to the end also shows that no other key is there.
    EXPECT_EQ(keys.out.substr(4), " k\n") << c.expected;
  }
}

TEST(MachineDirectory, DamagedFilesAreReportedNeverReset) {
  struct Case {
    const char* name;
    const char* file;
    std::string (*damage)(const std::string& good);
  };
  const Case cases[] = {
      // Each of the file's two states: a whole older one would load.
      {"state bit flipped", "state",
       [](const std::string& good) {
         std::string bad = good;
         // Visits byte 100 and then the same place one stride further on, up to the end of the
         // file. The XOR changes the byte whatever it held.
         for (size_t at = 100; at < bad.size(); at += kStateSlotStride)
           bad[at] ^= 1;
         return bad;
       }},
      {"state truncated", "state",
       [](const std::string& good) { return good.substr(0, 1000); }},
      {"state emptied", "state",
       [](const std::string&) { return std::string(); }},
      {"state foreign", "state",
       [](const std::string&) {
         return std::string("\x89PNG\r\n\x1a\n and more");
       }},
      {"settings garbled", "settings",
       [](const std::string& good) { return good + "memory = plenty\n"; }},
      {"settings binary", "settings",
       [](const std::string&) {
         // The length is given because the text holds zero bytes, at which a plain C string would
         // end. The literal is split after \x7f since the hex escape would otherwise take in the
         // E.
         return std::string(
             "\x7f"
             "ELF\x02\x01\x01\0\0",
             9);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    // One command that saves the state and one that writes the settings, so both files exist with
    // good contents before one is damaged.
    m.pcsim({"type", "q"});
    m.pcsim({"set", "memory", "256"});
    std::string path = m.machine_dir.path + "/" + c.file;
    std::string damaged = c.damage(read_file(path));
    write_file(path, damaged);
    // Even commands that only look must refuse, and the message must name the damaged file.
    for (const char* command : {"status", "keys", "mode"}) {
      RunResult r = m.run({"pcsim", command});
      EXPECT_EQ(r.exit_code, 1) << command;
      EXPECT_TRUE(one_line(r.err)) << r.err;
      EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    }
    RunResult program = m.run({"viewpict", "?"});
    EXPECT_NE(program.exit_code, 0);
    EXPECT_TRUE(one_line(program.err)) << program.err;
    EXPECT_NE(program.err.find(path), std::string::npos) << program.err;
    // After four refused runs the file is still byte for byte what the test wrote: nothing
    // repaired or replaced it.
    EXPECT_EQ(read_file(path), damaged);
  }
}

TEST(MachineDirectory, ResetRecoversFromADamagedState) {
  TestMachine m;
  m.pcsim({"mode", "19"});
  // The DOS version is kept in the settings and the mode in the state. Reset therefore brings back
  // mode 3 in place of 19, while 5.00 must outlive it.
  m.pcsim({"set", "dos-version", "5.0"});
  write_file(m.machine_dir.path + "/state", "garbage");
  m.pcsim({"reset"});
  std::string status = m.pcsim({"status"}).out;
  EXPECT_NE(status.find("mode: 3 "), std::string::npos) << status;
  EXPECT_NE(status.find("dos version: 5.00\n"), std::string::npos) << status;
}

TEST(MachineDirectory, RunsAtTheSameTimeDoNotInterleave) {
  TestMachine m;
  const std::string letters = "abcdefghijklmno";  // a full keyboard buffer
  std::vector<std::thread> runs;
  // Starts at -1 so that a run that never reported cannot pass for success. Each thread writes
  // only its own element, so no lock is needed.
  std::vector<int> codes(letters.size(), -1);
  for (size_t i = 0; i < letters.size(); ++i)
    runs.emplace_back([&, i] {
      // `i` is captured by value because the loop goes on changing it; the rest is captured by
      // reference and stays alive until the joins below.
      codes[i] = m.run({"pcsim", "type", std::string(1, letters[i])}).exit_code;
    });
  for (std::thread& t : runs) t.join();
  for (int code : codes) EXPECT_EQ(code, 0);
  std::set<char> typed;
  std::string keys = m.pcsim({"keys"}).out;
  // A line such as "1E61 a\n" is 7 characters with the key at offset 5. With that line alone, at =
  // 0 passes (6 < 8) and the next at = 7 ends the loop (13 < 8 fails). A set is used because the
  // runs finish in any order; a letter lost between two runs would be missing from it.
  for (size_t at = 0; at + 6 < keys.size() + 1; at = keys.find('\n', at) + 1)
    typed.insert(keys[at + 5]);
  EXPECT_EQ(typed, std::set<char>(letters.begin(), letters.end())) << keys;
}

TEST(MachineDirectory, AFailingSaveKeepsThePreviousState) {
  TestMachine m;
  m.pcsim({"type", "a"});
  std::string keys = m.pcsim({"keys"}).out;
  std::string state = read_file(m.machine_dir.path + "/state");
  // A file-size limit far below the state's size makes every write fail.
  RunResult r = run_program(
      {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" type b",
       pcsim_path()},
      "", {"PCSIM_MACHINE=" + m.machine_dir.path}, m.work_dir.path);
  // The ignored XFSZ stays ignored across exec, so a write past the limit returns an error instead
  // of killing pcsim, which can then report it and exit with 1.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(one_line(r.err)) << r.err;
  EXPECT_NE(r.err.find("previous state is kept"), std::string::npos) << r.err;
  // Compares what a run would load from each file, not the raw bytes.
  EXPECT_EQ(loaded_state(read_file(m.machine_dir.path + "/state")),
            loaded_state(state));
  EXPECT_EQ(m.pcsim({"keys"}).out, keys);
  for (const std::string& name : directory_entries(m.machine_dir.path))
    EXPECT_EQ(name.find(".new"), std::string::npos) << name;
}

TEST(MachineDirectory, ASaveCutShortByAKillLeavesTheOldState) {
  TestMachine m;
  m.pcsim({"type", "a"});
  std::string keys = m.pcsim({"keys"}).out;
  // What a run killed while writing leaves: half a new file beside the old.
  std::string state = read_file(m.machine_dir.path + "/state");
  write_file(m.machine_dir.path + "/state.new",
             state.substr(0, state.size() / 2));
  // The half-written file is passed over when loading; the next save must then succeed although it
  // is still there. Two lines at the end mean that "a" was kept and "b" added.
  EXPECT_EQ(m.pcsim({"keys"}).out, keys);
  m.pcsim({"type", "b"});
  EXPECT_EQ(lines_of(m.pcsim({"keys"}).out), 2u);
}

TEST(Pcsim, UsageErrorsTouchNothing) {
  // The empty list is pcsim with no command. "two\nlines" holds a real newline, whereas "\\q"
  // passes a backslash and a q.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"nonsense"},
      {"mode", "8"},
      {"mode", "x"},
      {"mode", "4", "5"},
      {"status", "now"},
      {"draw"},
      {"cursor", "1"},
      {"cursor", "-1", "0"},
      {"page", "8"},
      {"cursor-shape", "0", "32"},
      {"type", "\\q"},
      {"type", "ends in \\"},
      {"keys", "--all"},
      {"mount", "C:"},
      {"mount", "CD", "/tmp"},
      {"cd", "a", "b"},
      {"lpt", "4"},
      {"lpt", "1", "two\nlines"},
      {"lpt-send", "0", "x"},
      {"set", "memory", "15"},
      {"set", "dos-version", "three"},
      {"set", "colour", "blue"},
      {"set", "printer-timeout", "0"},
      {"reset", "now"},
  };
  // One machine serves all the cases and its directory must still be empty at the end, so
  // arguments have to be checked before anything is created there.
  TestMachine m;
  for (const auto& args : cases) {
    std::vector<std::string> full = {"pcsim"};
    full.insert(full.end(), args.begin(), args.end());
    RunResult r = m.run(full);
    EXPECT_EQ(r.exit_code, 2) << (args.empty() ? "" : args[0]);
    EXPECT_TRUE(one_line(r.err)) << r.err;
  }
  EXPECT_TRUE(directory_entries(m.machine_dir.path).empty());
}

// The commands `pcsim --help` lists: each line begins with two blanks and
// the command's name.
std::vector<std::string> command_names(const TestMachine& m) {
  RunResult list = m.run({"pcsim", "--help"});
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(list.exit_code, 0);
  std::vector<std::string> names;
  for (size_t at = 0; (at = list.out.find("\n  ", at)) != std::string::npos;) {
    // Steps over the newline and two blanks to the name's first letter. A third blank there marks
    // a line indented further, which is no command. From "\n  mode ..." the name runs up to the
    // next blank: "mode".
    at += 3;
    if (list.out[at] != ' ')
      names.push_back(
          list.out.substr(at, list.out.find_first_of(" \n", at) - at));
  }
  // Guards the callers, whose loops would pass without checking anything if the list came out
  // empty.
  EXPECT_GE(names.size(), 17u) << list.out;
  return names;
}

TEST(Pcsim, EveryCommandHasHelp) {
  TestMachine m;
  std::vector<std::string> names = command_names(m);
  for (const std::string& name : names) {
    RunResult r = m.run({"pcsim", name, "--help"});
    EXPECT_EQ(r.exit_code, 0) << name;
    EXPECT_NE(r.out.find("pcsim " + name), std::string::npos)
        << name << ": " << r.out;
    EXPECT_EQ(m.run({"pcsim", "help", name}).out, r.out) << name;
  }
  // The help has its own.
  RunResult help = m.run({"pcsim", "help", "help"});
  EXPECT_EQ(help.exit_code, 0) << help.err;
  EXPECT_EQ(help.out.rfind("usage: pcsim help [COMMAND]\n", 0), 0u) << help.out;
  EXPECT_TRUE(directory_entries(m.machine_dir.path).empty());
}

// An option a command does not have is named, wherever it stands; the
// texts of type and lpt-send are keys and bytes, a '-' among them.
TEST(Pcsim, EveryCommandNamesAnUnknownOption) {
  TestMachine m;
  for (const std::string& name : command_names(m)) {
    if (name == "type" || name == "lpt-send") continue;
    const struct {
      std::vector<std::string> args;
      std::string option;
    } cases[] = {{{"--corp", "FILE"}, "--corp"}, {{"1", "-c"}, "-c"}};
    for (const auto& c : cases) {
      std::vector<std::string> full = {"pcsim", name};
      full.insert(full.end(), c.args.begin(), c.args.end());
      RunResult r = m.run(full);
      EXPECT_EQ(r.exit_code, 2) << name;
      // rfind from position 0 tests for a prefix; the rest of the usage differs from command to
      // command.
      EXPECT_EQ(r.err.rfind("pcsim " + name + ": no option \"" + c.option +
                                "\" (usage: pcsim " + name,
                            0),
                0u)
          << r.err;
      EXPECT_TRUE(one_line(r.err)) << r.err;
    }
  }
  // Must come before the two runs below, since those are accepted and may write to the machine.
  EXPECT_TRUE(directory_entries(m.machine_dir.path).empty());
  EXPECT_EQ(m.run({"pcsim", "type", "-x"}).exit_code, 0);
  EXPECT_EQ(m.run({"pcsim", "lpt-send", "1", "--"}).exit_code, 0);
}

TEST(Pcsim, SettingsArePlainTextAndKept) {
  TestMachine m;
  m.pcsim({"set", "dos-version", "2.11"});
  m.pcsim({"set", "memory", "64"});
  m.pcsim({"set", "printer-timeout", "12"});
  // Read after the third change, so it also shows that each set kept the lines of those before it.
  std::string settings = read_file(m.machine_dir.path + "/settings");
  EXPECT_NE(settings.find("dos-version = 2.11\n"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("memory = 64\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("printer-timeout = 12\n"), std::string::npos)
      << settings;
  std::string status = m.pcsim({"status"}).out;
  EXPECT_NE(status.find("dos version: 2.11\n"), std::string::npos) << status;
  // The unit after the number keeps 64 from matching the default 640.
  EXPECT_NE(status.find("memory: 64 KB\n"), std::string::npos) << status;
  EXPECT_NE(status.find("printer time-out: 12 s\n"), std::string::npos)
      << status;
}

}  // namespace
