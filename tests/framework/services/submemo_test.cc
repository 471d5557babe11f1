#include "framework/services/submemo.h"

#include <gtest/gtest.h>

#include "framework/services/service_fixture.h"
#include "xbase/compile.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

const std::string kParamOnly = "HSUBMEMO\r\nPARAM      31    0\r\nABC";

std::string put(const std::string& memo, const std::string& name, const std::string& text) {
  std::optional<std::string> out = H_PUTSUBMEMO(memo, name, text);
  EXPECT_TRUE(out.has_value());
  return out.value_or("?");
}

TEST(Submemo, WritesTheDirectoryAndTexts) {
  EXPECT_EQ(put("", "PARAM", "ABC"), kParamOnly);
  EXPECT_EQ(kParamOnly.size(), 33u);

  // A second section goes after the first; both positions move by one line.
  const std::string two = put(kParamOnly, "S_PARAM", "x\r\ny");
  EXPECT_EQ(two,
            "HSUBMEMO\r\nPARAM      51    0\r\nS_PARAM    54    0\r\nABCx\r\ny");
  // Replacing the first keeps its place; a longer text moves the second.
  const std::string replaced = put(two, "PARAM", "ABCDE");
  EXPECT_EQ(replaced,
            "HSUBMEMO\r\nPARAM      51    0\r\nS_PARAM    56    0\r\nABCDEx\r\ny");
  // An empty text removes a section; removing the last leaves nothing.
  EXPECT_EQ(put(replaced, "S_PARAM", ""), "HSUBMEMO\r\nPARAM      31    0\r\nABCDE");
  EXPECT_EQ(put(put(replaced, "S_PARAM", ""), "PARAM", ""), "");
  // Removing a section that is not there changes nothing.
  EXPECT_EQ(put(kParamOnly, "OTHER", ""), kParamOnly);
}

TEST(Submemo, ReadsSections) {
  const std::string two = put(put("", "A", "first"), "LONGNAME9", "HSUBMEMO\r\nsecond\r\n");
  struct Case {
    std::string memo, name, text;
  } cases[] = {
      {two, "A", "first"},
      {two, "LONGNAME", "HSUBMEMO\r\nsecond\r\n"},  // names are cut to 8
      {two, "LONGNAME-other", "HSUBMEMO\r\nsecond\r\n"},
      {two, "B", ""},
      {"", "A", ""},
      {"PgDescr:" + std::string("old text") + std::string(24, ' '), "PgDescr:", "old text"},
      {"PgDescr:" + std::string("ab\r\ncd") + std::string(26, ' '), "PgDescr:", "ab"},  // first line only
      // Two entries of one name: the last wins.
      {"HSUBMEMO\r\nX          51    0\r\nX          52    0\r\n12", "X", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(H_GETSUBMEMO(c.memo, c.name), c.text) << c.name;
}

TEST(Submemo, ConvertsTheOlderFormOnWrite) {
  const std::string old = "PgDescr:" + std::string("text") + std::string(28, ' ');
  EXPECT_EQ(put(old, "S_PARAM", "p"),
            "HSUBMEMO\r\nPgDescr:   51    0\r\nS_PARAM    55    0\r\ntextp");
}

TEST(Submemo, RefusesToGrowPastTheLimit) {
  const std::string big(kSubmemoMaxLength - 30, 'x');  // exactly fills the memo with one section
  std::optional<std::string> full = H_PUTSUBMEMO("", "A", big);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->size(), kSubmemoMaxLength);
  EXPECT_FALSE(H_PUTSUBMEMO(*full, "B", "y").has_value());
  EXPECT_FALSE(H_PUTSUBMEMO("", "A", big + "y").has_value());
  EXPECT_FALSE(H_PUTSUBMEMO(kParamOnly, "B", std::string(99990, 'z')).has_value());
}

TEST(Submemo, DamagedMemosEndTheProgram) {
  ServiceRuntime t;
  const std::string damaged[] = {
      "XYZ",
      "HSUBMEMO\r\nPARAM      3x    0\r\nABC",    // position not a number
      "HSUBMEMO\r\nPARAM      99    0\r\nABC",    // position past the end
      "HSUBMEMO\r\nA          51    0\r\nB          40    0\r\nxyz",  // positions going back
      "HSUBMEMO\r\nPARAM      31    1\r\nABC",    // check field
      "HSUBMEMO\r\nPARAM      32    0\r\nABC",    // directory not made of whole lines
  };
  for (const std::string& memo : damaged) {
    for (bool writing : {false, true}) {
      auto ending = run_to_end(t, [&] {
        if (writing) {
          (void)H_PUTSUBMEMO(memo, "PARAM", "new");
        } else {
          (void)H_GETSUBMEMO(memo, "PARAM");
        }
      });
      // The check field is looked at when a section is read.
      if (writing && memo.find("    1") != std::string::npos) {
        EXPECT_FALSE(ending.ended) << memo;
        continue;
      }
      EXPECT_TRUE(ending.ended) << memo;
      EXPECT_EQ(ending.code, 1);
      EXPECT_NE(ending.console.find("EROARE: Submemo distrus"), std::string::npos);
    }
  }
}

TEST(Submemo, ReachableFromStoredExpressions) {
  ServiceRuntime t;
  xb::rt().vars.assign("M", xb::Value(""));
  EXPECT_TRUE(xb::eval_text("H_PUTSUBMEMO(@M, 'PARAM', 'ABC')").logical());
  EXPECT_EQ(xb::rt().vars.get("M").str(), kParamOnly);
  EXPECT_EQ(xb::eval_text("H_GETSUBMEMO(M, 'PARAM')").str(), "ABC");
}

}  // namespace
}  // namespace services
