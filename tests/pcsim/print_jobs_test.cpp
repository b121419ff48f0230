// Print jobs through a |command route, with the real programs: the
// command gets each job whole, once, in one run of it, however many runs
// sent it, and only once it has ended; a job ends where the user ends it;
// a killed program or sender cuts nothing and sends nothing twice; every
// failure is kept and told.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/small_disk.h"

namespace {

// Time enough for a loaded machine to end a 1-second idle job.
constexpr int kLimitMs = 15000;

using Clock = std::chrono::steady_clock;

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

bool job_open(const TestMachine& m) {
  return m.pcsim({"lpt", "1"}).out.find("a print job is open") !=
         std::string::npos;
}

std::string status_of(const TestMachine& m) { return m.pcsim({"status"}).out; }

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The three steps reach the command as one job, byte for byte what a file
// route captures, once the job ends: by lpt-end, reset, the idle time or a
// route change; until then the job is open and the command has nothing.
TEST(PrintJobs, TheThreeStepPrintIsOneJobAsAFileCapturesIt) {
  const std::string endings[] = {"lpt-end", "reset", "idle", "route"};
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending);
    TestMachine m;
    set_up(m, ending == "idle" ? "1" : "3600");
    const std::string file = m.work_dir.path + "/file.prn";
    m.pcsim({"lpt", "1", file});
    three_step_print(m);
    const std::string captured = read_file(file);
    ASSERT_GT(captured.size(), 8000u);

    m.pcsim({"lpt", "1", logging_command(m)});
    three_step_print(m);
    EXPECT_TRUE(job_open(m));
    EXPECT_TRUE(has(
        status_of(m),
        "printer 1 job: open, " + std::to_string(captured.size()) + " bytes"));
    if (ending != "idle") {
      // Nothing goes out before the end, however long that takes.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      EXPECT_EQ(runs(m), "");
      EXPECT_EQ(jobs(m), "");
    }
    if (ending == "lpt-end") {
      EXPECT_EQ(m.pcsim({"lpt-end", "1"}).err, "");
    }
    if (ending == "reset") m.pcsim({"reset"});
    if (ending == "route") m.pcsim({"lpt", "1", ""});
    EXPECT_TRUE(wait_until(kLimitMs, [&] { return jobs(m) == captured; }));
    EXPECT_FALSE(job_open(m));
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return has(status_of(m), "printer 1 job 1: sent, " +
                                   std::to_string(captured.size()) + " bytes");
    })) << status_of(m);
    EXPECT_EQ(runs(m), "run\n");
    // The next print is a job of its own.
    m.pcsim({"lpt", "1", logging_command(m)});
    m.pcsim({"lpt-send", "1", "next"});
    m.pcsim({"lpt-end", "1"});
    EXPECT_EQ(runs(m), "run\nrun\n");
    EXPECT_EQ(jobs(m), captured + "next");
  }
}

// A command that keeps each of its runs' jobs in a file of its own,
// numbered in the order they came.
std::string numbering_command(const std::string& folder) {
  return "|n=$(ls " + folder + " | wc -l); cat > " + folder + "/$n";
}

// A job ends at the byte where the user ends it: lpt-end between two
// prints sent back to back gives two jobs, each exactly its print; a route
// changed mid-job sends each print to the route it was printed for; with
// print-job-idle 0 no pause ends a job.
TEST(PrintJobs, AJobEndsWhereTheUserEndsIt) {
  {
    SCOPED_TRACE("lpt-end between two prints");
    TestMachine m;
    set_up(m, "3600");
    const std::string folder = m.work_dir.path + "/got";
    std::filesystem::create_directory(folder);
    m.pcsim({"lpt", "1", numbering_command(folder)});
    for (int round = 0; round < 5; ++round) {
      const std::string a = "first " + std::to_string(round);
      const std::string b = "second " + std::to_string(round);
      m.pcsim({"lpt-send", "1", a});
      m.pcsim({"lpt-end", "1"});
      m.pcsim({"lpt-send", "1", b});
      m.pcsim({"lpt-end", "1"});
      EXPECT_EQ(read_file(folder + "/" + std::to_string(2 * round)), a);
      EXPECT_EQ(read_file(folder + "/" + std::to_string(2 * round + 1)), b);
    }
  }
  {
    SCOPED_TRACE("a route changed mid-job");
    TestMachine m;
    set_up(m, "3600");
    const std::string a = m.work_dir.path + "/A", b = m.work_dir.path + "/B";
    m.pcsim({"lpt", "1", "|cat > " + a});
    ASSERT_EQ(m.run({"grafdump"}).exit_code, 0);
    m.pcsim({"lpt", "1", "|cat > " + b});
    m.pcsim({"lpt-send", "1", "for B"});
    m.pcsim({"lpt-end", "1"});
    EXPECT_TRUE(
        wait_until(kLimitMs, [&] { return read_file(a).size() > 8000; }));
    EXPECT_EQ(read_file(a).substr(0, 1), "\x1b");
    EXPECT_EQ(read_file(b), "for B");
  }
  {
    SCOPED_TRACE("print-job-idle 0");
    TestMachine m;
    set_up(m, "0");
    m.pcsim({"lpt", "1", logging_command(m)});
    m.pcsim({"lpt-send", "1", "typed "});
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    m.pcsim({"lpt-send", "1", "by hand"});
    EXPECT_TRUE(job_open(m));
    EXPECT_EQ(runs(m), "");
    m.pcsim({"lpt-end", "1"});
    EXPECT_EQ(jobs(m), "typed by hand");
    EXPECT_EQ(runs(m), "run\n");
  }
}

