/*
 * Checks how values are turned into console text and how the output routines join and route them.
 * Items are separated by one blank, QOUT puts a line break before its items and QQOUT does not.
 * Output is read back from the runtime's captured console stream.
 */
#include "xbase/io/console.h"

#include <sstream>

#include "io_fixture.h"

namespace xb::io {
namespace {

using testing::IoTest;

using Console = IoTest;

// The whole part fills 10 columns and decimals are added after it, so 2.25 takes 13.
TEST_F(Console, ValuesAsTheConsoleShowsThem) {
  const Value rows[] = {Value(5),          Value(-12),     Value::number(1.5, 1), Value(2.25),
                        Value(Date::from_ymd(2025, 1, 15)), Value(true),
                        Value(false),      Value(),        Value(make_array()),   Value("text")};
  const char* shown[] = {"         5", "       -12", "         1.5", "         2.25", "15/01/2025",
                         ".T.",        ".F.",        "NIL",          "{...}",         "text"};
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(console_text(rows[i]), shown[i]) << i;
}

TEST_F(Console, QoutStartsALineAndQqoutContinuesIt) {
  run("QQOUT", {Value("Total:"), Value(5)});
  run("QOUT", {Value("next"), Value(true)});
  run("QOUT", {});
  run("QQOUT", {Value("end")});
  EXPECT_EQ(t.console.str(), "Total:          5\nnext .T.\nend");
}

TEST_F(Console, ConsoleOffSilencesOnlyQout) {
  rt().settings.console = false;
  run("QOUT", {Value("hidden")});
  run("QQOUT", {Value("hidden")});
  run("OUTSTD", {Value("shown"), Value(1)});
  EXPECT_EQ(t.console.str(), "shown          1");

  std::ostringstream err;
  set_error_stream(&err);
  run("OUTERR", {Value("oops"), Value(false)});
  EXPECT_EQ(err.str(), "oops .F.");
  EXPECT_EQ(t.console.str(), "shown          1");
  // The stream is a local, so it must be detached before it goes out of scope.
  set_error_stream(nullptr);
}

}  // namespace
}  // namespace xb::io
