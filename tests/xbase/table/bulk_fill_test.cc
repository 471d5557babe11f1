// Filling a staging table a block at a time: records written past one
// block read back whole (values, stored bytes, deletion flags, memos), the
// header counting them all and the end mark after the last; orders built
// afterwards find them; a value that does not fit raises as a put does.
#include "xbase/table/bulk_fill.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_runtime.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::read_bytes;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

TEST(BulkFill, BlocksOfRecordsReadBackWholeAndCounted) {
  TestRuntime t;
  TempDir dir;
  // 4,000-byte records: 600 of them pass two blocks.
  ASSERT_TRUE(create_table(dir.file("B.DBF"),
                           {{"CODE", 'C', 6, 0}, {"QTY", 'N', 7, 2}, {"PAD", 'C', 250, 0}, {"PAD2", 'C', 250, 0},
                            {"NOTE", 'M', 10, 0}, {"BIG", 'C', 3476, 0}}));
  ASSERT_TRUE(::xb::testing::use(dir.file("B.DBF"), "B"));
  WorkArea& a = current_table();
  const int rl = a.dbf().record_length();
  constexpr std::uint32_t kRecords = 600;
  {
    BulkFill fill(a);
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      char code[8];
      std::snprintf(code, sizeof code, "K%05u", kRecords + 1 - r);
      fill.put_raw(a.field_index("CODE"), code);
      fill.put(a.field_index("QTY"), Value::number(r / 4.0, 2));
      if (r % 50 == 0) fill.put(a.field_index("NOTE"), Value("memo " + std::to_string(r)));
      if (r % 7 == 0) fill.remove();
      fill.append();
    }
    EXPECT_EQ(fill.appended(), kRecords);
    fill.finish();
  }
  EXPECT_EQ(a.lastrec(), kRecords);
  for (std::uint32_t r : {1u, 7u, 50u, 263u, 264u, 300u, 526u, 527u, kRecords}) {
    SCOPED_TRACE(r);
    a.go_to(r);
    EXPECT_EQ(a.deleted(), r % 7 == 0);
    EXPECT_EQ(a.get(a.field_index("QTY")).num_or(-1), r / 4.0);
    EXPECT_EQ(a.get(a.field_index("NOTE")).str(), r % 50 == 0 ? "memo " + std::to_string(r) : "");
    EXPECT_EQ(xb::trim(a.get(a.field_index("BIG")).str()), "");  // blank where nothing was put
  }
  IndexSpec s;
  s.path = dir.file("B1.NTX");
  s.key = "CODE";
  ASSERT_TRUE(a.create_index(s));
  EXPECT_TRUE(a.seek(Value("K00001")));
  EXPECT_EQ(a.recno(), kRecords);
  work_areas().close(a.number());

  const std::string bytes = read_bytes(dir.file("B.DBF"));
  const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const std::uint32_t counted = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8;
  EXPECT_EQ(counted, kRecords);
  ASSERT_EQ(bytes.size(), header + kRecords * static_cast<std::size_t>(rl) + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST(BulkFill, AValueThatDoesNotFitRaisesAsAPutDoes) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("B.DBF"), {{"QTY", 'N', 3, 0}, {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(::xb::testing::use(dir.file("B.DBF"), "B"));
  WorkArea& a = current_table();
  BulkFill fill(a);
  EXPECT_EQ(::xb::testing::error_of_call([&] { fill.put(0, Value(12345)); }).gen_code, ErrorCode::DataWidth);
  EXPECT_EQ(::xb::testing::error_of_call([&] { fill.put(0, Value("x")); }).gen_code, ErrorCode::DataType);
  EXPECT_EQ(::xb::testing::error_of_call([&] { fill.put_raw(1, "1"); }).gen_code, ErrorCode::DataType);
}

}  // namespace
}  // namespace xb::table