// A run killed while it prints leaves in the open job what it had spooled,
// in whole pieces; the rest of the job follows, and the command gets it
// all, once.
TEST(PrintJobs, AKilledRunLeavesAJobThatGoesOutWholeOnce) {
  TestMachine alone;
  set_up(alone, "3600");
  ASSERT_EQ(alone.run({"grafdump"}).exit_code, 0);
  const std::string print = read_file(alone.machine_dir.path + "/lpt1.prn");
  const int delays_ms[] = {0, 1, 2, 4, 8, 16};
  for (int delay : delays_ms) {
    SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
    TestMachine m;
    set_up(m, "3600");
    m.pcsim({"lpt", "1", logging_command(m)});
    pid_t run = m.start({"grafdump"});
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    m.pcsim({"lpt-send", "1", "-the rest"});
    m.pcsim({"lpt-end", "1"});
    const std::string got = jobs(m);
    const std::string spooled = got.substr(0, got.size() - 9);
    EXPECT_EQ(got.substr(spooled.size()), "-the rest");
    EXPECT_TRUE(spooled.empty() || spooled == "\x1b" || spooled == print)
        << spooled.size() << " bytes spooled";
    EXPECT_EQ(runs(m), "run\n");
  }
}

// The process that holds the printer's sender lock, or -1 when none does.
pid_t sender_of(const TestMachine& m) {
  const std::string lock = m.machine_dir.path + "/lpt1.job.lock";
  int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
  close(fd);
  if (!held) return -1;
  const std::string text = read_file(lock);
  return text.empty() ? -1 : std::stoi(text);
}

// A sender killed while it watches an open job's idle time is followed by
// another at the next bytes: the job still ends when idle, whole, once.
TEST(PrintJobs, ASenderKilledWhileAJobIsOpenIsFollowed) {
  TestMachine m;
  set_up(m, "1");
  m.pcsim({"lpt", "1", logging_command(m)});
  m.pcsim({"lpt-send", "1", "abc"});
  pid_t sender = sender_of(m);
  ASSERT_GT(sender, 0);
  kill(sender, SIGKILL);
  m.pcsim({"lpt-send", "1", "def"});
  EXPECT_TRUE(wait_until(kLimitMs, [&] { return jobs(m) == "abcdef"; }))
      << jobs(m);
  EXPECT_EQ(runs(m), "run\n");
}

// Senders killed (SIGKILL) at random moments of 200 jobs: every job
// reaches the command whole exactly once, or lpt-end says it failed and
// status lists it with why; no command run gets a cut job, and nothing is
// left running once the last job is sent.
TEST(PrintJobs, KilledSendersNeverCutNorRepeatAJob) {
  const char* rounds_text = getenv("PCSIM_KILL_ROUNDS");
  const int kJobs = rounds_text ? atoi(rounds_text) : 200;
  TestMachine m;
  set_up(m, "3600");
  const std::string folder = m.work_dir.path + "/got";
  std::filesystem::create_directory(folder);
  // Each run's job in a file of its own, named once it is whole.
  m.pcsim({"lpt", "1",
           "|echo $$ >> " + m.work_dir.path + "/groups; f=" + folder +
               "/$$.$(date +%s%N); cat > $f.part; mv $f.part $f.job"});
  std::mt19937 random(27);
  std::map<std::string, int> sent;  // a job's bytes, and lpt-end's status
  int failed = 0, killed = 0;
  for (int n = 0; n < kJobs; ++n) {
    std::string job = "job " + std::to_string(n) + ":";
    job += std::string(1000 + random() % 9000, char('a' + n % 26));
    m.pcsim({"lpt-send", "1", job});
    pid_t end = m.start({"pcsim", "lpt-end", "1"});
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 12000));
    pid_t sender = sender_of(m);
    if (sender > 0 && kill(sender, SIGKILL) == 0) ++killed;
    int status = wait_program(end);
    sent[job] = status;
    if (status != 0) {
      ++failed;
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(has(status_of(m),
                      ": failed, " + std::to_string(job.size()) + " bytes"))
          << status_of(m);
    }
  }
  // Every command ends of itself: it has its whole job.
  std::vector<pid_t> groups;
  {
    std::ifstream listed(m.work_dir.path + "/groups");
    for (pid_t g; listed >> g;) groups.push_back(g);
  }
  EXPECT_TRUE(wait_until(kLimitMs, [&] {
    return std::none_of(groups.begin(), groups.end(), group_alive) &&
           sender_of(m) < 0;
  })) << "a print command or sender still runs";
  std::map<std::string, int> received;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().extension(), ".job")
        << "a command run still reading or cut: " << entry.path();
    ++received[read_file(entry.path())];
  }
  int whole = 0;
  for (const auto& [job, status] : sent) {
    int times = received.count(job) ? received[job] : 0;
    EXPECT_LE(times, 1) << "sent twice: " << job.substr(0, 8);
    if (status == 0) {
      EXPECT_EQ(times, 1) << "lost: " << job.substr(0, 8);
    }
    whole += times;
  }
  EXPECT_EQ(received.size(), size_t(whole)) << "a job the test never sent";
  RecordProperty("killed", killed);
  RecordProperty("failed", failed);
  EXPECT_GT(killed, kJobs / 4);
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
    EXPECT_TRUE(wait_until(kLimitMs, [&] { return !job_open(*m); }));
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

