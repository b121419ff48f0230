// Lost data: what a user wrote or keeps in the machine directory survives
// every run. The settings file keeps its comments and the order of its
// lines through every change pcsim makes; a comment after a value is
// refused as such; a read-only settings or state file stops the run
// instead of being replaced; a symbolic link is followed, not replaced,
// and so is one at an output file; an output file the shell opened keeps
// what it held.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Whether `err` is one line, a message (after the program's name) that
// ends in `message`.
bool one_line_ending(const std::string& err, const std::string& message) {
  // The length test comes first: it asks for at least one character before the message and keeps
  // the subtraction below from wrapping. The first newline must also be the last character, so a
  // second line fails. With the message "full" and err "pcsim: full\n", 12 characters, the
  // comparison starts at 12 - 1 - 4 = 7.
  return err.size() > message.size() + 1 && err.back() == '\n' &&
         err.find('\n') == err.size() - 1 &&
         err.compare(err.size() - 1 - message.size(), message.size(),
                     message) == 0;
}

// Compares the whole file after each command, not just the changed line, so a lost comment, a
// moved line or a dropped blank line fails the case.
TEST(LostData, SettingsKeepTheUsersCommentsAndOrder) {
  const std::string kWritten =
      "# My PC, as I like it.\n"
      "memory = 640\n"
      "\n"
      "   # The printer on the desk:\n"
      "lpt1 = /dev/null\n"
      "dos-version = 3.30\n"
      "# end\n";
  const struct {
    const char* name;
    std::vector<std::string> command;  // "DIR" stands for a host directory
    std::string expected;
  } cases[] = {
      {"set memory changes its line in place",
       {"set", "memory", "512"},
       "# My PC, as I like it.\n"
       "memory = 512\n"
       "\n"
       "   # The printer on the desk:\n"
       "lpt1 = /dev/null\n"
       "dos-version = 3.30\n"
       "# end\n"},
      {"set dos-version",
       {"set", "dos-version", "5.0"},
       "# My PC, as I like it.\n"
       "memory = 640\n"
       "\n"
       "   # The printer on the desk:\n"
       "lpt1 = /dev/null\n"
       "dos-version = 5.00\n"
       "# end\n"},
      {"lpt changes a route in place",
       {"lpt", "1", "/dev/zero"},
       "# My PC, as I like it.\n"
       "memory = 640\n"
       "\n"
       "   # The printer on the desk:\n"
       "lpt1 = /dev/zero\n"
       "dos-version = 3.30\n"
       "# end\n"},
      {"lpt back to the default drops the line",
       {"lpt", "1", ""},
       "# My PC, as I like it.\n"
       "memory = 640\n"
       "\n"
       "   # The printer on the desk:\n"
       "dos-version = 3.30\n"
       "# end\n"},
      {"a new setting goes at the end",
       {"lpt", "2", "/dev/zero"},
       kWritten + "lpt2 = /dev/zero\n"},
      {"mount", {"mount", "D:", "DIR"}, kWritten + "mount D = DIR\n"},
      {"a setting to its present value changes nothing",
       {"set", "memory", "640"},
       kWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case, so that no case starts from the settings another one changed.
    TestMachine m;
    const std::string path = m.machine_dir.path + "/settings";
    write_file(path, kWritten);
    std::vector<std::string> command = {"pcsim"};
    for (const std::string& word : c.command)
      command.push_back(word == "DIR" ? m.work_dir.path : word);
    const RunResult run = m.run(command);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string expected = c.expected;
    // The directory's path is known only at run time, so the expected text gets it here. One
    // replacement is enough, as DIR stands at most once in each expected text.
    const size_t dir = expected.find("DIR");
    if (dir != std::string::npos) expected.replace(dir, 3, m.work_dir.path);
    EXPECT_EQ(read_file(path), expected);
  }
}

// A hand-edited settings file (tests/golden/settings) after each command
// that changes a setting: only that setting's line differs.
TEST(LostData, AHandEditedSettingsFileKeepsAllButTheChangedLine) {
  const std::string golden =
      read_file(std::string(SOURCE_DIR) + "/tests/golden/settings");
  TestMachine m;
  // Symbolic links in the temporary path are resolved beforehand, so the path given to mount is
  // already in its final form and can be expected in the file word for word.
  const std::string floppy =
      std::filesystem::canonical(m.work_dir.path).string();
  const struct {
    std::vector<std::string> args;
    // The old line without its newline, and what replaces it. In the first case the blanks around
    // "memory=512" belong to the old line: the whole line is rewritten in the form "name = value".
    std::string line, changed;
  } cases[] = {
      {{"set", "memory", "300"}, "   memory=512   ", "memory = 300"},
      {{"set", "dos-version", "3.3"},
       "dos-version = 2.1",
       "dos-version = 3.30"},
      {{"mount", "A:", floppy},
       "mount A = /home/user/floppy",
       "mount A = " + floppy},
      {{"lpt", "2", "|lp"}, "lpt2 = |lpr -P office", "lpt2 = |lp"},
  };
  const std::string settings = m.machine_dir.path + "/settings";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // All cases share one machine, so each starts by putting the golden text back.
    write_file(settings, golden);
    m.pcsim(c.args);
    std::string expected = golden;
    // The added newline ties the match to the end of a line: "dos-version = 2.1" would not match a
    // line that reads "dos-version = 2.11".
    size_t at = expected.find(c.line + "\n");
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, c.line.size(), c.changed);
    EXPECT_EQ(read_file(settings), expected);
  }
}

