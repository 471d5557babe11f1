/*
 * Classifies a file by its first kHead bytes: H_PROGTYPE fetches them from disk, program_type_of
 * judges them without touching the disk.
 */
#include "framework/services/program_type.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace services {

namespace {
constexpr std::size_t kHead = 120;
}

std::string program_type_of(std::string_view head) {
  if (head.size() < kHead) return "U";
  // Keeps the DOS message search within 120 bytes even when the caller passes more.
  head = head.substr(0, kHead);
  if (head.substr(0, 2) == "MZ") {
    return head.find("This program cannot be run in DOS mode") != std::string_view::npos ? "W" : "D";
  }
  // The literal is split because "\x7fELF" would take the E as a hex digit.
  if (head.substr(0, 4) == "\x7f" "ELF") return "L";
  return "U";
}

std::string H_PROGTYPE(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; S_ISREG then rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "U";
  struct stat st{};
  std::string head(kHead, '\0');
  std::size_t got = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    while (got < kHead) {
      const ssize_t n = ::read(fd, head.data() + got, kHead - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  // Drops the zero padding, so a 50-byte file fails the length test instead of passing as 120.
  head.resize(got);
  return program_type_of(head);
}

}  // namespace services
