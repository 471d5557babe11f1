/*
 * Calls the console functions by name through the expression evaluator, on headless terminals of
 * two sizes. The size query must follow the terminal, while the other calls must give the same
 * fixed answers on both and leave the screen and the console stream untouched.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <mutex>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/term.h"

namespace platform {
namespace {

TEST(Console, OperationsOnATerminal) {
  static std::once_flag once;
  // The registry belongs to the process, so the functions are registered once even if the test is
  // repeated.
  std::call_once(once, [] { register_console_functions(*xb::process_registry()); });
  const struct {
    int rows, cols;
  } sizes[] = {{25, 80}, {40, 132}};
  for (const auto& size : sizes) {
    xb::testing::TestRuntime t;
    xb::use_headless(size.rows, size.cols);
    // Taken before any call, over the whole screen; the corners are inclusive, hence the minus
    // one.
    const xb::ScreenImage before = xb::screen().save(0, 0, size.rows - 1, size.cols - 1);
    EXPECT_EQ(xb::eval_text("H_READCONSOLESIZE()[1]").num(), size.cols);
    EXPECT_EQ(xb::eval_text("H_READCONSOLESIZE()[2]").num(), size.rows);
    EXPECT_TRUE(xb::eval_text("SETCONSOLETITLE('VARMOLT - /date')").logical());
    EXPECT_TRUE(xb::eval_text("DELCLOSEMENU()").logical());
    EXPECT_EQ(xb::eval_text("FINDWINDOW('VARMOLT')").num(), 0);
    EXPECT_FALSE(xb::eval_text("SHOWWINDOW(12)").logical());
    EXPECT_TRUE(xb::eval_text("GETCONSOLEFONT()").is_nil());
    EXPECT_FALSE(xb::eval_text("SETCONSOLEFONT({'Lucida', 16})").logical());
    EXPECT_EQ(xb::screen().save(0, 0, size.rows - 1, size.cols - 1), before);  // nothing written
    EXPECT_EQ(t.console.str(), "");
  }
}

}  // namespace
}  // namespace platform
