/*
 * Streams a buffer's rows to a descriptor through one pending string. Each row arrives as carried
 * bytes plus a range of a line, and a final flush sends what is left. The first write error sticks
 * in the sink, turns later rows into no-ops and is returned.
 */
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
      // A short write loops for the remainder; a result of 0 is made an error, since repeating it
      // might never end.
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
  // A pending string one byte short of a chunk can still gain a whole one before it is flushed:
  // 262143 + 262144 fits in 524288.
  sink.pending.reserve(2 * kTextSaveChunk);
  bool first = true, soft_before = false;
  for_each_row(b, [&](std::string_view carried, const TextLine& l, std::size_t at, std::size_t end, bool soft) {
    if (sink.error != 0) return;
    // The separator depends on how the previous row ended, so none follows the last row.
    if (!first) sink.pending.append(soft_before ? std::string_view(kSoftBreak) : eol);
    first = false;
    soft_before = soft;
    sink.pending.append(carried);
    sink.add(l, at, end);
  });
  sink.flush();
  return sink.error;
}

int save_buffer_text(const std::string& path, const TextBuffer& b, std::string_view eol) {
  return io::replace_file(path, [&](int fd) { return write_buffer_text(b, fd, eol); });
}

}  // namespace xb
