/*
 * Checks type and emptiness tests, IIF, GETENV and TRANSFORM, called by name with tables of
 * arguments and results. GETENV reads the environment of the test process itself, so its test sets
 * its own variable and removes it at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "xbase/stdlib/call_checks.h"
#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

Value misc_nil() { return Value(); }

TEST(MiscFunctions, TypesAndEmptiness) {
  TestRuntime t;
  // The cell holds an empty date, so VALTYPE and EMPTY must look through the reference to answer
  // "D" and true.
  auto cell = std::make_shared<Value>(Value(Date{}));
  // A string of blanks, tabs and line ends counts as empty, but a number must be exactly zero:
  // 0.001 is not empty. IIF without its third argument gives NIL.
  testing::expect_calls({
      {"VALTYPE", {misc_nil()}, "U"},
      {"VALTYPE", {1}, "N"},
      {"VALTYPE", {"a"}, "C"},
      {"VALTYPE", {Date{}}, "D"},
      {"VALTYPE", {true}, "L"},
      {"VALTYPE", {Value(make_array())}, "A"},
      {"VALTYPE", {Value(make_hash())}, "H"},
      {"VALTYPE", {Value(make_block([](std::span<const Value>) { return Value(); }))}, "B"},
      {"VALTYPE", {make_ref(cell)}, "D"},
      {"EMPTY", {misc_nil()}, true},
      {"EMPTY", {0}, true},
      {"EMPTY", {0.001}, false},
      {"EMPTY", {" \t\r\n"}, true},
      {"EMPTY", {" x"}, false},
      {"EMPTY", {Date{}}, true},
      {"EMPTY", {false}, true},
      {"EMPTY", {Value(make_array())}, true},
      {"EMPTY", {make_ref(cell)}, true},
      {"IIF", {true, 1, 2}, 1},
      {"IIF", {false, 1, 2}, 2},
      {"IIF", {false, 1}, misc_nil()},
  });
  // The condition must be a logical; the number 1 is not taken as true.
  testing::expect_errors({{"IIF", {1, 1, 2}, ErrorCode::Arg, 1139}});
}

TEST(MiscFunctions, Getenv) {
  TestRuntime t;
  ::setenv("VARMOLT_STDLIB_PROBE", "on", 1);
  ::unsetenv("VARMOLT_STDLIB_ABSENT");
  // The second argument is used only when the variable is not set or the name is NIL.
  testing::expect_calls({
      {"GETENV", {"VARMOLT_STDLIB_PROBE"}, "on"},
      {"GETENV", {"VARMOLT_STDLIB_PROBE", "off"}, "on"},
      {"GETENV", {"VARMOLT_STDLIB_ABSENT"}, ""},
      {"GETENV", {"VARMOLT_STDLIB_ABSENT", "off"}, "off"},
      {"GETENV", {misc_nil(), "off"}, "off"},
  });
  ::unsetenv("VARMOLT_STDLIB_PROBE");
}

TEST(MiscFunctions, TransformByName) {
  TestRuntime t;
  // "@E" swaps point and comma, and the result fills the ten places of its picture.
  testing::expect_calls({
      {"TRANSFORM", {1234.5, "@E 999,999.99"}, "  1.234,50"},
      {"TRANSFORM", {"abc", "@!"}, "ABC"},
      {"TRANSFORM", {Date::from_ymd(2025, 12, 31), "@D"}, "31/12/2025"},
      {"TRANSFORM", {true, misc_nil()}, "T"},
      {"TRANSFORM", {5, ""}, "         5"},
  });
  // NIL is allowed as the picture but not as the value, and a picture that is given must be a
  // string.
  testing::expect_errors({
      {"TRANSFORM", {misc_nil(), "@!"}, ErrorCode::Arg, 1122},
      {"TRANSFORM", {Value(make_array()), ""}, ErrorCode::Arg, 1122},
      {"TRANSFORM", {"ab", 5}, ErrorCode::Arg, 1122},
  });
}

}  // namespace
}  // namespace xb
