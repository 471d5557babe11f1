#include "xbase/io/printer.h"
#include "xbase/blanks.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

#include "xbase/error.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

extern char** environ;

namespace xb::io {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

struct PortCommand {
  std::mutex mutex;
  std::function<std::string(const std::string&)> command;
};

PortCommand& port_command() {
  static PortCommand p;
  return p;
}


constexpr long kOutputKept = 64 * 1024;

// An unlinked temporary file (close-on-exec) that takes a pipe command's
// standard output and error; -1 when none could be made.
int command_output_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/varmolt-lp-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

// Runs `command` through /bin/sh -c with its standard input the read end of
// a new pipe and its standard output and error `output` (the null device
// when -1); returns the write end (close-on-exec) or -1 with errno set.
int spawn_pipe(const std::string& command, int output, pid_t& child) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  const int rc = posix_spawn(&child, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    errno = rc;
    return -1;
  }
  return fds[1];
}

// The printer error 25 for a failed open or write, that may be retried.
Error print_error(int err, const char* operation, const std::string& name) {
  Error e = Error::generic(ErrorCode::Print, "TERM", 2014, "Printer error");
  e.os_code = os_code_from_errno(err);
  e.operation = operation;
  e.filename = name;
  return e;
}

}  // namespace

bool is_port_name(std::string_view name) {
  const std::string n = upper_name(xb::trim(name));
  if (n == "PRN") return true;
  return n.size() == 4 && n.compare(0, 3, "LPT") == 0 && n[3] >= '1' && n[3] <= '9';
}

bool is_null_name(std::string_view name) { return upper_name(xb::trim(name)) == "NUL"; }

void set_port_command(std::function<std::string(const std::string&)> command) {
  std::lock_guard lock(port_command().mutex);
  port_command().command = std::move(command);
}

PrinterDevice::~PrinterDevice() {
  // The runtime is ending: write what can be written, never raise.
  if (fd_ >= 0 && !buffer_.empty()) {
    const std::string pending = std::move(buffer_);
    std::size_t done = 0;
    while (done < pending.size()) {
      const ssize_t n = ::write(fd_, pending.data() + done, pending.size() - done);
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
  if (fd_ >= 0) ::close(fd_);
  if (child_ > 0) {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (output_fd_ >= 0) ::close(output_fd_);
}

bool PrinterDevice::open_once(const std::string& name, bool append, int& err) {
  std::string command;
  if (!name.empty() && name.front() == '|') {
    command = name.substr(1);
  } else if (is_port_name(name)) {
    std::lock_guard lock(port_command().mutex);
    if (port_command().command) command = port_command().command(upper_name(xb::trim(name)));
  }
  if (!command.empty()) {
    // A command that stops reading gives EPIPE, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    output_fd_ = command_output_file();
    fd_ = spawn_pipe(command, output_fd_, child_);
    if (fd_ < 0) {
      err = errno;
      if (output_fd_ >= 0) ::close(output_fd_);
      output_fd_ = -1;
      return false;
    }
    kind_ = Kind::Pipe;
    return true;
  }
  struct ::stat st {};
  const bool special = ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (!append && !special) {
    // Written beside under a temporary name and renamed in when closed: a
    // half list never stands under the name asked for. A device or a pipe
    // by name is written in place.
    static PosixFileSystem direct;
    auto beside = std::make_unique<FileBeside>(name, direct);
    if (beside->fd() < 0) {
      err = -beside->fd();
      return false;
    }
    fd_ = beside->fd();
    beside_ = std::move(beside);
    write_given_up_ = false;
    kind_ = Kind::File;
    return true;
  }
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
  if (fd_ < 0) {
    err = errno;
    return false;
  }
  kind_ = Kind::File;
  return true;
}

bool PrinterDevice::open(const std::string& name, bool append) {
  close();
  name_ = name;
  row_ = col_ = 0;
  if (is_null_name(name)) {
    kind_ = Kind::Null;
    return true;
  }
  for (;;) {
    int err = 0;
    if (open_once(name, append, err)) return true;
    if (!raise_retry(print_error(err, "open", name))) {
      name_.clear();
      return false;
    }
  }
}

void PrinterDevice::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  // The block is written from a string of its own (the error question may
  // print meanwhile); the two strings trade places, so neither gives up its
  // room and no block grows from nothing again.
  std::string pending;
  pending.swap(buffer_);
  buffer_.swap(spare_);
  buffer_.clear();
  std::string_view rest = pending;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n >= 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (!raise_retry(print_error(errno, "write", name_))) {
      write_given_up_ = true;  // a file written beside is not put in place
      break;                   // given up: these bytes are lost
    }
  }
  pending.clear();
  spare_.swap(pending);
}

void PrinterDevice::emit(std::string_view bytes) {
  if (kind_ == Kind::None || kind_ == Kind::Null) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBlock) flush();
}

