/*
 * Checks conversions between code pages, and the routines that select code pages and a language.
 * The conversions take their code pages from the name of the routine or from its arguments, while
 * the selections are kept in the current runtime and last from one call to the next.
 */
#include <gtest/gtest.h>

#include "xbase/stdlib/call_checks.h"
#include "xbase/stdlib/codepage.h"
#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

const std::string kOem = "\xC6\xC7\xB6\x83\xD7\x8C\xB8\xAD\xDD\xEE";   // 852 Romanian letters
const std::string kAnsi = "\xC3\xE3\xC2\xE2\xCE\xEE\xAA\xBA\xDE\xFE";  // the same in 1250
// Same letters in the same order as the two byte strings above, so any one can be the expected
// result for another.
const std::string kUtf8 = "ĂăÂâÎîŞşŢţ";

TEST(CodepageFunctions, Conversions) {
  TestRuntime t;
  // The letters with a comma below share the bytes of those with a cedilla, so converting them
  // back gives the cedilla forms. A character the target lacks becomes a question mark, control
  // bytes pass unchanged, and without code page names the text comes back as it was.
  testing::expect_calls({
      {"HB_STRTOUTF8", {kOem}, kUtf8},
      {"HB_UTF8TOSTR", {kUtf8}, kOem},
      {"HB_UTF8TOSTR", {"Șț"}, "\xB8\xEE"},
      {"CONVTOOEMCP", {kAnsi}, kOem},
      {"CONVTOANSICP", {kOem}, kAnsi},
      {"HB_ANSITOOEM", {kAnsi}, kOem},
      {"HB_OEMTOANSI", {kOem}, kAnsi},
      {"HB_TRANSLATE", {kOem, "HU852", "UTF8"}, kUtf8},
      {"HB_TRANSLATE", {kUtf8, "UTF8", "HU852"}, kOem},
      {"HB_TRANSLATE", {kOem, "HU852", "HUWIN"}, kAnsi},
      {"HB_TRANSLATE", {kAnsi, "CP1250", "CP852"}, kOem},
      {"HB_TRANSLATE", {"\xC9\xC7", "HU852", "CP437"}, "\xC9?"},  // box corner kept, no a-breve in 437
      {"HB_TRANSLATE", {"a\nb\x07", "HU852", "UTF8"}, "a\nb\x07"},
      {"HB_TRANSLATE", {"\xE2\x80\xA2", "UTF8", "HU852"}, "?"},  // a bullet is not the control byte 7
      {"HB_TRANSLATE", {kOem}, kOem},
  });
  testing::expect_errors({
      {"HB_UTF8TOSTR", {Value()}, ErrorCode::Arg, 1136},
      {"HB_TRANSLATE", {5, "UTF8", "HU852"}, ErrorCode::Arg, 1136},
  });
}

TEST(CodepageFunctions, SettersKeepTheChoiceInTheRuntime) {
  TestRuntime t;
  // A setter returns the previous choice and stores the new one in upper case; called without an
  // argument it only reads.
  EXPECT_EQ(call("HB_SETCODEPAGE", {"hu852"}).str(), "EN");
  EXPECT_EQ(call("HB_SETCODEPAGE", {}).str(), "HU852");
  EXPECT_EQ(call("HB_SETTERMCP", {"HU852"}).str(), "");
  EXPECT_EQ(call("HB_SETTERMCP", {"UTF8"}).str(), "HU852");
  EXPECT_EQ(call("HB_SETDISPCP", {"HU852"}).str(), "");
  EXPECT_EQ(rt().state<CodepageSettings>().display_codepage, "HU852");
  EXPECT_EQ(rt().state<CodepageSettings>().term_codepage, "UTF8");
  {
    TestRuntime other;
    // A new runtime starts from the default, and its end brings back the first one with its choice
    // intact.
    EXPECT_EQ(call("HB_SETCODEPAGE", {}).str(), "EN");
  }
  EXPECT_EQ(call("HB_SETCODEPAGE", {}).str(), "HU852");
}

TEST(CodepageFunctions, Languages) {
  TestRuntime t;
  EXPECT_EQ(call("HB_LANGNAME", {}).str(), "English");
  EXPECT_EQ(call("HB_LANGSELECT", {"RO"}).str(), "EN");
  EXPECT_EQ(call("HB_LANGSELECT", {}).str(), "RO");
  EXPECT_EQ(call("HB_LANGNAME", {}).str(), "Romanian");
  // A code with no known language comes back in upper case as its own name.
  EXPECT_EQ(call("HB_LANGNAME", {"xx"}).str(), "XX");
  // RO is still selected here, yet the messages are English. HB_LANGMESSAGE numbers everything in
  // one row: months from 6 to 17, weekdays from 18, errors from 39, so error 1 is message 39.
  // Numbers outside the row give an empty string.
  testing::expect_calls({
      {"HB_LANGERRMSG", {1}, "Argument error"},
      {"HB_LANGERRMSG", {21}, "Open error"},
      {"HB_LANGERRMSG", {41}, "Lock Failure"},
      {"HB_LANGERRMSG", {99}, ""},
      {"HB_LANGMESSAGE", {0}, "EN"},
      {"HB_LANGMESSAGE", {6}, "January"},
      {"HB_LANGMESSAGE", {17}, "December"},
      {"HB_LANGMESSAGE", {18}, "Sunday"},
      {"HB_LANGMESSAGE", {33}, "Invalid date"},
      {"HB_LANGMESSAGE", {39}, "Argument error"},
      {"HB_LANGMESSAGE", {-1}, ""},
      {"HB_LANGMESSAGE", {1000}, ""},
  });
}

}  // namespace
}  // namespace xb
