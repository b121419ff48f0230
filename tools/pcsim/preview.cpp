// `pcsim preview SOURCE OUT.png`: renders what a PCL printer would put on
// paper from a file of printer bytes, or from what a printer of the
// machine has captured, one PNG file per page.
#include "tools/pcsim/preview.h"

#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tools/pcsim/pcl_raster.h"
#include "platform/host/machine.h"
#include "platform/host/machine_directory.h"
#include "platform/host/machine_lock.h"
#include "platform/host/machine_storage.h"
#include "tools/pcsim/png_file.h"
#include "platform/host/whole_file.h"

namespace {

// Turns a stream of printer bytes into numbered PNG files, one per page. The source argument is
// either a path or a printer name; a name is resolved through the machine's settings to its
// capture file, which takes the machine lock. The bytes are read whole and the lock is released
// before rendering starts. The renderer then hands over each page through a callback that names
// it, writes it and prints its name. Problems are told on standard error and end in a nonzero exit
// code.
const char kUsage[] =
    "usage: pcsim preview SOURCE OUT.png\n"
    "Renders the raster graphics that SOURCE sends to a PCL printer, one\n"
    "PNG file per page: OUT.png, then OUT-2.png, OUT-3.png ... One pixel\n"
    "per dot at the raster resolution, black dots on white paper.\n"
    "SOURCE is a file of printer bytes, or lpt1, lpt2 or lpt3 for what that\n"
    "printer of the machine has captured in its route file.\n";

void complain(const std::string& message) {
  fprintf(stderr, "pcsim preview: %s\n", message.c_str());
}

// 0..2 when `source` names a printer (lpt1..lpt3, any case), else -1.
int printer_named(const std::string& source) {
  // Any other text counts as a path, so a host file that is itself called lpt1 can be given as
  // ./lpt1.
  if (source.size() != 4) return -1;
  std::string prefix;
  // Setting bit 0x20 turns capital letters into small ones: "LPT2" gives the prefix "lpt" and the
  // result 1.
  for (int i = 0; i < 3; ++i)
    prefix += static_cast<char>(source[i] | 0x20);
  if (prefix != "lpt" || source[3] < '1' || source[3] > '3') return -1;
  return source[3] - '1';
}

// The file holding printer `printer`'s capture, or false with a message
// when its route captures nothing. Leaves the machine locked, so that no
// run adds to the capture while it is read.
bool capture_file(int printer, std::string* path, std::string* error) {
  // The lock outlives this local machine: preview_command releases it after reading the file.
  Machine m;
  if (!machine_directory_path(&m.directory, error)) return false;
  if (!machine_lock(m.directory, error)) return false;
  bool first_use = false;
  if (!machine_load(&m, false, &first_use, error)) return false;
  std::string route = printer_route(m, printer);
  std::string name = "lpt" + std::to_string(printer + 1);
  if (!route.empty() && route[0] == '|') {
    *error = name + " is routed to the command \"" + route.substr(1) +
             "\", so nothing of it is captured";
    return false;
  }
  struct stat info;
  // A route that does not exist yet passes here; preview_command then reports that nothing has
  // been captured.
  bool exists = stat(route.c_str(), &info) == 0;
  if (route.compare(0, 5, "/dev/") == 0 || (exists && !S_ISREG(info.st_mode))) {
    *error = name + " is routed to the device " + route +
             ", so nothing of it is captured";
    return false;
  }
  *path = route;
  return true;
}

// OUT.png for page 1, OUT-N.png for page N.
std::string page_file_name(const std::string& out, int page) {
  if (page == 1) return out;
  std::string suffix = "-" + std::to_string(page);
  // Only a final .png or .PNG counts as an extension: page 2 of "scan.png" is "scan-2.png", but of
  // "scan.Png" it is "scan.Png-2". Names under four characters have no room for one.
  size_t dot = out.size() >= 4 ? out.size() - 4 : std::string::npos;
  if (dot != std::string::npos && out[dot] == '.' &&
      (out.compare(dot, 4, ".png") == 0 || out.compare(dot, 4, ".PNG") == 0))
    return out.substr(0, dot) + suffix + out.substr(dot);
  return out + suffix;
}

}  // namespace

int preview_command(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 2) {
    complain("usage: pcsim preview SOURCE OUT.png (--help for more)");
    return 2;
  }
  const std::string& source = args[0];
  const std::string& out = args[1];

  std::string path = source;
  std::string error;
  int printer = printer_named(source);
  if (printer >= 0) {
    if (!capture_file(printer, &path, &error)) {
      complain(error);
      return 1;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
      complain(source + " has captured nothing yet (" + path +
               " does not exist)");
      return 1;
    }
  }
  std::string bytes;
  bool read = read_whole_file(path, &bytes, &error, FileKinds::kAny) ==
              FileRead::kRead;
  // Released even when the read failed, and only for a printer, because a plain file takes no
  // lock.
  if (printer >= 0) machine_unlock();
  if (!read) {
    complain("cannot read " + path);
    return 1;
  }

  int written = 0;
  PclResult result = render_pcl(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
      [&](const PclPage& page) {
        // `written` grows only after a successful write, so it is both the count of finished pages
        // and the base of the next page number.
        std::string name = page_file_name(out, written + 1);
        if (!write_png_bilevel(name, page.width, page.height, page.rows,
                               &error)) {
          complain(error);
          return false;
        }
        ++written;
        printf("%s\n", name.c_str());
        return true;
      });
  // Page names sit in the stdout buffer; flushing puts them ahead of any message below when both
  // streams go to the same place.
  fflush(stdout);
  if (!result.error.empty()) {
    complain(source + ": " + result.error);
    return 1;
  }
  // No message here, as the callback has already complained before returning false.
  if (result.stopped) return 1;
  if (written == 0) {
    complain(source + " holds no page: no raster rows and no form feed");
    return 1;
  }
  return 0;
}
