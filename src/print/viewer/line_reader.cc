#include "print/viewer/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "xbase/io/file_error.h"
#include "xbase/io/handles.h"
#include "xbase/runtime.h"

namespace print::viewer {
namespace {

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max() / 4;

bool is_end(int b) { return b == '\r' || b == '\n'; }

void append_text(std::string& out, const char* from, std::size_t n) {
  const std::size_t old = out.size();
  out.append(from, n);
  // Most lines hold no tab: the library's byte search skips them whole.
  if (std::memchr(from, '\t', n) == nullptr) return;
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(old), out.end(), '\t', ' ');
}

// Reads at an offset without moving the handle's position (stored
// expressions may read the same handle): one positional read per block.
ReadAt handle_reader(int handle) {
  return [handle](std::int64_t offset, char* into, std::size_t n) -> long long {
    const int fd = xb::io::file_descriptor(handle);
    if (fd < 0) return -1;
    xb::FileSystem& fs = xb::rt().fs();
    std::size_t done = 0;
    while (done < n) {
      const long r = fs.pread(fd, into + done, n - done, offset + static_cast<std::int64_t>(done));
      if (r == -EINTR) continue;
      if (r < 0) return -1;
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(done);
  };
}

}  // namespace

LineReader::LineReader(int handle, int max_length, bool fit, int block_size)
    : LineReader(handle_reader(handle), max_length, fit, block_size) {}

LineReader::LineReader(ReadAt read, int max_length, bool fit, int block_size)
    : read_(std::move(read)),
      max_(std::max(1, max_length)),
      fit_(fit),
      block_(std::max(2, block_size)),
      buf_(static_cast<std::size_t>(block_)) {}

void LineReader::reset() {
  buf_valid_ = false;
  eof_ = -1;
  failed_ = false;
  found_start_ = found_for_ = -1;
}

bool LineReader::load(std::int64_t start) {
  const long long n = read_(start, buf_.data(), buf_.size());
  if (n < 0) {
    failed_ = true;
    buf_valid_ = false;
    return false;
  }
  bytes_read_ += n;
  buf_start_ = start;
  buf_len_ = n;
  buf_valid_ = true;
  if (n < block_) eof_ = start + n;
  return true;
}

int LineReader::at(std::int64_t pos, bool backwards) {
  if (failed_ || pos < 0 || (eof_ >= 0 && pos >= eof_)) return -1;
  if (!buf_valid_ || pos < buf_start_ || pos >= buf_start_ + buf_len_) {
    if (!load(backwards ? std::max<std::int64_t>(0, pos - block_ + 1) : pos)) return -1;
    if (pos < buf_start_ || pos >= buf_start_ + buf_len_) return -1;
  }
  return static_cast<unsigned char>(buf_[static_cast<std::size_t>(pos - buf_start_)]);
}

namespace {

// The first CR or LF in [from, to), `to` when there is none: the library's
// byte search for LF, then for CR before it, rather than a test per byte.
const char* first_end(const char* from, const char* to) {
  const auto* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
  const char* bound = lf != nullptr ? lf : to;
  const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(bound - from)));
  return cr != nullptr ? cr : bound;
}

}  // namespace

std::int64_t LineReader::scan_line(std::int64_t start, std::int64_t limit, std::size_t keep,
                                   int& end_length, std::string& kept) {
  kept.clear();
  std::int64_t p = start;
  while (p < limit) {
    if (at(p, false) < 0) {
      end_length = 0;
      return p;
    }
    const char* block = buf_.data();
    const std::int64_t stop = std::min(buf_start_ + buf_len_, limit);
    const char* from = block + (p - buf_start_);
    const char* to = block + (stop - buf_start_);
    const char* hit = first_end(from, to);
    if (kept.size() < keep) {
      append_text(kept, from, std::min<std::size_t>(keep - kept.size(), hit - from));
    }
    p += hit - from;
    if (hit != to) {
      end_length = (*hit == '\r' && at(p + 1, false) == '\n') ? 2 : 1;
      return p;
    }
  }
  end_length = -1;
  return p;
}

std::string LineReader::text(std::int64_t from, std::int64_t to) {
  std::string out;
  // Backward reading asks for texts right before the block it holds: a
  // block ending at the text's end also holds the lines before it.
  const bool held = buf_valid_ && from >= buf_start_ && to <= buf_start_ + buf_len_;
  if (!held && to > from && to - from <= block_ && at(to - 1, true) < 0) return out;
  std::int64_t p = from;
  while (p < to && at(p, false) >= 0) {
    const std::int64_t stop = std::min(buf_start_ + buf_len_, to);
    append_text(out, buf_.data() + (p - buf_start_), static_cast<std::size_t>(stop - p));
    p = stop;
  }
  return out;
}

