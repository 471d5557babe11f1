/*
 * Starts a program or a shell command with posix_spawn, waits for it to end and turns the wait
 * status into one number. Both run functions go through spawn() and differ just in whether PATH is
 * searched. Two helpers work on the same device between runs: one writes text, the other waits for
 * a key press.
 */
#include "platform/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

// The interrupt and quit keys go to the child while it runs.
class IgnoreKeys {
 public:
  // The former dispositions are saved in int_ and quit_, so a handler installed earlier comes back
  // when the object goes out of scope.
  IgnoreKeys() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &int_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoreKeys() {
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }
  IgnoreKeys(const IgnoreKeys&) = delete;
  IgnoreKeys& operator=(const IgnoreKeys&) = delete;

 private:
  struct sigaction int_{}, quit_{};
};

ProgramRun spawn(const std::vector<std::string>& argv, int device, bool search) {
  ProgramRun r;
  if (argv.empty() || argv[0].empty()) {
    r.error = std::strerror(ENOENT);
    return r;
  }
  std::vector<char*> args;
  // The pointers refer to the caller's strings, so argv must stay unchanged until the spawn call
  // returns. The cast is there because posix_spawn takes non-const pointers.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (device >= 0) {
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_adddup2(&actions, device, fd);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  // An ignored signal stays ignored across exec. Without this reset the child would inherit the
  // SIG_IGN that IgnoreKeys sets below, and the interrupt key would not stop it.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGWINCH, SIGCHLD}) ::sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  ::sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // Made before the spawn, so a key pressed just as the child starts cannot end this process. It
  // lives until spawn() returns, after the wait.
  IgnoreKeys keys;
  pid_t child = -1;
  const int rc = search ? ::posix_spawnp(&child, args[0], &actions, &attr, args.data(), environ)
                        : ::posix_spawn(&child, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so rc is used here and not errno.
  if (rc != 0) {
    r.error = std::strerror(rc);
    return r;
  }
  r.started = true;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return r;
}

}  // namespace

ProgramRun run_program_on(const std::vector<std::string>& argv, int device) { return spawn(argv, device, true); }

ProgramRun run_shell_on(const std::string& command, int device) {
  // The command stays one argument, so /bin/sh does the splitting and quoting.
  return spawn({"/bin/sh", "-c", command}, device, false);
}

void write_on(int device, const std::string& text) {
  const int fd = device >= 0 ? device : STDOUT_FILENO;
  std::size_t at = 0;
  // A write may take just part of the text; the loop goes on from there. An error other than an
  // interruption drops the rest silently.
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

bool wait_key_on(int device) {
  const int fd = device >= 0 ? device : STDIN_FILENO;
  termios saved{};
  const bool tty = ::tcgetattr(fd, &saved) == 0;
  if (tty) {
    termios raw = saved;
    // Without ICANON a byte arrives before Enter is pressed, and without ECHO it stays off the
    // screen. ISIG is left alone, so the interrupt key still raises its signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &raw);
  }
  char c = 0;
  ssize_t n;
  while ((n = ::read(fd, &c, 1)) < 0 && errno == EINTR) {
  }
  if (tty) {
    ::tcflush(fd, TCIFLUSH);  // the rest of a key's sequence
    ::tcsetattr(fd, TCSANOW, &saved);
  }
  // End of input makes read return 0, which counts as no key.
  return n == 1;
}

}  // namespace platform
