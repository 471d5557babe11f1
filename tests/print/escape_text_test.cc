#include "print/escape_text.h"

#include <gtest/gtest.h>

#include "xbase/blanks.h"

namespace print {
namespace {

TEST(EscapeText, ConvertsToBytesAndRefusesMalformedTexts) {
  struct Case {
    const char* text;
    std::string bytes;
    bool valid = true;
  };
  const Case cases[] = {
      {"1B,40,0F", std::string("\x1B\x40\x0F")},
      {"1B,40", std::string("\x1B\x40")},
      {"00", ""},                                  // the empty sequence
      {"", ""},
      {"1b,4a", std::string("\x1B\x4A")},          // lower-case digits
      {"1B,40   ", std::string("\x1B\x40")},       // the field's padding
      {"00,1B", std::string("\x00\x1B", 2)},       // a 0 byte inside stays
      {"1B,4G", "", false},                               // no hex digit
      {"1B,4", "", false},                                // a pair cut short
      {"1B40", "", false},                                // a separator missing
      {"1B, 40", "", false},                              // a blank inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(X_CVSECV(c.text), c.bytes) << c.text;
    EXPECT_EQ(escape_text_valid(c.text), c.valid) << c.text;
  }
  EXPECT_EQ(escape_text_of(std::string("\x1B\x40\x0F")), "1B,40,0F");
}

TEST(EscapeText, ReadableFormRoundTrips) {
  std::optional<std::string> r = X_SHEX2SCAR("1B,41,0D");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "Esc,A,0D");
  EXPECT_FALSE(X_SHEX2SCAR("1B,4G"));
  EXPECT_FALSE(X_SHEX2SCAR("1b,41"));  // the stored form is upper case
  // The comma and the blank are written as hex, so they read back.
  r = X_SHEX2SCAR("41,2C,20,42,20");
  ASSERT_TRUE(r);
  EXPECT_EQ(xb::rtrim(*r), "A,2C,20,B,20");
  std::optional<std::string> back = X_SCAR2SHEX(*r);
  ASSERT_TRUE(back);
  EXPECT_EQ(xb::rtrim(*back), "41,2C,20,42,20");
  back = X_SCAR2SHEX("esc,E,0d");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "1B,45,0D");
  for (const char* bad : {"Esc,,A", "Esc,AB C", "Escape", "A,"}) EXPECT_FALSE(X_SCAR2SHEX(bad)) << bad;
}

TEST(EscapeText, SplitsAndMergesInitialisationStrings) {
  struct Case {
    const char* sini;
    const char* system;
    const char* name;
    bool flag;
    const char* sequence;  // readable
  };
  const Case cases[] = {
      {"1B,57,49,4E,1B,70,4C,50,00,1B,45", "WIN", "LP", true, "Esc,E"},
      {"1B,44,4F,53,1B,64,4C,50,00,1B,40", "DOS", "LP", false, "Esc,@"},
      {"1B,44,4F,53,1B,70,51,31,00", "DOS", "Q1", true, ""},
      {"1B,44,4F,53,1B,40", "DOS", "", false, "Esc,@"},        // no name section
      {"1B,57,49,53,1B,70,41,20,42,00,1B,45", "WIS", "A B", true, "Esc,E"},
      {"1B,40,0F", "   ", "", false, "Esc,@,0F"},             // no system
      {"1B,57,49,4E,1B,70,50,44,46,01,1B", "WIN", "PDF", true, "01,Esc"},  // name ends before a byte below 20
  };
  for (const Case& c : cases) {
    const SiniParts p = X_SPLIT_SINI("M", c.sini);
    EXPECT_EQ(p.system, c.system) << c.sini;
    EXPECT_EQ(p.name, std::string(c.name).append(50 - std::string(c.name).size(), ' ')) << c.sini;
    EXPECT_EQ(p.flag, c.flag) << c.sini;
    EXPECT_EQ(p.sequence.size(), 200u);
    EXPECT_EQ(xb::rtrim(p.sequence), c.sequence) << c.sini;
    if (std::string_view(c.sini).find(",01,") == std::string_view::npos) {
      EXPECT_EQ(X_MERGE_SINI("M", p), c.sini) << c.sini;
      EXPECT_EQ(X_MERGE_SINI("", X_SPLIT_SINI("", c.sini)), c.sini) << c.sini;
    }
  }
  // A sequence ending in a blank byte survives the merge's trailing-blank trim.
  SiniParts p{"DOS", "", "Esc,20", false};
  EXPECT_EQ(X_MERGE_SINI("M", p), "1B,44,4F,53,1B,20");
  // A name changed in the dialog goes into the name section.
  p = X_SPLIT_SINI("M", "1B,57,49,4E,1B,70,4C,50,00,1B,45");
  p.name = "Birou";
  EXPECT_EQ(X_MERGE_SINI("M", p), "1B,57,49,4E,1B,70,42,69,72,6F,75,00,1B,45");
}

TEST(EscapeText, RoutesAJobByItsInitialisationBytes) {
  struct Case {
    const char* sini;
    const char* system;
    const char* queue;
    std::string rest;
  };
  const Case cases[] = {
      {"1B,44,4F,53,1B,70,4C,50,00,1B,40", "DOS", "LP", "\x1B\x40"},
      {"1B,57,49,4E,1B,70,50,44,46,00", "WIN", "PDF", ""},
      {"1B,44,4F,53,1B,64,4C,50,00,1B,40", "DOS", "", "\x1B\x40"},  // ESC d: no named queue
      {"1B,44,4F,53,1B,70,20,20,00,1B,40", "DOS", "", "\x1B\x40"},  // a blank name
      {"1B,40", "", "", "\x1B\x40"},
  };
  for (const Case& c : cases) {
    const SiniRoute r = route_of_init(X_CVSECV(c.sini));
    EXPECT_EQ(r.system, c.system) << c.sini;
    EXPECT_EQ(r.queue, c.queue) << c.sini;
    EXPECT_EQ(r.rest, c.rest) << c.sini;
  }
}

}  // namespace
}  // namespace print