void LineReader::cut_forward(std::int64_t start, std::int64_t end, const std::string& kept,
                             std::vector<LineRecord>& out, std::size_t n) {
  if (start == end) {
    out.push_back({start, ""});
    return;
  }
  if (!fit_) {
    out.push_back({start, kept.substr(0, static_cast<std::size_t>(max_))});
    return;
  }
  for (std::int64_t off = start; off < end && out.size() < n; off += max_) {
    const std::size_t at_kept = static_cast<std::size_t>(off - start);
    out.push_back({off, kept.substr(at_kept, static_cast<std::size_t>(max_))});
  }
}

std::vector<LineRecord> LineReader::forward(std::int64_t from, int n) {
  std::vector<LineRecord> out;
  const std::size_t want = static_cast<std::size_t>(std::max(0, n));
  std::string kept;
  std::int64_t pos = from;
  while (out.size() < want) {
    const std::size_t need = want - out.size();
    // Fit mode needs at most `need` parts of this line; without it only the
    // last record wanted may leave the end of its line unknown.
    std::int64_t limit = kNoLimit;
    if (fit_) limit = pos + static_cast<std::int64_t>(need) * max_;
    else if (need == 1) limit = pos + max_;
    const std::size_t keep = fit_ ? need * static_cast<std::size_t>(max_) : static_cast<std::size_t>(max_);
    int end_length = 0;
    const std::int64_t end = scan_line(pos, limit, keep, end_length, kept);
    if (failed_ || (end == pos && end_length == 0)) break;
    cut_forward(pos, end, kept, out, want);
    if (end_length <= 0) break;
    pos = end + end_length;
  }
  return out;
}

std::int64_t LineReader::count_to_end(std::int64_t from, std::int64_t& last) {
  std::int64_t count = 0;
  std::string none;
  std::int64_t pos = from;
  last = from;
  for (;;) {
    int end_length = 0;
    const std::int64_t end = scan_line(pos, kNoLimit, 0, end_length, none);
    if (failed_ || (end == pos && end_length == 0)) break;
    // The records cut_forward makes of the line [pos, end).
    const std::int64_t parts = end == pos || !fit_ ? 1 : (end - pos + max_ - 1) / max_;
    count += parts;
    last = pos + (parts - 1) * max_;
    if (end_length <= 0) break;
    pos = end + end_length;
  }
  return count;
}

std::int64_t LineReader::line_start(std::int64_t offset) {
  if (eof_ >= 0) offset = std::min(offset, eof_);
  if (found_start_ >= 0 && found_start_ <= offset && offset <= found_for_) return found_start_;
  std::int64_t p = offset;  // the line starts at p when byte p - 1 ends a line
  while (p > 0) {
    if (at(p - 1, true) < 0) {
      if (failed_) return 0;
      p = eof_ >= 0 ? std::min(p - 1, eof_) : p - 1;  // past the end of the file
      continue;
    }
    const char* block = buf_.data();
    const char* low = block;
    const char* high = block + (p - buf_start_);
    const char* q = high;
    while (q != low && !is_end(static_cast<unsigned char>(q[-1]))) --q;
    p = buf_start_ + (q - block);
    if (q != low) break;
  }
  found_start_ = p;
  found_for_ = offset;
  return p;
}

std::vector<LineRecord> LineReader::backward(std::int64_t before, int n) {
  std::vector<LineRecord> rev;
  const std::size_t want = static_cast<std::size_t>(std::max(0, n));
  std::int64_t pos = before;
  while (rev.size() < want && pos > 0) {
    const int last = at(pos - 1, true);
    if (last < 0) {
      if (failed_ || eof_ < 0 || pos <= eof_) break;
      pos = eof_;  // asked from past the end: start at the end
      continue;
    }
    // The records of the line before `pos` lie in [start, upto).
    std::int64_t upto = pos;
    if (is_end(last)) {
      upto = pos - 1;
      if (last == '\n' && pos >= 2 && at(pos - 2, true) == '\r') upto = pos - 2;
    }
    const std::int64_t start = line_start(upto);
    if (failed_) break;
    if (start == upto) {
      rev.push_back({start, ""});
    } else if (!fit_) {
      rev.push_back({start, text(start, std::min(upto, start + max_))});
    } else {
      std::int64_t off = start + (upto - start - 1) / max_ * max_;
      for (; off >= start && rev.size() < want; off -= max_) {
        rev.push_back({off, text(off, std::min(upto, off + max_))});
      }
    }
    if (failed_) break;
    pos = start;
  }
  std::reverse(rev.begin(), rev.end());
  return rev;
}

}  // namespace print::viewer
