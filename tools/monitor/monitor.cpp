// The window monitor's start: options, then the typist before anything
// else (it forks), then the window.
#include "tools/monitor/monitor.h"

#include <stdio.h>

#include <string>
#include <string_view>

#include "platform/host/storage/machine_directory.h"
#include "platform/host/storage/parse_integer.h"
#include "tools/monitor/key_typist.h"
#include "tools/monitor/monitor_window.h"

namespace {

// The option check and both message texts take the limit from here, so they change together.
constexpr int kMaxScale = 16;
// Must stay defined above kUsage, which copies it while the file's globals are initialized in
// order.
const std::string kScales = "1 to " + std::to_string(kMaxScale);
const std::string kUsage =
    "usage: pcsim monitor [--square] [--scale N] [--smooth]\n"
    "Shows the machine's screen in a window, live, and types the keys typed\n"
    "there into it; Ctrl-Q or closing the window ends it.\n"
    "  --square   square pixels (the screen's own size), not the 4:3 picture\n"
    "  --scale N  the picture N times its size (" +
    kScales +
    "), not fitted\n"
    "  --smooth   blend neighbouring pixels when scaling\n";

// Returns the exit status 2 for its caller to pass on; a failed start gives 1 instead.
int usage_error(const std::string& why) {
  fprintf(stderr, "pcsim monitor: %s (pcsim monitor --help)\n", why.c_str());
  return 2;
}

}  // namespace

int monitor_main(int argc, char** argv) {
  MonitorOptions options;
  // Arguments take effect from left to right, so a bad one before --help ends the run with the
  // error.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      fputs(kUsage.c_str(), stdout);
      return 0;
    } else if (arg == "--square") {
      options.square = true;
    } else if (arg == "--smooth") {
      options.smooth = true;
    } else if (arg == "--scale") {
      // With --scale last, i reaches argc and the || stops before argv[i] is parsed.
      if (++i == argc ||
          !parse_integer(argv[i], 2, 1, kMaxScale, &options.scale))
        return usage_error("--scale takes a whole number from " + kScales);
    } else {
      return usage_error("unknown option " + std::string(arg));
    }
  }
  // Each step needs the one before it, and the first failure leaves its reason in error with no
  // typist left to stop.
  std::string directory, error;
  // A machine not used yet is watched from its start.
  if (!machine_directory_path(&directory, &error) ||
      !make_machine_directory(directory, &error) ||
      !start_key_typist(directory, &error)) {
    fprintf(stderr, "pcsim monitor: %s\n", error.c_str());
    return 1;
  }
  // The status is kept while the typist gets its last second to deliver keys.
  int status = run_monitor_window(directory, options);
  stop_key_typist();
  return status;
}
