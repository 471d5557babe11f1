// Running the built programs from tests: where they are, a headless run with
// a key script (exit code, standard output with the times made "hh:mm:ss",
// the final screen), and data directories made by mkdemo or by the
// start-up fixture.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_pane.h"

namespace shell::testing {

namespace fs = std::filesystem;

// The build directory: the test programs live in its "tests" folder.
inline fs::path build_dir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
inline std::string varmolt_binary() { return (build_dir() / "src/app/varmolt/varmolt").string(); }
inline std::string utility_binary() { return (build_dir() / "src/app/varmoltu/varmoltu").string(); }
inline std::string mkdemo_binary() { return (build_dir() / "tools/mkdemo/mkdemo").string(); }

using xb::testing::quoted;

// The shell command that starts VARMOLT on `demo` on a real terminal with the
// environment of a new user (no key script, no station, no handle setting)
// plus `env` ("NAME=value ..."); its standard output is dropped.
inline std::string terminal_command(const fs::path& demo, const std::string& env = {}) {
  return std::string("env -u TMUX -u H_FIL0 -u VARMOLT_HEADLESS -u STATION ")
      .append(env.empty() ? "" : env + " ")
      .append("LC_ALL=C.UTF-8 sh -c ")
      .append(quoted(quoted(varmolt_binary()) + " " + quoted(demo.string()) + " > /dev/null"));
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Times of day written as "hh:mm:ss".
inline std::string without_times(const std::string& s) {
  static const std::regex time("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
  return std::regex_replace(s, time, "hh:mm:ss");
}

struct Run {
  int code = -1;
  std::string out;   // standard output, times replaced
  std::string dump;  // the final screen
};

// The shell command that runs a program headless with a key script.
inline std::string headless_command(const std::string& binary, const std::vector<std::string>& args,
                                    const fs::path& script, const fs::path& dump, const std::string& env = {}) {
  std::string cmd = "env -u H_FIL0 -u STATION -u BOX_SD -u H_MOUSE VARMOLT_HEADLESS=" + quoted(script.string()) +
                    " VARMOLT_DUMP=" + quoted(dump.string()) + " " + env + " " + quoted(binary);
  for (const std::string& a : args) cmd.append(1, ' ').append(quoted(a));
  return cmd;
}

inline Run run_headless(const std::string& binary, const std::vector<std::string>& args, const std::string& keys,
                        const std::string& env = {}) {
  char tmpl[] = "/tmp/varmolt-run-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  std::ofstream(dir / "keys") << keys;
  Run r;
  const std::string cmd = headless_command(binary, args, dir / "keys", dir / "dump", env) + " 2>/dev/null";
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  r.out = without_times(r.out);
  r.dump = read_file(dir / "dump");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return r;
}

// Builds the demo data directory at `dir` with mkdemo.
inline bool make_demo(const fs::path& dir) {
  return std::system((quoted(mkdemo_binary()) + " " + quoted(dir.string()) + " >/dev/null 2>&1").c_str()) == 0;
}

// The demo without its engine notes file: the catalog row "j_" marked
// deleted in FILES.DBF, so Ctrl F1 and "Notite" keep the program's notes
// text file (<PROGRAM>.NOT).
inline bool make_demo_without_engine_notes(const fs::path& dir) {
  if (!make_demo(dir)) return false;
  const std::string path = (dir / "FILES.DBF").string();
  std::string bytes = read_file(path);
  if (bytes.size() < 12) return false;
  const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const std::size_t width = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  bool dropped = false;
  for (std::size_t at = header; width > 0 && at + width <= bytes.size(); at += width) {
    if (bytes.compare(at + 1, 4, "j_  ") == 0) {  // ALIAS is the first column
      bytes[at] = '*';
      dropped = true;
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return dropped;
}

// The console of a run that ends without a message.
inline std::string quiet_end(const std::string& program = "VARMOLT") {
  return program + " V 3.30 inceput : hh:mm:ss\n" + program + " V 3.30 sfirsit : hh:mm:ss\n\n";
}
// The console of a start that fails after the failing step showed its own
// message (code 1 without a message of the end: an empty line).
inline std::string failed_end(const std::string& program = "VARMOLT") {
  return program + " V 3.30 inceput : hh:mm:ss\n\n" + program + " V 3.30 sfirsit : hh:mm:ss\n\n";
}
// The console of a run that ends with an error message.
inline std::string error_end(const std::string& message, const std::string& program = "VARMOLT") {
  return program + " V 3.30 inceput : hh:mm:ss\n\nEROARE: " + message + "\n\n" + program + " V 3.30 sfirsit : hh:mm:ss\n\n";
}

}  // namespace shell::testing