// A job's failure, in the command's own words, is kept with the job: a
// later job's success erases nothing; lpt-end of a failed job exits 1 and
// says why; a failure that ended unseen (at the idle time) is told once,
// by the next command or run that touches the printer.
TEST(PrintJobs, AFailureIsKeptAndToldOnce) {
  TestMachine m;
  set_up(m, "3600");
  const std::string refusing =
      "|head -c 100 >/dev/null; echo 'lp: job too large' >&2; exit 4";
  m.pcsim({"lpt", "1", refusing});
  m.pcsim({"lpt-send", "1", std::string(5000, 'x')});
  RunResult end = m.run({"pcsim", "lpt-end", "1"});
  EXPECT_EQ(end.exit_code, 1);
  const std::string why = "command '" + refusing.substr(1) +
                          "' failed (status 4): lp: job too large";
  EXPECT_EQ(end.err, "pcsim lpt-end: LPT1: print job 1 failed: " + why + "\n");
  m.pcsim({"lpt", "1", "|cat > ok.prn"});
  m.pcsim({"lpt-send", "1", "fine"});
  EXPECT_EQ(m.pcsim({"lpt-end", "1"}).err, "");
  const std::string status = status_of(m);
  EXPECT_TRUE(has(status, "printer 1 job 1: failed, 5000 bytes: " + why + "\n"))
      << status;
  EXPECT_TRUE(has(status, "printer 1 job 2: sent, 4 bytes\n")) << status;

  // Ended at the idle time: the next touch tells it, once. The command
  // takes nothing the first time.
  const std::string once = "|test -e once && cat > ok.prn || touch once";
  const std::string why_once =
      "command '" + once.substr(1) + "' ended after taking 0 of 3 bytes";
  m.pcsim({"set", "print-job-idle", "1"});
  m.pcsim({"lpt", "1", once});
  m.pcsim({"lpt-send", "1", "abc"});
  EXPECT_TRUE(wait_until(kLimitMs, [&] {
    return has(status_of(m), "job 3: failed, 3 bytes: " + why_once);
  })) << status_of(m);
  RunResult told = m.run({"grafdump"});
  EXPECT_EQ(told.exit_code, 0);
  EXPECT_EQ(told.err,
            "grafdump: LPT1: print job 3 (3 bytes) failed: " + why_once + "\n");
  EXPECT_EQ(m.run({"pcsim", "lpt-send", "1", "more"}).err, "");
  EXPECT_EQ(m.run({"pcsim", "lpt-end", "1"}).err, "");
  EXPECT_TRUE(has(status_of(m), "job 3: failed"));
  EXPECT_TRUE(has(status_of(m), "job 4: sent"));
}