TEST(LostData, UnmountDropsOnlyItsLine) {
  TestMachine m;
  const std::string path = m.machine_dir.path + "/settings";
  const std::string kept = "# drives\nmemory = 600\n";
  // The mount line stands between other lines, so the comment right after it shows that no more
  // than one line goes.
  write_file(path, kept + "mount D = " + m.work_dir.path + "\n# the end\n");
  m.pcsim({"unmount", "D:"});
  EXPECT_EQ(read_file(path), kept + "# the end\n");
}

TEST(LostData, ACommentAfterAValueIsRefusedAsSuch) {
  for (const char* line : {"memory = 512 # note", "dos-version = 5.0\t# mine",
                           "lpt1 = /dev/null # desk"}) {
    SCOPED_TRACE(line);
    TestMachine m;
    const std::string path = m.machine_dir.path + "/settings";
    // The user's own comment comes first and is accepted, which makes the refused line number 2 in
    // the message.
    write_file(path, std::string("# mine\n") + line + "\n");
    const RunResult run = m.run({"pcsim", "status"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(one_line_ending(
        run.err, ": " + path +
                     ": line 2: a comment must be on a line of its own, "
                     "not after a value"))
        << run.err;
  }
}

// pcsim writes no value that would read back as a comment: the change is
// refused and the file kept.
TEST(LostData, AValueThatWouldReadAsACommentIsNotWritten) {
  TestMachine m;
  // A legal directory name, but written after "mount D = " its " #1" would read back as a comment.
  const std::string dir = m.work_dir.path + "/pictures #1";
  fs::create_directories(dir);
  m.pcsim({"set", "memory", "600"});
  const std::string path = m.machine_dir.path + "/settings";
  const std::string before = read_file(path);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"pcsim", "mount", "D:", dir},
        std::vector<std::string>{"pcsim", "lpt", "1", dir + "/out.prn"}}) {
    SCOPED_TRACE(command[1]);
    const RunResult run = m.run(command);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(one_line_ending(
        run.err,
        "a comment must be on a line of its own, not after a value; "
        "the previous file is kept"))
        << run.err;
    EXPECT_EQ(read_file(path), before);
  }
  // status reads the settings, so its success shows that the kept file is still valid.
  EXPECT_EQ(m.pcsim({"status"}).exit_code, 0);
}

TEST(LostData, AReadOnlyFileStopsTheRunAndStays) {
  const struct {
    const char* file;
    std::vector<std::string> command;
  } cases[] = {
      {"settings", {"pcsim", "set", "memory", "512"}},
      {"settings", {"viewpict", "?"}},
      {"state", {"pcsim", "mode", "4"}},
      {"state", {"grafdump", "?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", " + c.command[0] + " " +
                 c.command[1]);
    TestMachine m;
    // Brings both files into being: the chmod below fails on a missing one.
    m.pcsim({"mode", "19"});
    const std::string path = m.machine_dir.path + "/" + c.file;
    const std::string before = read_file(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const RunResult run = m.run(c.command);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(one_line_ending(
        run.err,
        ": " + path + " is read-only; make it writable to use this machine"))
        << run.err;
    // The refusal comes before any output, also for the two programs run with "?", which otherwise
    // print a number.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(path), before);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Equal content alone would not reveal a file replaced by a writable copy; the permission bits
    // do. The mask drops the file type, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
  }
}

TEST(LostData, ASymbolicLinkIsFollowedNotReplaced) {
  for (const char* file : {"settings", "state"}) {
    SCOPED_TRACE(file);
    TestMachine m;
    m.pcsim({"mode", "4"});
    const std::string path = m.machine_dir.path + "/" + file;
    // A relative link, which counts from the directory it stands in.
    const std::string target = m.machine_dir.path + "/kept/" + file;
    fs::create_directories(m.machine_dir.path + "/kept");
    // The real file moves away and a link takes its name, so a run that opens the file by its
    // usual name has to go through the link.
    fs::rename(path, target);
    fs::create_symlink(std::string("kept/") + file, path);
    // One command changes the settings and the other the state, so whichever file is the link gets
    // written.
    m.pcsim({"set", "memory", "512"});
    m.pcsim({"mode", "19"});
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(m.pcsim({"mode"}).out, "19\n");
    if (std::string(file) == "settings") {
      EXPECT_NE(read_file(target).find("memory = 512\n"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(m.machine_dir.path + "/" + file + ".new"));
  }
}

}  // namespace

namespace {

// An output file named through a link is replaced where the link points,
// the link kept; one the shell opened (/dev/stdout) keeps what went to it
// before; nothing is left beside either.
TEST(LostData, AnOutputFileKeepsItsLinkAndWhatTheShellWrote) {
  TestMachine m;
  m.pcsim({"mode", "4"});
  const std::string dir = m.work_dir.path;
  fs::create_directories(dir + "/kept");
  write_file(dir + "/kept/shot.png", "old");
  fs::create_symlink("kept/shot.png", dir + "/shot.png");
  m.pcsim({"screenshot", "shot.png"});
  EXPECT_TRUE(fs::is_symlink(dir + "/shot.png"));
  EXPECT_EQ(read_file(dir + "/kept/shot.png").substr(1, 3), "PNG");

  const std::string pcsim = BIN_DIR "/pcsim";
  RunResult r = m.run({"/bin/sh", "-c",
                       "echo before >> out.pgm; " + pcsim +
                           " pixels /dev/stdout >> out.pgm; " + pcsim +
                           " pixels /dev/stdout > out2.pgm"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string pixels = read_file(dir + "/out2.pgm");
  EXPECT_EQ(pixels.substr(0, 2), "P5");
  EXPECT_EQ(read_file(dir + "/out.pgm"), "before\n" + pixels);
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "out.pgm", "out2.pgm",
                                             "shot.png", "shot.png"}));
}

}  // namespace
