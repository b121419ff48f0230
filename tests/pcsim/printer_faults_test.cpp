// Printers that fail, through the real programs: nothing hangs (a route
// that takes no byte answers time-out within the printer time-out, a print
// command never holds the machine or outlives its watcher), nothing is
// lost or mixed (prints from several machines to one target go in whole),
// and every failure says so, the same way every time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

constexpr int kTimeoutS = 1;
// Time enough for the time-out and a loaded machine; a run that takes
// longer hangs.
constexpr int kLimitMs = (kTimeoutS + 5) * 1000;

using Clock = std::chrono::steady_clock;

// What grafdump showed on the screen, blanks and line ends taken out.
std::string shown(const RunResult& r) {
  std::string text;
  for (char c : r.out)
    if (c != ' ' && c != '\n') text += c;
  return text;
}

std::string last_line(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  size_t at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

// A machine in mode 18 with the short printer time-out.
void set_up(const TestMachine& m) {
  m.pcsim({"mode", "18"});
  m.pcsim({"set", "printer-timeout", std::to_string(kTimeoutS)});
}

// Starts a program as a job of its own (its own process group), with no
// input and its output thrown away.
pid_t start(const TestMachine& m, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    exec_program(args, {"PCSIM_MACHINE=" + m.machine_dir.path},
                 m.work_dir.path);
  }
  return pid;
}

// --- Hangs -----------------------------------------------------------------

// A route that takes no byte answers time-out; grafdump reports 4004 and
// ends, and the machine is free for pcsim all the while within the time-out.
TEST(PrinterHangs, ARouteThatTakesNoByteTimesOut) {
  struct Case {
    const char* name;
    std::vector<std::string> run;  // the program, on printer 1
  };
  const std::vector<std::string> grafdump = {"grafdump", "WINDOW=0,0,0,0"};
  const std::vector<std::string> lpt_send = {"pcsim", "lpt-send", "1",
                                             "\\e*r1A"};
  const Case cases[] = {
      {"fifo nobody opens", grafdump},
      {"fifo nobody reads", grafdump},
      {"fifo nobody reads", lpt_send},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + c.run[0]);
    TestMachine m;
    set_up(m);
    const std::string fifo = m.work_dir.path + "/fifo";
    int reader = -1;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    m.pcsim({"lpt", "1", fifo});
    if (std::string(c.name) == "fifo nobody reads")
      reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const auto started = Clock::now();
    RunResult r;
    std::thread program([&] { r = m.run(c.run, "", kLimitMs); });
    // The way out works while the program waits for the printer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RunResult way_out = m.run({"pcsim", "lpt", "2", ""}, "", kLimitMs);
    program.join();
    if (reader >= 0) close(reader);
    EXPECT_FALSE(r.timed_out) << "the run hung";
    EXPECT_FALSE(way_out.timed_out) << "pcsim waited for good";
    EXPECT_EQ(way_out.exit_code, 0) << way_out.err;
    EXPECT_GE(Clock::now() - started, std::chrono::seconds(kTimeoutS));
    EXPECT_EQ(r.exit_code, 1);
    if (c.run[0] == "grafdump") {
      EXPECT_EQ(shown(r), "4004");
    }
    EXPECT_NE(r.err.find("LPT1: time-out"), std::string::npos) << r.err;
  }
}

// The print command's process group: its shell wrote its id to `file`.
pid_t group_in(const std::string& file) {
  const std::string text = read_file(file);
  return text.empty() ? -1 : pid_t(std::stoi(text));
}

// The printer's sender, whose id its lock holds.
pid_t job_sender(const TestMachine& m) {
  const std::string text = read_file(m.machine_dir.path + "/lpt1.job.lock");
  return text.empty() ? -1 : std::stoi(text);
}

