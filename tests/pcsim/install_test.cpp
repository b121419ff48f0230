// The install through the real cmake: the programs (with the pixel
// encoder beside pcsim, and the window monitor where it is built), their
// manual pages (rendered by man without a warning, every example as
// written), the sample pictures the pages' examples show, the DOS
// programs where they are built, and pcsim's completion, which
// bash and zsh load and which completes commands, files and the words of
// each command as the installed pcsim tells them
// (tests/pcsim/manual_test.cpp checks the pages' words against pcsim's
// tables).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/storage/settings_table.h"
#include "platform/host/video/video_layout.h"
#include "tests/support/run_program.h"

namespace {

// Any failure of stat counts as absent, and a directory counts as present.
bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// An executable on the PATH, or "" when there is none.
std::string find_program(const std::string& name) {
  RunResult r = run_program({"/bin/sh", "-c", "command -v " + name});
  // `command -v` ends its output with a newline, which has to go because callers run the result as
  // a program path.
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
  // The completions ask the pcsim they complete: the installed one.
  static std::string installed_path() {
    const char* path = getenv("PATH");
    return "PATH=" + at("bin") + ":" + (path ? path : "/usr/bin:/bin");
  }

  // The test's files to complete: two PGM files and a directory.
  void make_files() {
    write_file(files_.path + "/screen.pgm", "P5 1 1 1 \x01");
    // The file is empty, yet the bash test expects it among the candidates of `pcsim draw`.
    write_file(files_.path + "/shot.png", "");
    mkdir((files_.path + "/pictures").c_str(), 0755);
  }

  static TempDir* prefix_;
  static RunResult installed_;
  // Not static like the prefix: gtest builds a new fixture object for each test, so what one test
  // writes here is not seen by the next.
  TempDir files_;
};

TempDir* Install::prefix_ = nullptr;
RunResult Install::installed_;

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
    // The empty MAN_KEEP_FORMATTING makes man write plain text into the pipe. Bold headings made
    // by overstriking would not match "NAME" below. The fixed width and locale keep the result
    // independent of the caller's environment.
    RunResult r = run_program(
        {find_program("man"), "--warnings", "-l",
         at(std::string("share/man/man1/") + page + ".1")},
        "", {"MANWIDTH=80", "MAN_KEEP_FORMATTING=", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.exit_code, 0) << page;
    // Warnings go to standard error and need not change the exit code, so both are checked.
    EXPECT_EQ(r.err, "") << page;
    EXPECT_NE(r.out.find("NAME"), std::string::npos) << page;
    EXPECT_NE(r.out.find("SYNOPSIS"), std::string::npos) << page;
  }
}

// The manual page's example, from the installed samples' directory.
TEST_F(Install, TheSamplesAreWhereTheManualPageShowsThem) {
  std::string samples = at("share/pcgraphics/samples");
  for (const char* name : {"SUNSET.PCX", "SUNSET19.PCX"})
    EXPECT_EQ(read_file(samples + "/" + name),
              read_file(std::string(SOURCE_DIR) + "/samples/" + name))
        << name;
  std::string page = read_file(at("share/man/man1/viewpict.1"));
  EXPECT_NE(page.find("\ncd /usr/local/share/pcgraphics/samples\nviewpict "
                      "SUNSET\n"),
            std::string::npos);
  TestMachine m;
  m.pcsim({"mode", "4"});
  RunResult shown =
      run_program({at("bin/viewpict"), "SUNSET"}, "",
                  {"PCSIM_MACHINE=" + m.machine_dir.path}, samples);
  EXPECT_EQ(shown.exit_code, 0) << shown.out << shown.err;
  std::vector<uint8_t> pixels = m.pixels();
  EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0), long(pixels.size()));
}

// The text a roff line shows: its escapes as man renders them (\e a
// backslash, \- a hyphen, fonts dropped), blanks run together.
std::string shown_text(const std::string& roff) {
  std::string text;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
      continue;
    }
    char next = roff[++i];
    if (next == 'e' || next == '\\')
      text += '\\';
    else if (next == '-')
      text += '-';
    else if (next == 'f')
      ++i;  // \fB, \fI, \fR, \fP
    else if (next != '&')
      text += next;
  }
  return text;
}

