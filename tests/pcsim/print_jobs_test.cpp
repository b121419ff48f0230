// Print jobs through a |command route, with the real programs: the
// command gets each job whole in one run of it, however many runs sent it,
// when the job is ended or idle; a killed program or pcsim loses nothing
// and sends nothing twice; machines' jobs never mix.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

// Time enough for a loaded machine to end a 1-second idle job.
constexpr int kLimitMs = 15000;

// A command that logs each of its runs and keeps what it got.
std::string logging_command(const TestMachine& m) {
  return "|echo run >> " + m.work_dir.path + "/runs.log; cat >> " +
         m.work_dir.path + "/jobs.data";
}

std::string runs(const TestMachine& m) {
  return read_file(m.work_dir.path + "/runs.log");
}
std::string jobs(const TestMachine& m) {
  return read_file(m.work_dir.path + "/jobs.data");
}

// The README's print: raster start, the picture, raster end and a form feed.
void three_step_print(const TestMachine& m) {
  m.pcsim({"lpt-send", "1", "\\e*r1A"});
  RunResult r = m.run({"grafdump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  m.pcsim({"lpt-send", "1", "\\e*rB\\f"});
}

void set_up(const TestMachine& m, const std::string& idle) {
  m.pcsim({"mode", "6"});
  m.pcsim({"set", "print-job-idle", idle});
  m.pcsim({"set", "printer-timeout", "5"});
}

// The three steps reach the command as one job, byte for byte what a file
// route captures, ended at once by lpt-end or reset, or after the idle
// time; until then the job shows as open.
TEST(PrintJobs, TheThreeStepPrintIsOneJobAsAFileCapturesIt) {
  const char* const endings[] = {"lpt-end", "reset", "idle"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    TestMachine m;
    set_up(m, ending == std::string("idle") ? "1" : "3600");
    const std::string file = m.work_dir.path + "/file.prn";
    m.pcsim({"lpt", "1", file});
    three_step_print(m);
    const std::string captured = read_file(file);
    ASSERT_GT(captured.size(), 8000u);

    m.pcsim({"lpt", "1", logging_command(m)});
    three_step_print(m);
    EXPECT_NE(m.pcsim({"lpt", "1"}).out.find("a print job is open: "),
              std::string::npos);
    EXPECT_NE(m.pcsim({"status"})
                  .out.find("printer 1 job: open, " +
                            std::to_string(captured.size()) + " bytes"),
              std::string::npos);
    if (ending == std::string("lpt-end")) {
      // Nothing goes out before the end, however long that takes.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      EXPECT_EQ(jobs(m).size(), captured.size())
          << "the command has the bytes as they come";
      EXPECT_EQ(runs(m), "run\n");
      m.pcsim({"lpt-end", "1"});
    }
    if (ending == std::string("reset")) m.pcsim({"reset"});
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return m.pcsim({"lpt", "1"}).out.find("open") == std::string::npos;
    }));
    EXPECT_TRUE(wait_until(kLimitMs, [&] { return jobs(m) == captured; }));
    EXPECT_EQ(runs(m), "run\n");
    // The next print is a job of its own.
    m.pcsim({"lpt-send", "1", "next"});
    m.pcsim({"lpt-end", "1"});
    EXPECT_TRUE(wait_until(kLimitMs, [&] { return runs(m) == "run\nrun\n"; }));
    EXPECT_TRUE(
        wait_until(kLimitMs, [&] { return jobs(m) == captured + "next"; }));
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return m.pcsim({"lpt", "1"}).out.find("open") == std::string::npos;
    }));
  }
}

// A run killed while it prints (here while the command is slow to take the
// job's first byte) leaves what it sent in the open job; the rest of the
// job follows, and the command gets it all once.
TEST(PrintJobs, AKilledRunLeavesAJobThatGoesOutWholeOnce) {
  struct Case {
    std::vector<std::string> run;
    std::string sent_before_kill;
  };
  const Case cases[] = {
      {{"grafdump"}, "\x1b"},
      {{"pcsim", "lpt-send", "1", "abc"}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run[0]);
    TestMachine m;
    set_up(m, "3600");
    m.pcsim({"lpt", "1", "|sleep 1; echo run >> runs.log; cat >> jobs.data"});
    pid_t run = m.start(c.run);
    ASSERT_TRUE(wait_until(kLimitMs, [&] {
      return read_file(m.machine_dir.path + "/lpt1.job") == c.sent_before_kill;
    }));
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    m.pcsim({"lpt-send", "1", "-the rest"});
    m.pcsim({"lpt-end", "1"});
    const std::string expected = c.sent_before_kill + "-the rest";
    EXPECT_TRUE(wait_until(kLimitMs, [&] { return jobs(m) == expected; }))
        << jobs(m);
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return m.pcsim({"lpt", "1"}).out.find("open") == std::string::npos;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(runs(m), "run\n");
    EXPECT_EQ(jobs(m), expected);
  }
}

