#include "framework/services/text_channels.h"

#include <gtest/gtest.h>

#include "framework/services/service_fixture.h"
#include "xbase/compile.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

TEST(TextChannels, LinesWithEveryLineEnd) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  struct Case {
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> lines;
  } cases[] = {
      {"a\r\nb\n\rc\rd\fe", {{"a", "\r\n"}, {"b", "\n\r"}, {"c", "\r"}, {"d", "\f"}, {"e", ""}}},
      {"x\r\n", {{"x", "\r\n"}}},
      {"\n\n", {{"", "\n"}, {"", "\n"}}},
      {"y\x1Aignored", {{"y", ""}}},
      {std::string(700, 'k') + "\r\nz", {{std::string(700, 'k'), "\r\n"}, {"z", ""}}},  // across a block
  };
  for (const Case& c : cases) {
    xb::testing::write_bytes(dir.file("IN.TXT"), c.bytes);
    ASSERT_TRUE(H_OPENINP(dir.file("IN.TXT")));
    std::string line, end;
    for (const auto& [want_line, want_end] : c.lines) {
      ASSERT_TRUE(H_GETLINE(line, end));
      EXPECT_EQ(line, want_line);
      EXPECT_EQ(end, want_end);
    }
    EXPECT_FALSE(H_GETLINE(line, end));
    EXPECT_EQ(H_NEXTCHAR(), '\x1A');
    H_CLOSEINP();
  }
}

TEST(TextChannels, OutputAndWholeFiles) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string out = dir.file("OUT.TXT");
  ASSERT_TRUE(H_OPENOUT(out));
  H_PUTLINE("one");
  H_PUTLINE("two", "\n");
  H_CLOSEOUT();
  EXPECT_EQ(xb::testing::read_bytes(out), "one\r\ntwo\n\x1A");
  ASSERT_TRUE(H_OPENOUT(out, true));
  H_PUTLINE("three");
  H_CLOSEOUT("");  // an empty closing text writes nothing
  EXPECT_EQ(xb::testing::read_bytes(out), "one\r\ntwo\n\x1Athree\r\n");

  const std::string big(600, 'b');
  EXPECT_TRUE(H_MEMOWRIT(dir.file("M.TXT"), big));
  EXPECT_EQ(H_MEMOREAD(dir.file("M.TXT")), big);
  EXPECT_EQ(H_MEMOREAD(dir.file("NONE.TXT")), "");

  auto ending = run_to_end(t, [&] { H_OPENOUT(dir.path + "/nodir/x.txt"); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("EROARE: Eroare DOS 3 ptr. fisierul " + xb::upper852(dir.path) + "/NODIR/X.TXT"),
            std::string::npos)
      << ending.console;
}

}  // namespace
}  // namespace services