std::string status_line(const TestMachine& m, const std::string& start) {
  const std::string out = m.pcsim({"status"}).out;
  size_t at = out.find("\n" + start);
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// A sender killed while its command runs leaves the command its whole job:
// it ends of itself, with the job whole, and status says that whether it
// printed is not known.
TEST(PrinterHangs, AKilledSenderLeavesItsCommandTheWholeJob) {
  TestMachine m;
  set_up(m);
  m.pcsim({"set", "print-job-idle", "1"});
  const std::string group_file = m.work_dir.path + "/group";
  m.pcsim({"lpt", "1", m.work_dir.path + "/file.prn"});
  ASSERT_EQ(m.run({"grafdump"}, "", kLimitMs).exit_code, 0);
  const std::string print = read_file(m.work_dir.path + "/file.prn");
  m.pcsim({"lpt", "1", "|echo $$ > group; sleep 1; cat > printed; sleep 1"});
  RunResult r = m.run({"grafdump"}, "", kLimitMs);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(
      wait_until(kLimitMs, [&] { return !read_file(group_file).empty(); }));
  const pid_t group = group_in(group_file);
  EXPECT_TRUE(group_alive(group));
  kill(job_sender(m), SIGKILL);
  EXPECT_TRUE(wait_until(kLimitMs, [&] { return !group_alive(group); }));
  EXPECT_EQ(read_file(m.work_dir.path + "/printed"), print);
  EXPECT_TRUE(wait_until(kLimitMs, [&] {
    return status_line(m, "printer 1 job 1")
               .find("the job's sender was killed while command") !=
           std::string::npos;
  })) << m.pcsim({"status"}).out;
}

// A command that takes no byte of its job is stopped at the printer
// time-out, one that ignores SIGTERM a second later, and lpt-end says so.
TEST(PrinterHangs, ACommandThatIgnoresSigtermIsGoneSoonAfterItsTimeOut) {
  TestMachine m;
  set_up(m);
  m.pcsim({"set", "print-job-idle", "3600"});
  m.pcsim({"lpt", "1", "|trap '' TERM; echo $$ > group; sleep 30; cat"});
  m.pcsim({"lpt-send", "1", "abc"});
  const auto started = Clock::now();
  RunResult r = m.run({"pcsim", "lpt-end", "1"}, "", kLimitMs);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(last_line(r.err),
            "pcsim lpt-end: LPT1: print job 1 failed: time-out: command 'trap "
            "'' TERM; echo $$ > group; sleep 30; cat' took no byte for 1 s (0 "
            "of 3 bytes taken)");
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(kTimeoutS + 3));
  EXPECT_FALSE(group_alive(group_in(m.work_dir.path + "/group")));
}

// --- Mixed prints ------------------------------------------------------------

// Several machines print at once to one file or one FIFO; each print goes
// in whole, in some order.
TEST(PrinterMixedPrints, PrintsToOneTargetGoInWhole) {
  constexpr int kMachines = 4;
  const char* const kinds[] = {"file", "fifo"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    TempDir shared;
    const std::string target = shared.path + "/printer";
    std::vector<std::unique_ptr<TestMachine>> machines;
    std::vector<std::string> prints;
    const GraphicsMode& mode = graphics_mode(18);
    for (int i = 0; i < kMachines; ++i) {
      machines.push_back(std::make_unique<TestMachine>());
      const TestMachine& m = *machines.back();
      set_up(m);
      // Stripes of a width of each machine's own: prints that differ.
      std::vector<uint8_t> values(size_t(mode.width) * mode.height);
      for (size_t p = 0; p < values.size(); ++p)
        values[p] = uint8_t((p % mode.width) / (i + 1) % 2);
      m.draw(values, mode.width, mode.height);
      m.pcsim({"lpt", "1", m.work_dir.path + "/alone.prn"});
      ASSERT_EQ(m.run({"grafdump", "WINDOW=0,0,0,0"}).exit_code, 0);
      prints.push_back(read_file(m.work_dir.path + "/alone.prn"));
      ASSERT_GT(prints.back().size(), 16000u);
    }
    // The FIFO's reader: the test, holding both ends so it never ends.
    int fifo = -1;
    std::string received;
    std::atomic<bool> printing{true};
    std::thread reader;
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
      fifo = open(target.c_str(), O_RDWR | O_NONBLOCK);
      reader = std::thread([&] {
        char buffer[65536];
        for (;;) {
          pollfd p = {fifo, POLLIN, 0};
          if (poll(&p, 1, 100) <= 0) {
            if (!printing) break;
            continue;
          }
          ssize_t got = read(fifo, buffer, sizeof buffer);
          if (got > 0) received.append(buffer, size_t(got));
        }
      });
    }
    for (const auto& m : machines) m->pcsim({"lpt", "1", target});
    std::vector<pid_t> runs;
    for (const auto& m : machines)
      runs.push_back(start(*m, {"grafdump", "WINDOW=0,0,0,0"}));
    for (pid_t run : runs) EXPECT_EQ(wait_program(run), 0);
    if (fifo >= 0) {
      printing = false;
      reader.join();
      close(fifo);
    } else {
      received = read_file(target);
    }
    // Take the prints off the front, each where it fits.
    std::vector<bool> used(kMachines, false);
    size_t at = 0;
    for (int n = 0; n < kMachines; ++n) {
      int found = -1;
      for (int i = 0; i < kMachines && found < 0; ++i)
        if (!used[i] && received.compare(at, prints[i].size(), prints[i]) == 0)
          found = i;
      ASSERT_GE(found, 0) << "a print mixed into another at byte " << at;
      used[found] = true;
      at += prints[found].size();
    }
    EXPECT_EQ(at, received.size());
  }
}

