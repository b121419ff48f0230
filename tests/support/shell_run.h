// Shell scripts run the way a user's shell would on a test's machine, for
// the tests that drive the real binaries together with foreign tools
// (Ghostscript, poppler, ImageMagick): the one copy of that set-up.
#ifndef TESTS_SUPPORT_SHELL_RUN_H_
#define TESTS_SUPPORT_SHELL_RUN_H_

#include <stdlib.h>

#include <string>

#include "tests/support/run_program.h"

// Whether `tool` is a command on the PATH.
inline bool have_tool(const char* tool) {
  return run_program({"/bin/sh", "-c", std::string("command -v ") + tool})
             .exit_code == 0;
}

// Runs a bash script (with pipefail) on machine `m`, in its work
// directory, with the build's programs first on the PATH.
inline RunResult run_shell(const TestMachine& m, const std::string& script,
                           const std::string& input = "") {
  return run_program({"/bin/bash", "-o", "pipefail", "-c", script}, input,
                     {"PCSIM_MACHINE=" + m.machine_dir.path,
                      "PATH=" + std::string(BIN_DIR) + ":" + getenv("PATH")},
                     m.work_dir.path);
}

#endif  // TESTS_SUPPORT_SHELL_RUN_H_
