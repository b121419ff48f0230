// The view command: the whole road from a PCX file on the host to the
// picture as it looked. The mode that the file's packing and size need is
// set, the real viewer draws the file as a program run, the file's own
// palette is loaded, and the screen is written to a PNG or drawn in the
// terminal.
//
// A view is one act on the machine. Everything that can be checked is
// checked before anything changes; then the machine stays locked to the
// end, and the viewer works on a machine of its own, a work directory
// inside the machine directory holding a copy of the settings and of the
// state with the mode set, and the picture as VIEW.PCX on a drive mounted
// for the run. The machine's own state is replaced once, at the end, by
// the work machine's with the user's keys and the file's palette: a view
// that ends any other way leaves the machine as it was. A work directory
// that a killed view left behind goes with the next view.
//
// The viewer writes each plane's row of a planar file as a screen row of
// its own, so a file of 1 bit in two to four planes is drawn a plane at a
// time: a copy holding that plane's rows, with the sequencer's map mask on
// that plane, per viewer run.
#include "tools/pcsim/commands/view_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/host/storage/settings_file.h"
#include "platform/host/storage/state_file.h"
#include "platform/host/storage/state_store.h"
#include "platform/host/storage/whole_file.h"
#include "platform/host/video/palette.h"
#include "programs/viewer/viewer_limits.h"
#include "tools/pcsim/commands/copy_suggestion.h"
#include "tools/pcsim/commands/picture_mode.h"
#include "tools/pcsim/commands/screen_commands.h"
#include "tools/pcsim/commands/show_command.h"
#include "tools/pcsim/formats/host_file.h"
#include "tools/pcsim/formats/pcx_codec.h"
#include "tools/pcsim/formats/pcx_file.h"

namespace pcsim {
namespace {

constexpr char kViewName[] = "VIEW.PCX";
// The largest file viewpict reads (its image buffer); it refuses a longer
// one with error 896.
constexpr size_t kViewerLargestFile = viewpict::image_buffer_size;
// What the work directories of views are called in the machine directory.
constexpr char kWorkPrefix[] = "view-work.";
// The drives the viewer can name are A: to I:; the picture's goes on the
// first of these that no setting mounts.
constexpr int kPictureDrives[] = {3, 4, 5, 6, 7, 8, 0, 1};
// How much of the viewer's output a failure message looks at.
constexpr size_t kViewerOutputRead = 4096;

// The signal that asked this view to stop, or 0.
volatile sig_atomic_t stop_signal = 0;

void note_stop(int signal_number) { stop_signal = signal_number; }

// SIGINT, SIGTERM and SIGHUP end a view at its next step, through the
// same clean-up as a failure, instead of in the middle of one.
void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = note_stop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal_number, &action, nullptr);
}

// Ends the process by the signal that stopped it.
[[noreturn]] void die_of_stop_signal() {
  int signal_number = stop_signal;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  _exit(128 + signal_number);
}

std::string lower(std::string text) {
  for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
  return text;
}

// The refusal of `what`, `size` long, which the viewer would not read
// whole, with the copy of `file` that it would.
std::string too_long_for_viewer(const std::string& what,
                                const std::string& size,
                                const CopySuggestion& copy) {
  return what + " is " + size + "; viewpict reads files of up to " +
         std::to_string(kViewerLargestFile) + " bytes (its own limit); " +
         copy.what + " shows: " + copy.command;
}

// Whether `colours` are all among the 16 standard colours, which the modes
// of fixed colours show as they are.
bool fixed_colours(const std::vector<RgbColour>& colours) {
  for (const RgbColour& colour : colours) {
    RgbColour fixed = standard_colour(nearest_standard_colour(colour));
    if (fixed.r != colour.r || fixed.g != colour.g || fixed.b != colour.b)
      return false;
  }
  return true;
}

// The viewer beside this pcsim.
std::string viewer_path() {
  std::error_code code;
  std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", code);
  return code ? "" : (self.parent_path() / "viewpict").string();
}

// Reads at most `limit` + 1 bytes of `path`, so that a longer file or an
// endless device is known as such without being read through. A FIFO must
// send its first byte in time (platform/host/storage/whole_file.h).
bool read_picture(const std::string& path, size_t limit, std::string* bytes,
                  off_t* regular_size, std::string* error) {
  int fd = open_for_reading(path, error);
  if (fd < 0) {
    *error = "cannot read " + *error;
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    *error = "cannot read " + path + ": it is a directory";
    return false;
  }
  *regular_size = S_ISREG(info.st_mode) ? info.st_size : -1;
  bytes->clear();
  char buffer[65536];
  while (bytes->size() <= limit) {
    size_t want = std::min(sizeof buffer, limit + 1 - bytes->size());
    ssize_t got = read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = "cannot read " + path + ": " + strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes->append(buffer, size_t(got));
  }
  close(fd);
  return true;
}

