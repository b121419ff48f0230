// A program of the build run on a pseudo-terminal of a fixed size, as a
// shell runs it: in the terminal's foreground, or as a background job (a
// process group of its own that is not the foreground). The terminal has
// tostop set, so that a background job that writes to it is stopped, as on
// the terminals of users who set it. A small shell
// process between the test and the program reports a stop on the terminal
// (SIGTTOU, SIGTTIN) and ends the program at the time limit, so that no
// test hangs.
#ifndef TESTS_SUPPORT_PTY_PROCESS_H_
#define TESTS_SUPPORT_PTY_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

struct PtyResult {
  int exit_code = -1;   // the exit status, or 128 + signal
  int stop_signal = 0;  // the signal that stopped the program, if one did
  bool timed_out = false;
  std::string output;  // everything written to the terminal
};

class PtyProcess {
 public:
  // Starts `args` (as exec_program takes them) on a new terminal of `rows`
  // × `columns`, its standard input, output and error; ended after
  // `limit_seconds` at the latest.
  PtyProcess(const std::vector<std::string>& args,
             const std::vector<std::string>& env, const std::string& cwd,
             int rows, int columns, bool background, int limit_seconds);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // The terminal's master side, e.g. for its settings.
  int master() const { return master_; }
  // Whether the program still runs.
  bool running();
  // Reads the terminal until the program has ended and reports how.
  PtyResult finish();

 private:
  bool reaped_ = false;  // the shell has ended, with `status_`
  int status_ = 0;
  int master_ = -1;
  pid_t shell_ = -1;
  int limit_seconds_;
  bool finished_ = false;
};

#endif  // TESTS_SUPPORT_PTY_PROCESS_H_
