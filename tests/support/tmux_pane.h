// Whole programs on a real terminal: a tmux server on a socket of its own
// (named after the session and this process), killed at the end, whose
// session is driven by tmux commands and read back as the pane's text.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace xb::testing {

// The text as one shell word.
inline std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Polls `ready` every 50 ms for up to `seconds`; whether it came true.
template <class Ready>
bool poll_until(Ready&& ready, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class TmuxPane {
 public:
  // The server's configuration goes in `dir`; `session` is the name the
  // test gives its session and the one the pane is read from.
  TmuxPane(const std::filesystem::path& dir, const std::string& session)
      : session_(session),
        socket_("varmolt-" + session + "-" + std::to_string(::getpid())),
        config_(dir / "tmux.conf") {
    std::ofstream(config_) << "set -g default-terminal screen\nset -g remain-on-exit on\nset -g history-limit 0\n";
  }
  ~TmuxPane() { run("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Runs a tmux command; gives its standard output.
  std::string run(const std::string& args) {
    const std::string cmd = "env -u TMUX LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f " +
                            quoted(config_.string()) + " " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  // The pane's text; with `escapes`, with its colour sequences.
  std::string screen(bool escapes = false) {
    std::string command = "capture-pane -p ";
    command.append(escapes ? "-e " : "").append("-t ").append(session_);
    return run(command);
  }
  // Polls the pane until the text shows, for up to `seconds`.
  bool wait_for(const std::string& text, int seconds = 10) {
    return poll_until([&] { return screen().find(text) != std::string::npos; }, seconds);
  }

 private:
  std::string session_;
  std::string socket_;
  std::filesystem::path config_;
};

}  // namespace xb::testing