// --- Failures that say so ----------------------------------------------------

// A route that cannot take a print fails on its first byte, so that even a
// one-row print reports 4004, and the same route fails the same way every
// time.
TEST(PrinterFailures, ARouteThatCannotWorkFailsAtOnceAndAlwaysTheSame) {
  struct Case {
    const char* route;
    const char* message;  // why, in grafdump's last line: the note on 4004
  };
  const Case cases[] = {
      {"|nosuchcommand -o raw",
       "LPT1: command 'nosuchcommand -o raw' cannot run: nosuchcommand: not "
       "found"},
      {"/dev/full", "LPT1: cannot write to /dev/full: No space left on device"},
  };
  const char* const windows[] = {"WINDOW=0,0,7,0", "WINDOW=0,0,0,0"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    TestMachine m;
    set_up(m);
    m.pcsim({"lpt", "1", c.route});
    for (const char* window : windows) {
      for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(std::string(window) + " run " + std::to_string(run));
        RunResult r = m.run({"grafdump", window}, "", kLimitMs);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(shown(r), "4004");
        EXPECT_EQ(
            last_line(r.err),
            std::string(
                "grafdump: error 4004: the printer did not take the print: ") +
                c.message)
            << r.err;
      }
    }
  }
}

// A command that fails with its job fails the same way every time, and
// lpt-end says how.
TEST(PrinterFailures, ACommandThatFailsItsJobAlwaysFailsTheSame) {
  struct Case {
    const char* route;
    const char* message;
  };
  const Case cases[] = {
      {"|true", "command 'true' ended after taking 0 of 5 bytes"},
      {"|exit 3", "command 'exit 3' failed (status 3)"},
      {"|echo no such queue >&2; exit 1",
       "command 'echo no such queue >&2; exit 1' failed (status 1): no such "
       "queue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    TestMachine m;
    set_up(m);
    m.pcsim({"set", "print-job-idle", "3600"});
    m.pcsim({"lpt", "1", c.route});
    for (int run = 1; run <= 5; ++run) {
      EXPECT_EQ(m.run({"pcsim", "lpt-send", "1", "\\e*r1A"}).exit_code, 0);
      RunResult end = m.run({"pcsim", "lpt-end", "1"}, "", kLimitMs);
      EXPECT_EQ(end.exit_code, 1);
      EXPECT_EQ(end.err, "pcsim lpt-end: LPT1: print job " +
                             std::to_string(run) + " failed: " + c.message +
                             "\n");
    }
  }
}

// pcsim lpt refuses a route that can never work and keeps the one set.
TEST(PrinterFailures, ARouteThatCanNeverWorkIsRefusedWhenSet) {
  TestMachine m;
  const std::string kept = m.work_dir.path + "/kept.prn";
  m.pcsim({"lpt", "1", kept});
  write_file(kept, "");
  const std::string routes[] = {m.work_dir.path,
                                m.work_dir.path + "/missing/x.prn",
                                kept + "/x.prn", "|"};
  for (const std::string& route : routes) {
    SCOPED_TRACE(route);
    RunResult r = m.run({"pcsim", "lpt", "1", route});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(m.pcsim({"lpt", "1"}).out, kept + "\n");
  }
  // A device that is not there yet may come when plugged in.
  m.pcsim({"lpt", "1", "/dev/no-such-bus/lp0"});
}

}  // namespace
