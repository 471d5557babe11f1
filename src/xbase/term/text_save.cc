#include "xbase/term/text_save.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "xbase/io/files.h"
#include "xbase/runtime.h"
#include "xbase/term/text_unfold.h"
#include "xbase/term/text_wrap.h"

namespace xb {

namespace {

constexpr std::size_t kTextSaveChunk = 256 << 10;

// Gathers bytes and writes them out a chunk at a time.
struct TextSaveSink {
  int fd;
  std::string pending;
  int error = 0;

  void flush() {
    std::size_t done = 0;
    while (error == 0 && done < pending.size()) {
      const long r = rt().fs().write(fd, pending.data() + done, pending.size() - done);
      if (r == -EINTR) continue;
      if (r < 0) error = static_cast<int>(r);
      else if (r == 0) error = -ENOSPC;
      else done += static_cast<std::size_t>(r);
    }
    pending.clear();
  }
  void flush_when_full() {
    if (pending.size() >= kTextSaveChunk) flush();
  }
  // Bytes [at, end) of a line, a chunk at a time.
  void add(const TextLine& l, std::size_t at, std::size_t end) {
    while (at < end && error == 0) {
      const std::size_t n = std::min(end - at, kTextSaveChunk);
      l.append_to(pending, at, n);
      at += n;
      flush_when_full();
    }
  }
};

}  // namespace

int write_buffer_text(const TextBuffer& b, int fd, std::string_view eol) {
  TextSaveSink sink{fd, {}};
  sink.pending.reserve(2 * kTextSaveChunk);
  for (std::size_t i = 0; i < b.lines.size() && sink.error == 0; ++i) {
    if (i > 0) sink.pending.append(is_soft(b, static_cast<int>(i) - 1) ? std::string_view(kSoftBreak) : eol);
    const TextLine& l = b.lines[i];
    if (!is_unwrapped(b, static_cast<int>(i))) {
      sink.add(l, 0, l.size());
      continue;
    }
    // A line not wrapped yet goes out as its rows would.
    for (std::size_t at = 0, end = 0; at < l.size() || at == 0; at = end) {
      end = wrap_piece_end(l, at, b.line_length);
      if (at > 0) sink.pending.append(kSoftBreak);
      sink.add(l, at, end);
      if (end >= l.size()) break;
    }
  }
  sink.flush();
  return sink.error;
}

int save_buffer_text(const std::string& path, const TextBuffer& b, std::string_view eol) {
  return io::replace_file(path, [&](int fd) { return write_buffer_text(b, fd, eol); });
}

}  // namespace xb