// A command that takes its job slowly (250 bytes each half second, slower
// than a pipe page a time-out) is alive, through a command route and a
// FIFO, for a print larger than a pipe holds.
TEST(PrintJobs, ASlowPrinterIsAlive) {
  const std::string print(72 * 1024, 'p');
  {
    SCOPED_TRACE("command");
    TestMachine m;
    set_up(m, "3600");
    m.pcsim({"set", "printer-timeout", "1"});
    m.pcsim({"lpt", "1",
             "|for i in 1 2 3 4 5 6 7 8; do dd bs=250 count=1 status=none; "
             "sleep 0.5; done > got; cat >> got"});
    m.pcsim({"lpt-send", "1", print});
    RunResult end = m.run({"pcsim", "lpt-end", "1"});
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_EQ(read_file(m.work_dir.path + "/got"), print);
  }
  {
    SCOPED_TRACE("FIFO");
    TestMachine m;
    set_up(m, "3600");
    m.pcsim({"set", "printer-timeout", "1"});
    const std::string fifo = m.work_dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    m.pcsim({"lpt", "1", fifo});
    std::string received;
    std::thread reader([&] {
      int fd = open(fifo.c_str(), O_RDONLY);
      char buffer[65536];
      for (int i = 0; i < 8; ++i) {
        ssize_t got = read(fd, buffer, 250);
        if (got > 0) received.append(buffer, size_t(got));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        received.append(buffer, size_t(got));
      close(fd);
    });
    RunResult sent = m.run({"pcsim", "lpt-send", "1", print});
    reader.join();
    EXPECT_EQ(sent.exit_code, 0) << sent.err;
    EXPECT_EQ(received, print);
  }
}

// A command that has its whole job but never ends is ended at its bound and
// the job recorded as failed; pcsim reset ends it at once, and says so.
TEST(PrintJobs, ACommandThatNeverEndsIsEnded) {
  {
    SCOPED_TRACE("the bound");
    TestMachine m;
    set_up(m, "3600");
    m.pcsim({"set", "print-command-timeout", "1"});
    EXPECT_TRUE(has(status_of(m), "print command time-out: 1 s"));
    m.pcsim({"lpt", "1", "|echo $$ > group; cat > got; sleep 30"});
    m.pcsim({"lpt-send", "1", "the job"});
    const auto started = Clock::now();
    RunResult end = m.run({"pcsim", "lpt-end", "1"});
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_TRUE(has(end.err, "had its whole job but did not end within 1 s"))
        << end.err;
    EXPECT_EQ(read_file(m.work_dir.path + "/got"), "the job");
    EXPECT_FALSE(group_alive(std::stoi(read_file(m.work_dir.path + "/group"))));
  }
  {
    SCOPED_TRACE("reset");
    TestMachine m;
    set_up(m, "1");
    m.pcsim({"lpt", "1", "|cat > got; echo $$ > group; sleep 30"});
    m.pcsim({"lpt-send", "1", "the job"});
    const std::string group_file = m.work_dir.path + "/group";
    ASSERT_TRUE(
        wait_until(kLimitMs, [&] { return !read_file(group_file).empty(); }));
    const pid_t group = std::stoi(read_file(group_file));
    const auto started = Clock::now();
    RunResult reset = m.pcsim({"reset"});
    EXPECT_TRUE(has(reset.out,
                    "LPT1: ended command 'cat > got; echo $$ > "
                    "group; sleep 30', which had had its whole "
                    "print job 1 (7 bytes) and still ran"))
        << reset.out;
    EXPECT_TRUE(wait_until(3000, [&] { return !group_alive(group); }));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return has(status_of(m), "job 1: failed, 7 bytes: ended by pcsim reset");
    })) << status_of(m);
  }
}

// A job that the full disk cannot hold is recorded as failed, with why, and
// the run that could not spool it says so; the next job goes out whole.
TEST(PrintJobs, AJobOnAFullDiskIsRecordedAsFailed) {
  SmallDisk disk;
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  TestMachine m;
  const std::string machine = disk.place.path + "/machine";
  const std::vector<std::string> env = {"PCSIM_MACHINE=" + machine};
  auto run = [&](const std::vector<std::string>& args) {
    return run_program(args, "", env, m.work_dir.path);
  };
  ASSERT_EQ(run({"pcsim", "mode", "19"}).exit_code, 0);
  ASSERT_EQ(run({"pcsim", "set", "print-job-idle", "3600"}).exit_code, 0);
  ASSERT_EQ(run({"pcsim", "lpt", "1", "|cat > out"}).exit_code, 0);
  ASSERT_EQ(run({"pcsim", "lpt-send", "1", "\\e*r1A"}).exit_code, 0);
  ASSERT_TRUE(disk.fill());
  RunResult dump = run({"grafdump"});
  EXPECT_EQ(dump.exit_code, 1);
  EXPECT_TRUE(has(dump.err,
                  "lpt1.job: No space left on device; the print "
                  "job is not sent"))
      << dump.err;
  unlink(disk.filler().c_str());
  // The job had the raster start and what of the print fitted.
  const std::string status = run({"pcsim", "status"}).out;
  EXPECT_TRUE(has(status, "printer 1 job 1: failed, ")) << status;
  EXPECT_TRUE(has(status,
                  " bytes: the spool could not take the print: No "
                  "space left on device\n"))
      << status;
  ASSERT_EQ(run({"pcsim", "lpt-send", "1", "whole"}).exit_code, 0);
  RunResult end = run({"pcsim", "lpt-end", "1"});
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_EQ(read_file(m.work_dir.path + "/out"), "whole");
}

}  // namespace
