/*
 * Runs an external office program to convert one file and judges the run by the output file it
 * leaves. run_office_conversion() times convert(), which finds the program, clears the old output,
 * forks, and polls until the child ends or the deadline passes. The child's standard error goes to
 * a file in the profile directory, from which the first non-blank line is taken afterwards. The
 * running totals live in one static object shared by all calls.
 */
#include "platform/spreadsheet_convert.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "xbase/blanks.h"

namespace platform {

namespace {

// The path of a program named without a directory, searched on PATH.
std::string find_on_path(const std::string& name) {
  // A name with a slash is taken as a path and PATH is not consulted.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH element stands for the current directory, as in the shell.
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct ::stat st;
    // A directory can also pass the X_OK test, hence the check for a regular file.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

// Foretells the name the program will choose: source "/in/a.xml", out_dir "/out" and convert_to
// "xls" give "/out/a.xls". What follows a colon in convert_to is the filter name and is cut off;
// without a colon the whole text is the extension.
std::string output_path(const OfficeConversion& c) {
  const std::string ext = c.convert_to.substr(0, c.convert_to.find(':'));
  return (std::filesystem::path(c.out_dir) / std::filesystem::path(c.source).stem()).string() + "." + ext;
}

std::string first_line(const std::string& file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!xb::trimmed(line).empty()) return xb::trim(line);
  }
  return {};
}

}  // namespace

std::string office_program() {
  const char* v = std::getenv("VARMOLT_SOFFICE");
  return v && *v ? std::string(v) : std::string("soffice");
}

bool office_available() { return !find_on_path(office_program()).empty(); }

static OfficeResult convert(const OfficeConversion& c) {
  OfficeResult r;
  const std::string program = find_on_path(office_program());
  if (program.empty()) return r;
  r.output = output_path(c);
  std::error_code ec;
  // A file left from an earlier run would otherwise pass for this run's result, since success is
  // tested by existence.
  std::filesystem::remove(r.output, ec);
  // Must precede the fork: the child opens stderr.txt inside this directory.
  std::filesystem::create_directories(c.profile_dir, ec);
  const std::string errors = (std::filesystem::path(c.profile_dir) / "stderr.txt").string();

  std::vector<std::string> args = {program, "-env:UserInstallation=file://" + c.profile_dir, "--headless", "--norestore"};
  if (!c.input_filter.empty()) args.push_back("--infilter=" + c.input_filter);
  args.insert(args.end(), {"--convert-to", c.convert_to, "--outdir", c.out_dir, c.source});
  // Built before the fork, so the child has nothing to allocate before execv. The pointers refer
  // into args, which must not change from here on.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) return r;
  // Parent and child both call setpgid, so the group exists whichever of them runs first; the
  // kills on -pid depend on it.
  if (pid == 0) {
    ::setpgid(0, 0);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
    }
    if (err >= 0) ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  // Means that the fork worked. If execv then fails, the child exits with 127 and the missing
  // output leaves ok false.
  r.started = true;
  // The steady clock keeps the bound unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(c.timeout_seconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // A result of 0 means the child is still running; an interrupted call is simply tried again
    // after the sleep.
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      r.timed_out = true;
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Whatever the program left running in its group goes too.
  ::kill(-pid, SIGKILL);
  r.first_error = first_line(errors);
  // A run that was killed may have left an incomplete file, so a timeout rules out success even
  // when the output exists.
  r.ok = !r.timed_out && std::filesystem::exists(r.output, ec);
  return r;
}

static OfficeStats& stats() {
  static OfficeStats s;
  return s;
}

const OfficeStats& office_stats() { return stats(); }

OfficeResult run_office_conversion(const OfficeConversion& c) {
  const auto start = std::chrono::steady_clock::now();
  OfficeResult r = convert(c);
  // Counted after each call, including those that found no program to start.
  ++stats().runs;
  stats().seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

}  // namespace platform
