// Walking a whole file with the line reader in chunks, as the viewer jumps:
// forwards, each chunk starting at the previous chunk's last record, and
// backwards from the end. For any file both give the same records.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "print/viewer/line_reader.h"

namespace print::viewer::testing {

inline std::vector<LineRecord> walk_forward(LineReader& r, int chunk) {
  std::vector<LineRecord> all = r.forward(0, chunk);
  if (static_cast<int>(all.size()) < chunk) return all;
  for (;;) {
    std::vector<LineRecord> more = r.forward(all.back().offset, chunk + 1);
    if (more.empty() || !(more.front() == all.back())) return {};  // not a record start: a fault
    all.insert(all.end(), more.begin() + 1, more.end());
    if (static_cast<int>(more.size()) < chunk + 1) return all;
  }
}

inline std::vector<LineRecord> walk_backward(LineReader& r, std::int64_t size, int chunk) {
  std::vector<LineRecord> all;
  std::int64_t before = size;
  while (before > 0) {
    std::vector<LineRecord> more = r.backward(before, chunk);
    if (more.empty()) break;
    all.insert(all.begin(), more.begin(), more.end());
    before = more.front().offset;
  }
  return all;
}

// A reader over bytes held in memory.
inline ReadAt memory_reader(std::string_view bytes) {
  return [bytes](std::int64_t offset, char* into, std::size_t n) -> long long {
    if (offset < 0) return -1;
    if (offset >= static_cast<std::int64_t>(bytes.size())) return 0;
    const std::size_t got = std::min(n, bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(into, bytes.data() + offset, got);
    return static_cast<long long>(got);
  };
}

}  // namespace print::viewer::testing
