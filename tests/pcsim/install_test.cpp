// The install through the real cmake: the programs (and the window
// monitor beside pcsim where it is built), their manual pages
// (rendered by man without a warning) and pcsim's completion, which bash
// and zsh load and which completes commands, files and the words of each
// command; all of them name every command pcsim has.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/storage/settings_table.h"
#include "tests/support/run_program.h"

namespace {

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// An executable on the PATH, or "" when there is none.
std::string find_program(const std::string& name) {
  RunResult r = run_program({"/bin/sh", "-c", "command -v " + name});
  return r.exit_code == 0 ? r.out.substr(0, r.out.find('\n')) : "";
}

// The build installed into a prefix of its own, once for all the tests.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new TempDir;
    installed_ = run_program(
        {CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix_->path});
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(installed_.exit_code, 0) << installed_.out << installed_.err;
  }
  static std::string at(const std::string& path) {
    return prefix_->path + "/" + path;
  }

  // The test's files to complete: two PGM files and a directory.
  void make_files() {
    write_file(files_.path + "/screen.pgm", "P5 1 1 1 \x01");
    write_file(files_.path + "/shot.png", "");
    mkdir((files_.path + "/pictures").c_str(), 0755);
  }

  static TempDir* prefix_;
  static RunResult installed_;
  TempDir files_;
};

TempDir* Install::prefix_ = nullptr;
RunResult Install::installed_;

// The commands pcsim lists in its help.
std::vector<std::string> pcsim_commands() {
  std::vector<std::string> names;
  std::string help = run_program({"pcsim", "--help"}).out;
  for (size_t at = 0; (at = help.find("\n  ", at)) != std::string::npos;) {
    at += 3;
    if (help[at] == ' ') continue;  // a summary line
    names.push_back(help.substr(at, help.find_first_of(" \n", at) - at));
  }
  return names;
}