// Whether a PNG can be written as `out`: "-" (standard output), or a name
// ending in .png that can be opened for writing. The check leaves nothing
// behind.
bool check_output(const std::string& out, std::string* error) {
  if (out == "-") return true;
  if (out.size() < 4 || lower(out.substr(out.size() - 4)) != ".png") {
    *error = out +
             " is not a .png name; the screen is written as PNG "
             "only, to OUT.png or to - (standard output)";
    return false;
  }
  int fd = open(out.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
  bool made = fd >= 0;
  if (!made && errno == EEXIST)
    fd = open(out.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot write " + out + ": " + strerror(errno);
    return false;
  }
  close(fd);
  if (made) unlink(out.c_str());
  return true;
}

// A copy for one viewer run, and the planes that take its bytes.
struct ViewerCopy {
  std::string file;
  uint8_t map_mask;
};

// The machine a view's viewer runs on: a directory inside the machine
// directory with the settings, the state and the picture's drive.
struct WorkMachine {
  std::string path;

  bool make(const Machine& m, const MachineFiles& files, std::string* error) {
    std::string pattern = files.directory + "/" + kWorkPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
      *error = "cannot make a work directory in " + files.directory + ": " +
               strerror(errno);
      return false;
    }
    path = pattern;
    if (mkdir(picture_directory().c_str(), 0700) != 0) {
      *error = "cannot make " + picture_directory() + ": " + strerror(errno);
      return false;
    }
    return replace_whole_file(path + "/settings",
                              files.stored_settings
                                  ? *files.stored_settings
                                  : format_settings(m.settings),
                              error);
  }
  std::string picture_directory() const { return path + "/picture"; }
  // What the viewer writes on its standard output and error.
  std::string output_file(int fd) const {
    return path + (fd == 1 ? "/viewer.out" : "/viewer.err");
  }

  bool write_state(const Machine& m, std::string* error) const {
    return replace_whole_file(path + "/state", format_state(m), error);
  }
  bool read_state(Machine* m, std::string* error) const {
    StoredBytes stored;
    struct stat info;
    FileRead read = load_state(path + "/state", m, &stored, error, &info);
    if (read == FileRead::kMissing) *error = path + "/state is gone";
    return read == FileRead::kRead;
  }
  void remove() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
    path.clear();
  }
  ~WorkMachine() { remove(); }
};

// Removes the work directories of views that ended without removing them;
// the machine's lock is held, so no view is at work.
void remove_stale_work(const std::string& directory) {
  DIR* listing = opendir(directory.c_str());
  if (!listing) return;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(listing))
    if (strncmp(entry->d_name, kWorkPrefix, sizeof kWorkPrefix - 1) == 0)
      stale.push_back(directory + "/" + entry->d_name);
  closedir(listing);
  std::error_code ignored;
  for (const std::string& path : stale)
    std::filesystem::remove_all(path, ignored);
}

int picture_drive(const Machine& m) {
  for (int drive : kPictureDrives)
    if (m.settings.mount[drive].empty()) return drive;
  return -1;
}