// A job whose daemon was killed (its command with it) is still on disk;
// the next run's bytes join it and it goes out whole to a command of its
// own, and a job that goes out clears the failure from status.
TEST(PrintJobs, AJobOutlivesItsKilledDaemon) {
  TestMachine m;
  set_up(m, "3600");
  // The first command takes a byte and hangs; the next takes the job.
  m.pcsim({"lpt", "1",
           "|if test -e first; then cat >> jobs.data; else touch first; "
           "head -c 1 >/dev/null; sleep 30; fi"});
  m.pcsim({"lpt-send", "1", "abc"});
  const pid_t daemon =
      std::stoi(read_file(m.machine_dir.path + "/lpt1.job.lock"));
  kill(daemon, SIGKILL);
  EXPECT_TRUE(wait_until(kLimitMs, [&] {
    return m.pcsim({"status"})
               .out.find(
                   "printer 1 last job: the print command's watcher died") !=
           std::string::npos;
  }));
  m.pcsim({"lpt-send", "1", "def"});
  m.pcsim({"lpt-end", "1"});
  EXPECT_TRUE(wait_until(kLimitMs, [&] { return jobs(m) == "abcdef"; }))
      << jobs(m);
  EXPECT_TRUE(wait_until(kLimitMs, [&] {
    return m.pcsim({"status"}).out.find("last job") == std::string::npos;
  }));
}

// Eight machines print jobs at once into one command; each job is one
// machine's, whole.
TEST(PrintJobs, JobsOfManyMachinesNeverMix) {
  constexpr int kMachines = 8;
  TempDir shared;
  const std::string command = "|cat > $(mktemp " + shared.path + "/job.XXXXXX)";
  std::vector<std::unique_ptr<TestMachine>> machines;
  std::vector<std::string> expected;
  for (int i = 0; i < kMachines; ++i) {
    machines.push_back(std::make_unique<TestMachine>());
    const TestMachine& m = *machines.back();
    set_up(m, "1");
    const GraphicsMode& mode = graphics_mode(6);
    std::vector<uint8_t> values(size_t(mode.width) * mode.height);
    for (size_t p = 0; p < values.size(); ++p)
      values[p] = uint8_t((p % mode.width) / (i + 1) % 2);
    m.draw(values, mode.width, mode.height);
    m.pcsim({"lpt", "1", m.work_dir.path + "/alone.prn"});
    three_step_print(m);
    expected.push_back(read_file(m.work_dir.path + "/alone.prn"));
    m.pcsim({"lpt", "1", command});
  }
  std::vector<std::thread> printing;
  for (const auto& m : machines)
    printing.emplace_back([&m] { three_step_print(*m); });
  for (std::thread& t : printing) t.join();
  for (const auto& m : machines)
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return m->pcsim({"lpt", "1"}).out.find("open") == std::string::npos;
    }));
  std::vector<std::string> received;
  EXPECT_TRUE(
      wait_until(kLimitMs,
                 [&] {
                   received.clear();
                   for (const auto& entry :
                        std::filesystem::directory_iterator(shared.path))
                     received.push_back(read_file(entry.path()));
                   std::sort(received.begin(), received.end());
                   std::vector<std::string> sorted = expected;
                   std::sort(sorted.begin(), sorted.end());
                   return received == sorted;
                 }))
      << received.size() << " jobs";
}

// A job whose command fails says so in status afterwards.
TEST(PrintJobs, StatusTellsAJobsFailure) {
  TestMachine m;
  set_up(m, "1");
  m.pcsim({"mode", "18"});
  m.pcsim({"lpt", "1", "|head -c 100 >/dev/null; exit 4"});
  (void)m.run({"grafdump"});
  const std::string expected =
      "printer 1 last job: command 'head -c 100 >/dev/null; exit 4' failed "
      "(status 4)";
  EXPECT_TRUE(wait_until(kLimitMs, [&] {
    return m.pcsim({"status"}).out.find(expected) != std::string::npos;
  })) << m.pcsim({"status"}).out;
}

}  // namespace
