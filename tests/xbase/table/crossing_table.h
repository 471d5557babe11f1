// A small table whose records cross the 4 KiB pages of its file, for the
// tests of writers killed in the middle of a record write: T.DBF with
// kRecords records (CODE "C<n>", PAD of version 0, 200 bytes of one letter)
// and its order BYCODE.NTX on CODE.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table::crossing {

inline constexpr int kHeader = 32 + 2 * 32 + 1;
inline constexpr int kRecord = 1 + 6 + 200;
inline constexpr std::uint32_t kRecords = 30;
// The first record that crosses a 4 KiB page of the file, and where it starts.
inline constexpr std::uint32_t kCrossing = (4096 - kHeader) / kRecord + 1;
inline constexpr std::int64_t kCrossingAt = kHeader + std::int64_t{kCrossing - 1} * kRecord;
static_assert(kCrossingAt < 4096 && kCrossingAt + kRecord > 4096);

inline std::string code_of(std::uint32_t n) { return "C" + std::to_string(n); }
inline std::string pad_of(std::uint32_t n, int version) {
  return std::string(200, static_cast<char>('a' + (n + version) % 26));
}

inline void make_table(const ::xb::testing::TempDir& dir) {
  using ::xb::testing::set_field;
  ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}, {"PAD", 'C', 200, 0}}));
  ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF")));
  WorkArea& a = current_table();
  for (std::uint32_t n = 1; n <= kRecords; ++n) {
    ASSERT_TRUE(a.append());
    set_field("CODE", Value(code_of(n)));
    set_field("PAD", Value(pad_of(n, 0)));
  }
  IndexSpec s;
  s.path = dir.file("BYCODE");
  s.key = "CODE";
  s.key_block = ::xb::testing::field_key({"CODE"});
  ASSERT_TRUE(a.create_index(s));
  work_areas().close_all();
}

}  // namespace xb::table::crossing