std::string blanks_joined(const std::string& text) {
  std::string joined;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (joined.empty() || joined.back() == ' ')) continue;
    joined += blank ? ' ' : c;
  }
  return joined;
}

// Each line between .EX and .EE, and each quoted example in a paragraph
// (.B "..." and .BR "..."), is on the rendered page as the source has it.
TEST_F(Install, EveryExampleRendersAsWritten) {
  if (find_program("man").empty()) GTEST_SKIP() << "man is not installed";
  for (const char* page : {"viewpict", "grafdump", "pcsim"}) {
    std::string path = at(std::string("share/man/man1/") + page + ".1");
    RunResult r = run_program(
        {find_program("man"), "-l", path}, "",
        {"MANWIDTH=1000", "MAN_KEEP_FORMATTING=", "LC_ALL=C.UTF-8"});
    ASSERT_EQ(r.exit_code, 0) << page;
    std::string rendered = blanks_joined(r.out);
    std::string source = read_file(path);
    std::vector<std::string> examples;
    bool in_example = false;
    for (size_t at = 0, end; at < source.size(); at = end + 1) {
      end = source.find('\n', at);
      if (end == std::string::npos) end = source.size();
      std::string line = source.substr(at, end - at);
      if (line == ".EX" || line == ".EE") {
        in_example = line == ".EX";
      } else if (in_example) {
        examples.push_back(shown_text(line));
      } else if (line.rfind(".B \"", 0) == 0 || line.rfind(".BR \"", 0) == 0) {
        size_t open = line.find('"');
        examples.push_back(shown_text(
            line.substr(open + 1, line.find('"', open + 1) - open - 1)));
      }
    }
    EXPECT_GE(examples.size(), 4u) << page;
    for (const std::string& example : examples)
      EXPECT_NE(rendered.find(blanks_joined(example)), std::string::npos)
          << page << ": " << example;
  }
}

// Words sorted and separated by blanks, as the tests' bash prints them.
std::string sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  std::string joined;
  for (const std::string& word : words)
    joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

// The settings pcsim set takes.
std::string settable_keys() {
  std::vector<std::string> keys;
  for (int r = 0; r < kSettingRowCount; ++r)
    if (setting_is_settable(kSettingRows[r]))
      keys.push_back(kSettingRows[r].key);
  return sorted(keys);
}

// The video modes.
std::string mode_numbers() {
  std::vector<std::string> modes;
  for (int mode = 0; mode < 256; ++mode)
    if (video_layout(uint8_t(mode))) modes.push_back(std::to_string(mode));
  return sorted(modes);
}

struct Completion {
  std::string line;      // up to the cursor
  std::string expected;  // bash: the candidates; zsh: the completed line
};

TEST_F(Install, BashCompletesCommandsFilesAndWords) {
  make_files();
  const std::string d = files_.path + "/";
  std::vector<Completion> cases = {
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
      {"pcsim set paper ", "a4 letter"},
      {"pcsim set memory ", ""},
      {"pcsim mode ", mode_numbers()},
      // bash completes what follows the colon.
      {"pcsim memory save A000:", "0 1 2 3"},
      {"pcsim keys -", "--clear"},
      {"pcsim view --c", "--crop"},
      {"pcsim view --crop " + d + "sc", d + "screen.pgm"},
      {"pcsim help pre", "preview"},
      {"pcsim status ", ""},
  };
  // Every choice of the settings table, without a word of it here.
  for (int r = 0; r < kSettingRowCount; ++r)
    if (setting_is_settable(kSettingRows[r]))
      cases.push_back({std::string("pcsim set ") + kSettingRows[r].key + " ",
                       sorted(setting_words(kSettingRows[r]))});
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
                    {installed_path()}, files_.path);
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
      {"pcsim set paper l", "pcsim set paper letter "},
      {"pcsim set wait-display of", "pcsim set wait-display off "},
      {"pcsim mode 19", "pcsim mode 19 "},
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
  RunResult r =
      run_program(args, "", {"HOME=" + files_.path, installed_path()});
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