// Runs the viewer on `work` with drive `drive`'s VIEW.PCX, no keyboard
// input and its output kept in the work directory: its exit status, or -1
// when it could not be started. It dies with this process.
int run_viewer(const std::string& viewer, const WorkMachine& work, int drive) {
  std::string machine = "PCSIM_MACHINE=" + work.path;
  std::string mount =
      "PCSIM_RUN_MOUNT=" + drive_name(drive) + work.picture_directory();
  std::string name = drive_name(drive) + "\\VIEW";
  int output = open(work.output_file(1).c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int errors = open(work.output_file(2).c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (output < 0 || errors < 0) {
    if (output >= 0) close(output);
    if (errors >= 0) close(errors);
    return -1;
  }
  fflush(stdout);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(output);
    close(errors);
    return -1;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(output, 1) < 0 ||
        dup2(errors, 2) < 0)
      _exit(127);
    putenv(machine.data());
    putenv(mount.data());
    execl(viewer.c_str(), "viewpict", name.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output);
  close(errors);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
    if (stop_signal) kill(pid, SIGKILL);
  }
  if (!WIFEXITED(status))
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// The first line the viewer wrote on `fd`, for a failure message.
std::string viewer_said(const WorkMachine& work, int fd) {
  std::string text;
  int file = open(work.output_file(fd).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return "";
  text.resize(kViewerOutputRead);
  ssize_t got = read(file, text.data(), text.size());
  close(file);
  text.resize(got > 0 ? size_t(got) : 0);
  size_t start = text.find_first_not_of(" \n");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

int run_view(const Command& c, const Args& given) {
  Args a;
  bool crop = false;
  for (const std::string& arg : given)
    if (arg == "--crop")
      crop = true;
    else
      a.push_back(arg);
  if (a.empty() || a.size() > 2)
    return usage_error(c, "a PCX file, and an OUT.png or nothing, expected");
  const std::string& file = a[0];
  std::string error;
  if (file == "-")
    return failure(c,
                   "a picture cannot come from standard input: the "
                   "viewer opens it by a DOS name, so give a file");
  if (a.size() == 2 && !check_output(a[1], &error)) return failure(c, error);
  const bool png_to_stdout = a.size() == 2 && a[1] == "-";

  std::string bytes;
  off_t regular_size = -1;
  size_t limit = crop ? kPcxLargestRead : kViewerLargestFile;
  // Read further than the viewer would, so that a refusal can name a copy
  // that fits from the whole picture.
  if (!read_picture(file, kPcxLargestRead, &bytes, &regular_size, &error))
    return failure(c, error);
  if (bytes.empty()) return failure(c, file + " is empty");
  PcxHeader header;
  if (!parse_pcx_header(bytes, &header, &error))
    return failure(c, file + ": " + error);
  std::string size_text =
      regular_size >= 0 ? std::to_string(regular_size) + " bytes"
                        : "longer than " + std::to_string(limit) + " bytes";
  std::string picture = file + ": a " + std::to_string(header.xmax + 1) +
                        " x " + std::to_string(header.ymax + 1) + " picture";
  uint8_t mode = 0;
  PictureFit fit = choose_picture_mode(header, &mode);
  const PcxHeader file_header = header;  // a --crop copy changes `header`
  auto copy = [&]() {
    return copy_suggestion(file, bytes, file_header, kViewerLargestFile);
  };
  if (fit == PictureFit::kNoPacking && header.bits_per_pixel == 8 &&
      header.planes == 3) {
    CopySuggestion shows = copy();
    return failure(c, file +
                          " is in 24-bit colour, which no video mode "
                          "shows; " +
                          shows.what + " shows: " + shows.command);
  }
  if (fit == PictureFit::kNoPacking) {
    CopySuggestion shows = copy();
    std::string refusal = file + " has " + packing_name(header) +
                          ", and no video mode is packed so";
    return failure(
        c, shows.what.empty()
               ? refusal + ", nor does netpbm read it to a copy"
               : refusal + "; " + shows.what + " shows: " + shows.command);
  }
  const VideoLayout& layout = *video_layout(mode);
  std::string mode_screen = "mode " + std::to_string(mode) + ", " +
                            std::to_string(layout.width) + " x " +
                            std::to_string(layout.height);
  if (fit == PictureFit::kTooLarge && !crop) {
    CopySuggestion shows = copy();
    return failure(c, picture + " at " + packing_name(header) +
                          " is larger than every mode that shows it (the "
                          "largest is " +
                          mode_screen +
                          "); --crop shows its top-left part there, and " +
                          shows.what + " shows it: " + shows.command);
  }
  if (fit == PictureFit::kTooLarge &&
      (header.xmin >= layout.width || header.ymin >= layout.height))
    return failure(c, picture + " starts at " + std::to_string(header.xmin) +
                          "," + std::to_string(header.ymin) + ", outside " +
                          mode_screen + ", so --crop keeps nothing of it");
  if (bytes.size() > limit)
    return failure(c, crop ? file + " is " + size_text +
                                 "; --crop reads files of up to " +
                                 std::to_string(limit) + " bytes"
                           : too_long_for_viewer(file, size_text, copy()));

  if (!pcx_planes_apart(header, &error)) return failure(c, file + ": " + error);
  // Decoded once: the part shown and each plane's copy are cut from the
  // rows and coded once each.
  PcxImage image = decode_pcx(bytes, header);
  bool cropped = fit == PictureFit::kTooLarge;
  std::string crop_note;
  if (cropped) {
    image = cropped_pcx(image, layout.width, layout.height);
    header = image.header;
    crop_note = "pcsim view: note: " + picture + " is larger than " +
                mode_screen + "; shown is its top-left " +
                std::to_string(header.xmax + 1) + " x " +
                std::to_string(header.ymax + 1) + "\n";
  }
  std::vector<ViewerCopy> copies;
  if (header.planes > 1) {
    for (int p = 0; p < header.planes; ++p)
      copies.push_back({encode_pcx(pcx_plane(image, p)), uint8_t(1 << p)});
  } else {
    copies.push_back({cropped ? encode_pcx(image) : bytes, 0});
  }
  for (const ViewerCopy& copy : copies)
    if (copy.file.size() > kViewerLargestFile)
      return failure(
          c, too_long_for_viewer("the copy of " + file + " for viewpict",
                                 std::to_string(copy.file.size()) + " bytes",
                                 copy_suggestion(file, bytes, file_header,
                                                 kViewerLargestFile)));
  // A file without a palette was drawn for the mode's defaults, which the
  // mode set brings: then no colours are loaded.
  std::vector<RgbColour> colours;
  std::string no_palette;
  pcx_palette(bytes, header, &colours, &no_palette);
  std::string viewer = viewer_path();
  if (viewer.empty() || access(viewer.c_str(), X_OK) != 0)
    return failure(c, "cannot find viewpict beside pcsim");

  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  int drive = picture_drive(m);
  if (drive < 0)
    return failure(c,
                   "drives A: to I: are all mounted, and viewpict names "
                   "no other drive; unmount one for the picture");
  catch_stop_signals();
  remove_stale_work(session_host().directory);
  WorkMachine work;
  // The user's keys, those the key inbox still holds at their head among
  // them, wait outside the viewer's run and come back after it.
  const KeyBuffer keys = m.keyboard;
  const uint8_t handed_keys = m.handed_keys;
  bool done = work.make(m, session_host(), &error);
  bios_set_video_mode(mode);
  const uint8_t map_mask = m.adapter.map_mask;
  for (size_t i = 0; done && i < copies.size() && !stop_signal; ++i) {
    if (i > 0) done = work.read_state(&m, &error);
    if (!done) break;
    if (copies[i].map_mask) m.adapter.map_mask = copies[i].map_mask;
    m.keyboard = KeyBuffer();
    done = work.write_state(m, &error) &&
           replace_whole_file(work.picture_directory() + "/" + kViewName,
                              copies[i].file, &error);
    if (!done || stop_signal) break;
    int status = run_viewer(viewer, work, drive);
    if (stop_signal) break;
    if (status < 0) {
      done = false;
      error = "cannot run " + viewer;
    } else if (status != 0) {
      std::string said = viewer_said(work, 2);
      if (said.empty()) said = viewer_said(work, 1);
      done = false;
      error = "viewpict failed on " + file + " (exit code " +
              std::to_string(status) + (said.empty() ? "" : ": " + said) + ")";
    }
  }
  done = done && !stop_signal && work.read_state(&m, &error);
  work.remove();
  if (stop_signal) die_of_stop_signal();
  if (!done) return failure(c, error);
  m.adapter.map_mask = map_mask;
  m.keyboard = keys;
  m.handed_keys = handed_keys;
  palette_load(&m.palette, m.video.mode, colours.data(), int(colours.size()));
  // OUT is written whole beside its place before the machine is saved, and
  // put there after: a view that fails on either leaves both as they were.
  std::optional<HostFile> out;
  if (a.size() == 2) {
    out.emplace();
    done = write_screenshot(a[1], &*out, &error);
  }
  if (stop_signal) {
    out.reset();
    die_of_stop_signal();
  }
  if (!done) return failure(c, error);
  if (save_machine(c, true) != kSuccess) return kFailure;
  // Saved, the view is done: a stop now waits until OUT is in place.
  bool placed = !out || out->close(&error);
  if (stop_signal) die_of_stop_signal();
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    signal(signal_number, SIG_DFL);
  if (!placed) return failure(c, error);

  fputs(crop_note.c_str(), stderr);
  if (layout.palette == PaletteKind::kTandy && !fixed_colours(colours))
    fprintf(stderr,
            "pcsim view: note: mode %u has 16 fixed colours, so %s is shown "
            "in the nearest of them\n",
            mode, file.c_str());
  if (!image.complete) {
    size_t whole = image.rows.size();
    if (whole > 0 && image.rows.back().size() <
                         size_t(header.planes) * size_t(header.bytes_per_line))
      --whole;
    fprintf(stderr,
            "pcsim view: note: %s ends early, with %zu of its %zu rows whole; "
            "shown as the viewer shows it\n",
            file.c_str(), whole, pcx_rows_named(header));
  }
  fprintf(png_to_stdout ? stderr : stdout, "mode %u\n", mode);
  return out ? kSuccess : show_screen_here(c);
}

}  // namespace pcsim
