// Printing through a real spooler: a private CUPS server of the test's own
// (its own configuration directory, listening on a local socket and on
// 127.0.0.1 only), with a raw queue whose backend, a script of the test's,
// writes each job to a file. The README's three steps through
// `|lp -d QUEUE -o raw` reach it as one job, byte for byte what a file
// route captures, at the idle time and at lpt-end; lp's own reason for a
// queue that is not there reaches the user. Skipped without cupsd and lp.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

constexpr int kLimitMs = 20000;

bool found(const char* program) {
  for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
    if (access((std::string(folder) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A port on 127.0.0.1 that nothing listens on now.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

// The server: started in the foreground as a child of the test, stopped by
// its process id.
struct PrivateCups {
  TempDir dir;
  std::string socket_path, jobs, why;
  pid_t pid = -1;

  PrivateCups() {
    const std::string d = dir.path;
    socket_path = d + "/cups.sock";
    jobs = d + "/jobs";
    for (const char* sub : {"/bin", "/bin/backend", "/spool", "/cache",
                            "/state", "/log", "/jobs"})
      std::filesystem::create_directory(d + sub);
    for (const char* sub :
         {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
      std::filesystem::create_directory_symlink(
          std::string("/usr/lib/cups/") + sub, d + "/bin/" + sub);
    // The queue's device: each job in a file of its own, named when whole.
    const std::string backend = d + "/bin/backend/jobfile";
    write_file(backend,
               "#!/bin/sh\n"
               "[ $# -eq 0 ] && { echo 'direct jobfile \"Unknown\" \"Job "
               "files\"'; exit 0; }\n"
               "dir=${DEVICE_URI#jobfile:}\n"
               "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > "
               "\"$dir/job-$1.part\" && mv \"$dir/job-$1.part\" "
               "\"$dir/job-$1\"\n");
    chmod(backend.c_str(), 0700);  // run as the server's own user
    const bool root = getuid() == 0;
    write_file(d + "/cups-files.conf",
               "ServerRoot " + d + "\nServerBin " + d + "/bin\nRequestRoot " +
                   d + "/spool\nTempDir " + d + "/spool\nCacheDir " + d +
                   "/cache\nStateDir " + d + "/state\nErrorLog " + d +
                   "/log/error_log\nAccessLog " + d +
                   "/log/access_log\nPageLog " + d +
                   "/log/page_log\nDataDir /usr/share/cups\nSandboxing "
                   "relaxed\nFileDevice No\n" +
                   (root ? "User lp\nGroup lp\n" : ""));
    write_file(d + "/cupsd.conf",
               "Listen " + socket_path +
                   "\nListen 127.0.0.1:" + std::to_string(free_port()) +
                   "\nBrowsing Off\nBrowseLocalProtocols none\nWebInterface "
                   "No\nDefaultAuthType None\nLogLevel warn\n"
                   "<Location />\n  Order allow,deny\n  Allow localhost\n"
                   "</Location>\n<Policy default>\n  <Limit All>\n    Order "
                   "deny,allow\n  </Limit>\n</Policy>\n");
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(),
            "-s", (d + "/cups-files.conf").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    bool up = wait_until(kLimitMs, [&] {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return true;
      }
      return tool({"/usr/bin/lpstat", "-r"}).out.find("is running") !=
             std::string::npos;
    });
    if (!up || pid < 0) {
      why = "cupsd did not start: " + read_file(d + "/log/error_log");
      return;
    }
    RunResult added = tool(
        {"/usr/sbin/lpadmin", "-p", "testq", "-E", "-v", "jobfile:" + jobs});
    if (added.exit_code != 0) why = "lpadmin: " + added.err;
  }

  ~PrivateCups() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!wait_until(5000,
                    [&] { return waitpid(pid, nullptr, WNOHANG) == pid; })) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  std::string server() const { return "CUPS_SERVER=" + socket_path; }

  // A CUPS tool (a full path) that talks to this server.
  RunResult tool(const std::vector<std::string>& args) const {
    return run_program(args, "", {server()}, "", kLimitMs);
  }

  std::vector<std::string> job_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(jobs))
      names.push_back(entry.path().filename());
    return names;
  }
};

TEST(Cups, TheThreeStepsReachARealSpoolerAsOneJob) {
  if (!found("cupsd") || !found("lp") || !found("lpadmin"))
    GTEST_SKIP() << "no CUPS here (scripts/setup.sh installs it)";
  PrivateCups cups;
  ASSERT_EQ(cups.why, "");
  TestMachine m;
  const std::vector<std::string> env = {"PCSIM_MACHINE=" + m.machine_dir.path,
                                        cups.server()};
  auto run = [&](const std::vector<std::string>& args) {
    return run_program(args, "", env, m.work_dir.path, kLimitMs);
  };
  // The README's three steps.
  auto print = [&] {
    EXPECT_EQ(run({"pcsim", "lpt-send", "1", "\\e*r1A"}).exit_code, 0);
    RunResult dump = run({"grafdump", "COLOR=1", "ASPECT=1,1,2,2"});
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_EQ(run({"pcsim", "lpt-send", "1", "\\e*rB\\f"}).exit_code, 0);
  };
  ASSERT_EQ(run({"pcsim", "mode", "4"}).exit_code, 0);
  const std::string file = m.work_dir.path + "/print.prn";
  ASSERT_EQ(run({"pcsim", "lpt", "1", file}).exit_code, 0);
  print();
  const std::string captured = read_file(file);
  ASSERT_GT(captured.size(), 1000u);

  ASSERT_EQ(run({"pcsim", "lpt", "1", "|lp -d testq -o raw"}).exit_code, 0);
  {
    SCOPED_TRACE("at the idle time");
    ASSERT_EQ(run({"pcsim", "set", "print-job-idle", "1"}).exit_code, 0);
    print();
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return cups.job_files() == std::vector<std::string>{"job-1"};
    }));
    EXPECT_EQ(read_file(cups.jobs + "/job-1"), captured);
  }
  {
    SCOPED_TRACE("at lpt-end");
    ASSERT_EQ(run({"pcsim", "set", "print-job-idle", "0"}).exit_code, 0);
    print();
    RunResult end = run({"pcsim", "lpt-end", "1"});
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_TRUE(wait_until(kLimitMs, [&] {
      return std::filesystem::exists(cups.jobs + "/job-2");
    }));
    EXPECT_EQ(read_file(cups.jobs + "/job-2"), captured);
    EXPECT_EQ(cups.job_files().size(), 2u);
  }
  {
    SCOPED_TRACE("a queue that is not there");
    ASSERT_EQ(run({"pcsim", "lpt", "1", "|lp -d nosuch -o raw"}).exit_code, 0);
    EXPECT_EQ(run({"pcsim", "lpt-send", "1", "\\e*r1A"}).exit_code, 0);
    RunResult end = run({"pcsim", "lpt-end", "1"});
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_NE(end.err.find("failed (status 1): lp: "), std::string::npos)
        << end.err;
    EXPECT_NE(end.err.find("The printer or class does not exist"),
              std::string::npos)
        << end.err;
  }
}

}  // namespace
