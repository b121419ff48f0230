// pcsim's command line: the table of its commands, the help, and the
// dispatch to a command.
#include "tools/pcsim/command_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/host/run/program_entry.h"
#include "tools/pcsim/commands/adapter_commands.h"
#include "tools/pcsim/commands/drive_commands.h"
#include "tools/pcsim/commands/keyboard_commands.h"
#include "tools/pcsim/commands/machine_commands.h"
#include "tools/pcsim/commands/monitor_command.h"
#include "tools/pcsim/commands/palette_commands.h"
#include "tools/pcsim/commands/preview_command.h"
#include "tools/pcsim/commands/printer_commands.h"
#include "tools/pcsim/commands/recode_command.h"
#include "tools/pcsim/commands/screen_commands.h"
#include "tools/pcsim/commands/show_command.h"
#include "tools/pcsim/commands/view_command.h"
#include "tools/pcsim/completion_words.h"
#include "tools/pcsim/session.h"

namespace pcsim {
namespace {

// Turns the command line into one call of a command and the tool's exit status. pcsim_main wraps
// dispatch, which answers the version and help requests itself and otherwise finds the command by
// name in kCommands, checks its options against its usage text and calls its run function. The
// same table feeds the help texts and, through pcsim_commands, the completion words, so a usage
// string is both what the user reads and what options are checked by. Exceptions and lost output
// are turned into a failure status only in pcsim_main.
const std::string kMemorySummary = memory_summary();
// Like the summary above, kept in a string of its own, defined before kCommands: the table stores
// only the c_str() pointers, and objects of one file are initialised in the order of their
// definitions. Below the table, or as a temporary inside it, the text would not be there when the
// pointer is taken or used.
const std::string kSetUsage = set_usage();
const std::string kSetSummary = set_summary();

// clang-format off
const Command kCommands[] = {
    {"mode", "[N]", "mode", "show the video mode, or set mode N as the BIOS does", run_mode},
    {"status", "", "", "show mode, page, cursor, keys, drives, printers and the settings", run_status},
    {"draw", "FILE.pgm", "file", "put the pixel values of a PGM on the screen of the graphics mode", run_draw},
    {"pixels", "FILE.pgm", "file", "write the pixel values of the graphics screen as a PGM", run_pixels},
    {"screenshot", "FILE.png", "file", "write the screen as it looks, through the adapter's palettes", run_screenshot},
    {"palette", "[load FILE | set INDEX R G B | reset]", "load|set|reset file",
     "show the adapter's palettes, load them from a PCX, PPM or GIMP palette "
     "file, set one entry (0 to 255 each), or reset them to the mode's "
     "defaults",
     run_palette},
    {"view", "[--crop] FILE.pcx [OUT.png]", "--crop|file file file",
     "show any PCX file as it looked: set the mode its packing and size "
     "need (printed as \"mode N\", on stderr when OUT is -), run viewpict "
     "on it (a run per plane of a planar file), load its palette, and write "
     "the screen to OUT.png or - (standard output), or draw it here as show "
     "does; --crop shows the top-left part of a picture larger than every "
     "mode of its packing",
     run_view},
    {"recode", "FILE.pcx OUT.pcx", "file file",
     "write a PCX file again, each row coded anew in the longest runs, to OUT.pcx or - (standard output): its pixels, header and palette kept, an 8-bit file without a palette at its end given mode 19's default colours, which view shows it in",
     run_recode},
    {"show", "", "", "draw the screen in this terminal: a graphics mode in its colours, scaled to fit (in the terminal's own pixels where it speaks sixel or the kitty protocol), a text mode as text (for a pipe or file: COLUMNS x LINES, else 80 x 24)", run_show},
    {"monitor", "[--terminal] [--square] [--scale N] [--smooth]", "--terminal|--square|--scale|--smooth",
     "watch the screen live and type into the machine: in a window where a "
     "display is at hand, else (or with --terminal) in this terminal; "
     "Ctrl-] ends it there",
     run_monitor,
     "The screen is shown at the PC monitor's 4:3 (--square: one pixel per\n"
     "pixel) and redrawn when a program or command changes it; a program\n"
     "shows what it drew whenever it waits for a key. In a terminal that\n"
     "speaks sixel or the kitty protocol the screen fills it in pixels\n"
     "(--scale N: each pixel N times), elsewhere in half blocks. Every key\n"
     "typed goes into the machine as pcsim type puts it, Ctrl-C included.\n"},
    {"memory", "save|load SEGMENT[:PLANE] FILE", "save|load B800|B000|A000|A000:0|A000:1|A000:2|A000:3 file", kMemorySummary.c_str(), run_memory},
    {"adapter", "[map-mask N | read-map N]", "map-mask|read-map", "show, or set, the sequencer's map mask (planes written at A000h) and the graphics controller's Read Map Select (plane read)", run_adapter},
    {"cursor", "[ROW COL]", "", "show or set the cursor of the active page", run_cursor},
    {"page", "[N]", "", "show or select the active display page (0 to 7)", run_page},
    {"cursor-shape", "[START END]", "", "show or set the cursor's scan lines (0 to 31)", run_cursor_shape},
    {"type", "TEXT", "", "put keys in the keyboard buffer, or hand them to a program waiting for a key, all or none (escapes \\r \\e \\xHH ...; 15 keys at most)", run_type},
    {"keys", "[--clear]", "--clear", "list the keys waiting in the buffer, or empty it", run_keys},
    {"mount", "[X: DIR]", "drive dir", "list the drives, or mount drive X: on a host directory", run_mount},
    {"unmount", "X:", "drive", "take drive X: off its host directory", run_unmount},
    {"cd", "[X:][PATH]", "", "show the current drive and directory, or change them as DOS does", run_cd},
    {"lpt", "N [TARGET]", "printer file", "show or set where printer N goes: a file, a device or |command (\"\" for the default)", run_lpt},
    {"lpt-send", "N TEXT", "printer", "send bytes to printer N (escapes as for type)", run_lpt_send},
    {"lpt-end", "N", "printer", "end printer N's open print job here and wait until its |command has it; 1 when it failed", run_lpt_end},
    {"preview", "[--crop] [--pages N] SOURCE OUT", "--crop|--pages|lpt|file lpt|file file", "render what a PCL printer would put on paper", run_preview,
     "SOURCE is a file of printer bytes, - for standard input, or lpt1, lpt2 or\n"
     "lpt3 for what that printer of the machine has captured. Each page is the\n"
     "sheet it is printed on (the paper the print chooses, else the paper\n"
     "setting) with the dots where the printer puts them; --crop gives the\n"
     "dots alone, a page as large as they are. One pixel per dot at the raster\n"
     "resolution, black dots on white paper. OUT names the format:\n"
     "OUT.pdf is one PDF, a page per printed page at its real size; OUT.png\n"
     "(or any other name) and OUT.pbm are a file per page: OUT.png, then\n"
     "OUT-2.png, OUT-3.png ...; - is standard output, one page as PNG.\n"
     "What is no PCL print (a picture, random bytes, a PostScript or PCL XL\n"
     "job) is refused before any page. At most 1000 pages are written\n"
     "(--pages N: N), and none that the file system has no room for; each\n"
     "file is written beside its name and renamed over it, whole.\n"},
    {"set", kSetUsage.c_str(), "setting value", kSetSummary.c_str(), run_set},
    {"reset", "", "", "switch the machine off and on: default hardware state, settings kept", run_reset},
};
// clang-format on

// The help itself, which is no command of the table: it is read before
// the machine or any command's arguments are.
const Command kHelp = {
    "help", "[COMMAND]", "command",
    "list the commands, or show one command's usage and details", nullptr};

// Lists kCommands only, in table order; kHelp is left out and the usage line speaks for it.
void print_commands() {
  printf(
      "usage: pcsim COMMAND [ARGUMENTS]; pcsim help COMMAND for one command\n");
  // The blank after the name is printed only when arguments follow, so "status" ends its line
  // without one.
  for (const Command& c : kCommands)
    printf("  %s%s%s\n      %s\n", c.name, *c.arguments ? " " : "", c.arguments,
           c.summary);
  printf(
      "pcsim --version shows the version. The machine is $PCSIM_MACHINE,\n"
      "or $XDG_STATE_HOME/pcsim, or ~/.local/state/pcsim.\n");
}

void print_command(const Command& c) {
  printf("usage: pcsim %s%s%s\n%s\n", c.name, *c.arguments ? " " : "",
         c.arguments, c.summary);
  // The details carry their own final line break, so none is added here.
  if (c.details) printf("%s", c.details);
}

// Exact, case-sensitive match. A null result has already been reported on standard error, so
// callers just return kUsage.
const Command* command_named(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  fprintf(stderr, "pcsim: no command \"%s\" (pcsim --help lists them)\n",
          name.c_str());
  return nullptr;
}

// The first argument that has an option's form ("-x", "--word"; "-" and
// negative numbers are none) and is no option of `c`'s usage; empty when
// there is none. The texts of type and lpt-send are keys and bytes, and
// may be anything.
std::string unknown_option(const Command& c, const Args& args) {
  // The blanks at both ends give the first and the last word of the usage a neighbour too. As an
  // argument checked below starts with '-', it can never match at position 0, so the character
  // before a match always exists.
  std::string usage = std::string(" ") + c.arguments + " ";
  // The exemption hangs on the word TEXT in the usage string: a command that takes free text must
  // spell it so, and then none of its arguments are checked here.
  if (usage.find("TEXT") != std::string::npos) return "";
  for (const std::string& arg : args) {
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9'))
      continue;
    size_t at = usage.find(arg);
    // An option counts only as a whole word of the usage. In " [--crop] FILE.pcx" the argument
    // "--crop" is found at 2, between '[' and ']', and passes; "--cro" is found there too but is
    // followed by 'p', and "-crop" is preceded by '-', so both are returned as unknown. The test
    // for npos must come first, before the neighbours are indexed.
    bool named = at != std::string::npos && strchr(" [", usage[at - 1]) &&
                 strchr(" ]", usage[at + arg.size()]);
    if (!named) return arg;
  }
  return "";
}

int dispatch(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "pcsim: a command is needed (pcsim --help lists them)\n");
    return kUsage;
  }
  std::string name = argv[1];
  if (name == "--version") {
    printf("pcsim %s\n", PCSIM_VERSION);
    return kSuccess;
  }
  // A bare "help" ends here, so the branches for it below can rely on argv[2].
  if (name == "--help" || name == "-h" || (name == "help" && argc == 2)) {
    print_commands();
    return kSuccess;
  }
  // Comes before the count of arguments is checked, because this form may be followed by several
  // words, which are passed on as they are.
  if (name == "help" && std::string(argv[2]) == kWordsOption) {
    print_completion_words(pcsim_commands(), Args(argv + 3, argv + argc));
    return kSuccess;
  }
  if (name == "help") {
    if (argc > 3) {
      fprintf(
          stderr,
          "pcsim help: one command expected (usage: pcsim help [COMMAND])\n");
      return kUsage;
    }
    // "help help" is matched by hand since kHelp is not in kCommands. It must stay out of that
    // table: its run is null, and dispatch calls run on whatever command_named finds.
    const Command* c =
        std::string(argv[2]) == kHelp.name ? &kHelp : command_named(argv[2]);
    if (!c) return kUsage;
    print_command(*c);
    return kSuccess;
  }
  const Command* c = command_named(name);
  if (!c) return kUsage;
  Args args(argv + 2, argv + argc);
  // Only as the sole argument, and before the option check, so it works for each command though no
  // usage names it. It also holds for type: "pcsim type --help" shows the help and types nothing.
  if (args.size() == 1 && args[0] == "--help") {
    print_command(*c);
    return kSuccess;
  }
  // Done before the command runs, so a mistyped option is refused as a usage error instead of
  // being taken for a file name.
  std::string option = unknown_option(*c, args);
  if (!option.empty()) return usage_error(*c, "no option \"" + option + "\"");
  return c->run(*c, args);
}

}  // namespace

