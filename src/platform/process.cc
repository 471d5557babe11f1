/*
 * Runs a command without a shell, feeds it an input text and collects both its outputs within a
 * time limit. run_process sets up three pipes, spawns the child on them, then serves all three
 * from one poll loop until both outputs close or the deadline passes, and finally reaps the child.
 * A result with started false means that nothing ran. Once a child has started, SIGPIPE is ignored
 * for the whole calling process.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The environment of the child: ours with the run's variables replaced.
std::vector<std::string> child_environment(const ProcessRun& run) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : run.env)
      if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') replaced = true;
    if (!replaced) out.emplace_back(entry);
  }
  for (const auto& [name, value] : run.env) out.push_back(std::string(name).append("=").append(value));
  return out;
}

// Owns both ends; close marks an end with -1, so closing it again does nothing and each early
// return frees what is open.
struct Pipe {
  int fd[2] = {-1, -1};
  // Close-on-exec keeps the original descriptors out of the child, which gets just the dup2 copies
  // on 0, 1 and 2. If it held the write end of its own input, it would never see the end of it.
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  void close(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
  ~Pipe() {
    close(0);
    close(1);
  }
};

}  // namespace

ProcessResult run_process(const ProcessRun& run) {
  ProcessResult r;
  if (run.argv.empty()) return r;
  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open()) return r;
  std::vector<std::string> envs = child_environment(run);
  std::vector<char*> envp;
  // envs must not change from here on, since envp points into its strings; args and argv follow
  // the same rule.
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = run.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so the child would inherit our SIGPIPE setting;
  // this gives it back the default.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int rc = posix_spawnp(&child, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child's ends must be closed here, or reading its outputs would never reach their end.
  in.close(0);
  out.close(1);
  err.close(1);
  if (rc != 0) return r;
  r.started = true;

  // Feed the input and drain both outputs until they close or time runs out.
  std::signal(SIGPIPE, SIG_IGN);
  std::size_t fed = 0;
  // With no input the child sees end of file at once. Otherwise writing must not block: a child
  // stuck on a full output pipe would stop reading, and both sides would wait for each other.
  if (run.input.empty()) in.close(1);
  else ::fcntl(in.fd[1], F_SETFL, ::fcntl(in.fd[1], F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + run.limit;
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    // Maps poll slots to pipes, since closed ones are left out: once the input is done, slot 0 is
    // the standard output.
    int which[3];
    if (in.fd[1] >= 0) { fds[n] = {in.fd[1], POLLOUT, 0}; which[n++] = 0; }
    if (out.fd[0] >= 0) { fds[n] = {out.fd[0], POLLIN, 0}; which[n++] = 1; }
    if (err.fd[0] >= 0) { fds[n] = {err.fd[0], POLLIN, 0}; which[n++] = 2; }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      break;
    }
    const int ready = ::poll(fds, n, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that ran out of time goes round again, and the deadline test above then sets
    // timed_out.
    if (ready <= 0) continue;
    for (int i = 0; i < n; ++i) {
      // Any event counts, a hang-up included: the read below then returns the remaining bytes or
      // the end.
      if (!fds[i].revents) continue;
      if (which[i] == 0) {
        const ssize_t w = ::write(in.fd[1], run.input.data() + fed, run.input.size() - fed);
        if (w > 0) fed += static_cast<std::size_t>(w);
        // A child that closed its input early is no failure: the rest is given up and its outputs
        // are still read.
        if (w < 0 && errno != EAGAIN && errno != EINTR) fed = run.input.size();
        if (fed >= run.input.size()) in.close(1);
        continue;
      }
      Pipe& p = which[i] == 1 ? out : err;
      std::string& to = which[i] == 1 ? r.out : r.err;
      char buf[4096];
      const ssize_t got = ::read(p.fd[0], buf, sizeof buf);
      if (got > 0) to.append(buf, static_cast<std::size_t>(got));
      else if (got == 0 || (errno != EINTR && errno != EAGAIN)) p.close(0);
    }
  }
  in.close(1);
  // Must precede waitpid, which would otherwise wait for a child that may never end. Output read
  // so far stays in the result.
  if (r.timed_out) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit code is 0 to 255, so -1 stands apart for a timeout or an end by signal.
  r.status = !r.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace platform
