// Keyboard, printers, drives and the DOS settings as runs of pcsim and of
// the programs see them on one machine directory.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

// Splits at newlines and keeps empty lines between others, but a final newline adds no empty
// entry: "a\n\nb\n" gives "a", "" and "b". Empty text gives an empty vector, so the size can be
// used as a line count.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // Text without a final newline keeps its last piece; at then becomes size + 1, which ends the
    // loop.
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return result;
}

// The characters of the keys waiting, as `pcsim keys` shows them.
std::vector<std::string> waiting_keys(const TestMachine& m) {
  std::vector<std::string> keys;
  // The key starts at the sixth character of each line. A line shorter than five characters makes
  // substr throw, so a change to that output's layout has to be followed here.
  for (const std::string& line : lines(m.pcsim({"keys"}).out))
    keys.push_back(line.substr(5));
  return keys;
}

// True when the first newline is also the last character: "a\n" passes, "a" and "a\nb\n" do not.
// The test for empty text is needed because size() - 1 would wrap round to npos, which is also
// what find returns there.
bool one_line(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(Keyboard, TypedKeysWaitBetweenRunsUpToFifteen) {
  TestMachine m;
  // The doubled backslashes reach pcsim as single ones, and it decodes the escapes itself: \x42
  // arrives as the key B.
  m.pcsim({"type", "a\\x42\\r\\e"});
  EXPECT_EQ(waiting_keys(m),
            (std::vector<std::string>{"a", "B", "\\r", "\\e"}));
  // Ten digits and a tab on top of the four keys already waiting make exactly 15.
  m.pcsim({"type", "0123456789\\t"});
  EXPECT_EQ(waiting_keys(m).size(), 15u);
  RunResult full = m.run({"pcsim", "type", "x"});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_TRUE(one_line(full.err)) << full.err;
  EXPECT_EQ(waiting_keys(m).size(), 15u);
  EXPECT_EQ(waiting_keys(m).back(), "\\t");
  m.pcsim({"keys", "--clear"});
  EXPECT_TRUE(waiting_keys(m).empty());
  // Sixteen letters are one too many even for an empty buffer. The whole text is refused; its
  // first 15 keys are not kept.
  RunResult too_many = m.run({"pcsim", "type", "abcdefghijklmnop"});
  EXPECT_EQ(too_many.exit_code, 1);
  EXPECT_TRUE(waiting_keys(m).empty());
}

TEST(Keyboard, AProgramLeavesTheKeyItOnlyTestedFor) {
  TestMachine m;
  // The error report for the missing file takes the first key; the key
  // wait only tests for the second, which stays for the next program.
  m.pcsim({"type", "12"});
  RunResult r = m.run({"viewpict", "wait", "key", "nothere"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(waiting_keys(m), std::vector<std::string>{"2"});
}

TEST(Printers, OutputArrivesCompleteAtEveryKindOfRoute) {
  TestMachine m;
  std::string file = m.work_dir.path + "/printer.out";
  std::string piped = m.work_dir.path + "/piped.out";
  struct Case {
    std::string route;
    std::string shown;   // what `pcsim lpt 1` answers
    std::string target;  // where the bytes land
  };
  const Case cases[] = {
      {"", m.machine_dir.path + "/lpt1.prn", m.machine_dir.path + "/lpt1.prn"},
      {file, file, file},
      {"|cat >> " + piped, "|cat >> " + piped, piped},
  };
  // The same data twice: long_text is the escaped form for the command line, since an argument
  // cannot hold a zero byte, and long_bytes is the 20,002 bytes that must arrive.
  std::string long_text(20000, 'r');
  long_text += "\\x00\\xff";
  std::string long_bytes(20000, 'r');
  // The length is given because the zero byte would otherwise end the string at once.
  long_bytes += std::string("\0\xff", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route.empty() ? "default" : c.route);
    m.pcsim({"lpt", "1", c.route});
    EXPECT_EQ(m.pcsim({"lpt", "1"}).out, c.shown + "\n");
    m.pcsim({"lpt-send", "1", "\\e*r1A"});
    m.pcsim({"lpt-send", "1", long_text});
    // A command gets the job once it has ended.
    m.pcsim({"lpt-end", "1"});
    const std::string expected = "\x1b*r1A" + long_bytes;
    // Polls for up to 500 sleeps of 20 ms, as a command's output may land after lpt-end has
    // returned. The check below then reports any difference that is left.
    for (int waited = 0; waited < 10000 && read_file(c.target) != expected;
         waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(read_file(c.target), expected);
  }
}

TEST(Printers, AFailingRouteIsAnError) {
  TestMachine m;
  // The directory of the file goes after the route is set.
  const std::string gone = m.work_dir.path + "/gone";
  // Three ways to fail: a device that refuses every write as full, a file whose directory is gone,
  // and a command that does not exist.
  const std::vector<std::string> routes = {"/dev/full", gone + "/file",
                                           "|no-such-print-command"};
  for (const std::string& route : routes) {
    // Made again in each round, so that the directory exists while the route is set. The remove
    // below deletes only an empty directory and throws if setting the route left a file in it.
    std::filesystem::create_directory(gone);
    m.pcsim({"lpt", "2", route});
    std::filesystem::remove(gone);
    RunResult r = m.run({"pcsim", "lpt-send", "2", std::string(10000, 'x')});
    EXPECT_EQ(r.exit_code, 1) << route;
    EXPECT_TRUE(one_line(r.err)) << route << ": " << r.err;
  }
}

TEST(Printers, AProgramWhosePrintingFailedDoesNotEndWithSuccess) {
  TestMachine m;
  m.pcsim({"mode", "4"});
  m.pcsim({"lpt", "1", "/dev/full"});
  RunResult r = m.run({"grafdump"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(one_line(r.err)) << r.err;
  // The empty route goes back to the default file. The same program then succeeds, which ties the
  // failure above to the route.
  m.pcsim({"lpt", "1", ""});
  EXPECT_EQ(m.run({"grafdump"}).exit_code, 0);
  EXPECT_FALSE(read_file(m.machine_dir.path + "/lpt1.prn").empty());
}

TEST(Drives, MountedDrivesKeepTheirDirectoryAndCannotBeLeft) {
  TestMachine m;
  TempDir outside;
  std::string root = m.work_dir.path + "/disk";
  std::filesystem::create_directories(root + "/pics/old");
  // A link inside the drive that leads out of it, for the D:\AWAY case below.
  std::filesystem::create_directory_symlink(outside.path, root + "/away");
  m.pcsim({"mount", "D:", root});
  m.pcsim({"cd", "D:\\PICS"});
  EXPECT_EQ(m.pcsim({"cd"}).out, "D:\\PICS\n");
  // Asked twice because each call is a run of its own: showing the directory must not change what
  // is kept.
  EXPECT_EQ(m.pcsim({"cd"}).out, "D:\\PICS\n");
  // Paths with too many steps up are refused even if they would come back: D:/../disk names the
  // drive's own root by way of its parent. D:../.. starts from the kept D:\PICS, so its second
  // step passes the root.
  const std::vector<std::string> escapes = {"D:\\..",
                                            "D:\\PICS\\..\\..",
                                            "D:../..",
                                            "D:/../disk",
                                            "D:\\AWAY",
                                            "D:\\NOWHERE",
                                            "D:\\PICS\\OLD\\..\\..\\.."};
  for (const std::string& path : escapes) {
    RunResult r = m.run({"pcsim", "cd", path});
    EXPECT_EQ(r.exit_code, 1) << path;
    EXPECT_TRUE(one_line(r.err)) << path << ": " << r.err;
    EXPECT_EQ(m.pcsim({"cd"}).out, "D:\\PICS\n") << path;
  }
  // Without a backslash after the colon the path starts from the drive's kept directory, so this
  // also shows that the refused paths left D:\PICS in place. Case does not matter.
  m.pcsim({"cd", "d:old"});
  EXPECT_EQ(m.pcsim({"cd"}).out, "D:\\PICS\\OLD\n");
}

TEST(Drives, CIsEachRunsOwnDirectoryAtItsRoot) {
  TestMachine m;
  std::filesystem::create_directory(m.work_dir.path + "/sub");
  m.pcsim({"mount", "E:", m.work_dir.path + "/sub"});
  m.pcsim({"cd", "E:"});
  EXPECT_EQ(m.pcsim({"cd"}).out, "E:\\\n");
  m.pcsim({"cd", "C:"});
  EXPECT_EQ(m.pcsim({"cd"}).out, "C:\\\n");
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case refused[] = {
      {{"cd", "F:"}, 1},       // not mounted
      {{"cd", "C:\\SUB"}, 1},  // C: starts at its root in every run
      {{"unmount", "F:"}, 1},
  };
  for (const Case& c : refused) {
    std::vector<std::string> full = {"pcsim"};
    full.insert(full.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(m.run(full).exit_code, c.code) << c.args[1];
  }
  m.pcsim({"cd", "E:"});
  // E: is the current drive here; unmounting it falls back to the root of C:.
  m.pcsim({"unmount", "E:"});
  EXPECT_EQ(m.pcsim({"cd"}).out, "C:\\\n");
  std::string mounts = m.pcsim({"mount"}).out;
  EXPECT_EQ(lines(mounts).size(), 1u) << mounts;
  // A directory kept while C: was mounted does not outlive the mount, even
  // when the mount goes by an edit of the settings file.
  m.pcsim({"mount", "C:", m.work_dir.path});
  m.pcsim({"cd", "C:\\SUB"});
  EXPECT_EQ(m.pcsim({"cd"}).out, "C:\\SUB\n");
  std::string settings_path = m.machine_dir.path + "/settings";
  std::string settings = read_file(settings_path);
  // Cuts from the mount entry to the end of the file. If the entry were missing, find would return
  // npos and erase would throw, so the test cannot pass without the edit.
  settings.erase(settings.find("mount C"));
  write_file(settings_path, settings);
  EXPECT_EQ(m.pcsim({"cd"}).out, "C:\\\n");
}

TEST(Dos, VersionAndMemorySettingsReachThePrograms) {
  struct Case {
    std::vector<std::string> setting;
    const char* program;
    int exit_code;
    const char* shown;
  };
  // A program's block can grow to KB × 64 − 3,073 paragraphs: VIEWPICT
  // asks for 3,964 of them, GRAFDUMP for 405.
  const Case cases[] = {
      {{"memory", "640"}, "viewpict", 0, "HELP SCREEN"},
      {{"memory", "110"}, "viewpict", 0, "HELP SCREEN"},
      {{"memory", "109"}, "viewpict", 1, "32767"},
      {{"memory", "55"}, "grafdump", 0, "HELP SCREEN"},
      {{"memory", "54"}, "grafdump", 1, "32767"},
      {{"dos-version", "1.10"}, "viewpict", 1, "32765"},
      {{"dos-version", "2.00"}, "viewpict", 0, "HELP SCREEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " at " + c.setting[0] + " " +
                 c.setting[1]);
    // A new machine for each case, so that no setting carries over into the next.
    TestMachine m;
    m.pcsim({"set", c.setting[0], c.setting[1]});
    RunResult r = m.run({c.program, "?"});
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
  }
}

}  // namespace
