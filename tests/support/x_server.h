// An X server of a test's own: Xvfb on a display number of its own, ended
// with the object. Tests that run at once each get their own server; a
// number is taken from this process's id rather than the lowest free one,
// so that a test never reuses the number of a server that another test is
// still shutting down (whose clean-up would remove the new server's socket).
#ifndef TESTS_SUPPORT_X_SERVER_H_
#define TESTS_SUPPORT_X_SERVER_H_

#include <sys/types.h>

#include <string>

class XServer {
 public:
  // A screen of `geometry`, such as "1280x1024x24".
  explicit XServer(const std::string& geometry);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N" once the server takes clients; "" when none could be started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

#endif  // TESTS_SUPPORT_X_SERVER_H_