// The list is built at the first call and lives until the program ends, so references to it may be
// kept. Call it only after static initialisation, since it copies kCommands as it then stands. The
// last entry has a null run and must not be called.
const std::vector<Command>& pcsim_commands() {
  static const std::vector<Command> commands = [] {
    std::vector<Command> all(std::begin(kCommands), std::end(kCommands));
    all.push_back(kHelp);
    return all;
  }();
  return commands;
}

}  // namespace pcsim

int pcsim_main(int argc, char** argv) {
  using namespace pcsim;
  set_host_program_name("pcsim");
  std::string who = argc >= 2 ? std::string("pcsim ") + argv[1] : "pcsim";
  int status = kFailure;
  // bad_alloc is itself a std::exception, so its handler has to stand first to be reached.
  try {
    status = dispatch(argc, argv);
  } catch (const std::bad_alloc&) {
    fprintf(stderr, "%s: out of memory\n", who.c_str());
    return kFailure;
  } catch (const std::exception& e) {
    fprintf(stderr, "%s: %s\n", who.c_str(), e.what());
    return kFailure;
  }
  // What was shown must have arrived: a full disk or a closed pipe behind
  // standard output is a failure like any other.
  if (status != kSuccess) return status;
  // Cleared so that a value left by some earlier call is not reported as the reason for a failed
  // flush.
  errno = 0;
  int flushed = fflush(stdout);
  // Read straight after the flush, before another library call can change it. EIO stands in when
  // no reason is known.
  int why = flushed != 0 && errno ? errno : EIO;
  // The flush alone is not enough: if an earlier printf failed to write and the rest then went
  // out, fflush returns 0 while the stream's error flag stays set. That case is reported with EIO,
  // its own errno being long gone.
  if (flushed != 0 || ferror(stdout)) {
    fprintf(stderr, "%s: cannot write standard output: %s\n", who.c_str(),
            strerror(why));
    return kFailure;
  }
  return status;
}