void PrinterDevice::out(std::string_view bytes) {
  emit(bytes);
  col_ += static_cast<int>(bytes.size());
}

void PrinterDevice::pos(int row, int col) {
  col += rt().settings.margin;
  if (col < 0) col = 0;
  std::string moves;
  if (row > row_) {
    for (int r = row_; r < row; ++r) moves += "\r\n";
    row_ = row;
    col_ = 0;
  } else if (row < row_) {
    moves += '\f';
    for (int r = 0; r < row; ++r) moves += "\r\n";
    row_ = row;
    col_ = 0;
  } else if (col < col_) {
    moves += '\r';
    col_ = 0;
  }
  if (col > col_) moves.append(static_cast<std::size_t>(col - col_), ' ');
  emit(moves);
  col_ = col;
}

void PrinterDevice::eject() {
  emit("\f");
  row_ = col_ = 0;
}

int PrinterDevice::close() {
  int status = 0;
  if (fd_ >= 0) {
    flush();
    if (beside_) {
      // The temporary is put in place only when every byte was written.
      if (write_given_up_ || beside_->commit() != 0) status = -1;
      beside_.reset();  // closes and removes a temporary not put in place
    } else {
      ::close(fd_);
    }
    fd_ = -1;
  }
  if (child_ > 0) {
    int raw = 0;
    while (waitpid(child_, &raw, 0) < 0 && errno == EINTR) {
    }
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    last_status_ = status;
    child_ = -1;
  }
  if (output_fd_ >= 0) {
    last_output_.assign(static_cast<std::size_t>(kOutputKept), '\0');
    const long n = ::pread(output_fd_, last_output_.data(), last_output_.size(), 0);
    last_output_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    ::close(output_fd_);
    output_fd_ = -1;
  }
  buffer_.clear();
  kind_ = Kind::None;
  name_.clear();
  return status;
}

PrinterDevice& printer() {
  Runtime& r = rt();
  if (auto* p = r.find_state<PrinterDevice>()) return *p;
  PrinterDevice& p = r.state<PrinterDevice>();
  term().printer = &p;
  return p;
}

void set_print_file(const std::string& name, bool append) {
  rt().settings.printfile = name;
  if (xb::trim(name).empty()) {
    printer().close();
  } else {
    printer().open(name, append);
  }
}

void register_printer_functions(Registry& r) {
  r.add("PROW", [](Args&) { return Value(printer().prow()); });
  r.add("PCOL", [](Args&) { return Value(printer().pcol()); });
  r.add("SETPRC", [](Args& a) {
    printer().setprc(static_cast<int>(a.integer(0, 0)), static_cast<int>(a.integer(1, 0)));
    return Value();
  });
  r.add("EJECT", [](Args&) {
    printer().eject();
    return Value();
  });
  r.add("__EJECT", [](Args&) {
    printer().eject();
    return Value();
  });
  r.add("__PRINTERRAW", [](Args& a) {
    printer().raw(a.str(0));
    return Value();
  });
}

}  // namespace xb::io