TEST_F(Install, PutsTheProgramsManualPagesCompletionAndDosPrograms) {
  for (const char* program : {"viewpict", "grafdump", "pcsim", "pcsim-pixels"})
    EXPECT_EQ(access(at(std::string("bin/") + program).c_str(), X_OK), 0)
        << program;
  // The pixel encoder beside pcsim, which starts it, runs where installed.
  RunResult pixels = run_program({at("bin/pcsim-pixels"), "sixel", "1", "6"},
                                 std::string(18, '\0'));
  EXPECT_EQ(pixels.exit_code, 0) << pixels.err;
  EXPECT_EQ(pixels.out.rfind("\x1bP", 0), 0u);
  // The window monitor beside pcsim, where it is built.
  EXPECT_EQ(access(at("bin/pcsim-monitor").c_str(), X_OK) == 0,
            exists(BIN_DIR "/pcsim-monitor"));
  RunResult version = run_program({at("bin/pcsim"), "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("pcsim ", 0), 0u) << version.out;
  std::string number = version.out.substr(6, version.out.size() - 7);
  for (const char* page : {"viewpict", "grafdump", "pcsim"}) {
    std::string text =
        read_file(at(std::string("share/man/man1/") + page + ".1"));
    // The pages carry the version the programs have.
    EXPECT_NE(text.find("\"pcgraphics " + number + "\""), std::string::npos)
        << page;
  }
  EXPECT_TRUE(exists(at("share/bash-completion/completions/pcsim")));
  EXPECT_TRUE(exists(at("share/zsh/site-functions/_pcsim")));
  for (const char* dos :
       {"VIEWPICT.EXE", "GRAFDUMP.COM", "SETMODE.COM", "LPTCAP.COM"}) {
    bool built = exists(std::string(BUILD_DIR) + "/dos/" + dos);
    EXPECT_EQ(exists(at(std::string("share/pcgraphics/") + dos)), built) << dos;
  }
}

TEST_F(Install, ManRendersEveryPageWithoutAWarning) {
  if (find_program("man").empty()) GTEST_SKIP() << "man is not installed";
  for (const char* page : {"viewpict", "grafdump", "pcsim"}) {
    RunResult r = run_program(
        {find_program("man"), "--warnings", "-l",
         at(std::string("share/man/man1/") + page + ".1")},
        "", {"MANWIDTH=80", "MAN_KEEP_FORMATTING=", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.exit_code, 0) << page;
    EXPECT_EQ(r.err, "") << page;
    EXPECT_NE(r.out.find("NAME"), std::string::npos) << page;
    EXPECT_NE(r.out.find("SYNOPSIS"), std::string::npos) << page;
  }
}

TEST_F(Install, EveryCommandIsInTheManualPageAndBothCompletions) {
  std::vector<std::string> names = pcsim_commands();
  ASSERT_GT(names.size(), 10u);
  std::string page = read_file(at("share/man/man1/pcsim.1"));
  std::string bash = read_file(at("share/bash-completion/completions/pcsim"));
  std::string zsh = read_file(at("share/zsh/site-functions/_pcsim"));
  for (std::string name : names) {
    std::string roff = name;
    for (size_t dash = 0; (dash = roff.find('-', dash)) != std::string::npos;
         dash += 2)
      roff.replace(dash, 1, "\\-");
    EXPECT_NE(page.find("\n.CMD " + roff + " "), std::string::npos) << name;
    EXPECT_TRUE(bash.find("\n  \"" + name + " ") != std::string::npos ||
                bash.find("\n  \"" + name + "\"") != std::string::npos)
        << name;
    EXPECT_TRUE(zsh.find("\n  '" + name + ":") != std::string::npos ||
                zsh.find("\n  \"" + name + ":") != std::string::npos)
        << name;
  }
}

// The settings pcsim set takes, sorted and separated by blanks.
std::string settable_keys() {
  std::vector<std::string> keys;
  for (int r = 0; r < kSettingRowCount; ++r)
    if (kSettingRows[r].subject) keys.push_back(kSettingRows[r].key);
  std::sort(keys.begin(), keys.end());
  std::string joined;
  for (const std::string& key : keys)
    joined += (joined.empty() ? "" : " ") + key;
  return joined;
}

struct Completion {
  std::string line;      // up to the cursor
  std::string expected;  // bash: the candidates; zsh: the completed line
};

TEST_F(Install, BashCompletesCommandsFilesAndWords) {
  make_files();
  const std::string d = files_.path + "/";
  const Completion cases[] = {
      {"pcsim dr", "draw"},
      {"pcsim cursor", "cursor cursor-shape"},
      {"pcsim draw " + d + "s", d + "screen.pgm " + d + "shot.png"},
      {"pcsim preview lpt1 " + d + "p", d + "pictures"},
      {"pcsim preview l", "lpt1 lpt2 lpt3"},
      {"pcsim preview --c", "--crop"},
      {"pcsim preview --crop l", "lpt1 lpt2 lpt3"},
      {"pcsim lpt ", "1 2 3"},
      {"pcsim lpt 1 " + d + "sc", d + "screen.pgm"},
      {"pcsim mount d", "D:"},
      {"pcsim mount D: " + d + "p", d + "pictures"},
      {"pcsim set ", settable_keys()},
      {"pcsim keys -", "--clear"},
      {"pcsim view --c", "--crop"},
      {"pcsim view --crop " + d + "sc", d + "screen.pgm"},
      {"pcsim help pre", "preview"},
      {"pcsim status ", ""},
  };
  // The candidates, sorted.
  for (const Completion& c : cases) {
    // bash splits words at a colon as an interactive shell does.
    std::string script =
        "source '" + at("share/bash-completion/completions/pcsim") +
        "'\n"
        "COMP_LINE=$1 COMP_POINT=${#1}\n"
        "read -r -a COMP_WORDS <<<\"${1//:/ : }\"\n"
        "[[ $1 == *' ' ]] && COMP_WORDS+=('')\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "_pcsim\n"
        "echo $(printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort)\n";
    RunResult r =
        run_program({"/bin/bash", "--norc", "-c", script, "bash", c.line}, "",
                    {}, files_.path);
    EXPECT_EQ(r.err, "") << c.line;
    EXPECT_EQ(r.out, c.expected + "\n") << c.line;
  }
}

// Types each line and a Tab into an interactive zsh and writes the line as
// completed to OUT, one a line.
const char kZshDriver[] = R"(
zmodload zsh/zpty
dir=$1 out=$2
shift 2
: >$out
zpty -b z 'zsh -f -i'
zpty -w z "fpath=($dir \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "dump() { print -r -- \"\$BUFFER\" >>$out; BUFFER=; }; zle -N dump; bindkey '^X' dump; bindkey '^I' complete-word"
n=0
for line in "$@"; do
  (( ++n ))
  zpty -w -n z "$line"$'\t\C-x'
  for i in {1..200}; do
    (( $(wc -l <$out) >= n )) && break
    sleep 0.05
  done
done
zpty -d z
)";

TEST_F(Install, ZshLoadsTheCompletionAndCompletes) {
  std::string zsh = find_program("zsh");
  if (zsh.empty()) GTEST_SKIP() << "zsh is not installed (apt-get install zsh)";
  make_files();
  const std::string d = files_.path + "/";
  const Completion cases[] = {
      {"pcsim dr", "pcsim draw "},
      {"pcsim draw " + d + "sc", "pcsim draw " + d + "screen.pgm "},
      {"pcsim preview lpt1 " + d + "pi",
       "pcsim preview lpt1 " + d + "pictures/"},
      {"pcsim mount d", "pcsim mount D:"},
      {"pcsim set dos", "pcsim set dos-version "},
      {"pcsim keys -", "pcsim keys --clear "},
      {"pcsim view --c", "pcsim view --crop "},
      {"pcsim preview --c", "pcsim preview --crop "},
      {"pcsim view --crop " + d + "sc",
       "pcsim view --crop " + d + "screen.pgm "},
      {"pcsim help prev", "pcsim help preview "},
      // A plane, then a file.
      {"pcsim memory save A000:2", "pcsim memory save A000:2 "},
      {"pcsim memory save A000:2 " + d + "sc",
       "pcsim memory save A000:2 " + d + "screen.pgm "},
  };
  std::string site = at("share/zsh/site-functions");
  RunResult loaded =
      run_program({zsh, "-f", "-c",
                   "fpath=(" + site +
                       " $fpath); autoload -Uz compinit; compinit -u -D; "
                       "autoload -Uz +X _pcsim && print -r -- $_comps[pcsim]"});
  EXPECT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_EQ(loaded.out, "_pcsim\n") << loaded.err;

  std::string driver = files_.path + "/driver.zsh",
              out = files_.path + "/completed";
  write_file(driver, kZshDriver);
  std::vector<std::string> args = {zsh, "-f", driver, site, out};
  for (const Completion& c : cases) args.push_back(c.line);
  RunResult r = run_program(args, "", {"HOME=" + files_.path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string completed = read_file(out);
  for (const Completion& c : cases) {
    size_t line_end = completed.find('\n');
    std::string line = completed.substr(0, line_end);
    completed.erase(
        0, line_end == std::string::npos ? completed.size() : line_end + 1);
    EXPECT_EQ(line, c.expected) << c.line;
  }
}

}  // namespace
