// H_CHMOD, H_RATTRIB and GETSHORTFILENAME as stored expressions call them:
// the mode set and read back, and arguments of the wrong kind answering -1
// with nothing changed.
#include "platform/file_modes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/table_fixtures.h"

namespace platform {
namespace {

// Each call is made from expression text, then the file is checked with stat, so a refused call is
// also shown to have left the mode alone.
TEST(FileModes, SetReadAndRefuseWrongArguments) {
  static std::once_flag once;
  std::call_once(once, [] { register_file_mode_functions(*xb::process_registry()); });
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  const std::string file = dir.file("f.txt");
  xb::testing::write_bytes(file, "x");
  ::chmod(file.c_str(), 0600);
  // A public variable lets the expressions name the file without quoting its path inside their
  // text.
  xb::rt().vars.declare_public("X_F", xb::Value(file));
  struct Case {
    const char* call;
    double result;
    unsigned mode_after;
  };
  // The order matters, since all cases share one file: 0774 from the first call must survive every
  // refusal until 420 (6*64 + 4*8 + 4 = 0644) replaces it.
  const Case cases[] = {
      {"H_CHMOD(X_F, 508)", 0, 0774},  // 508 = 0774
      {"H_RATTRIB(X_F)", S_IFREG | 0774, 0774},
      {"H_CHMOD(X_F, '644')", -1, 0774},
      {"H_CHMOD(X_F)", -1, 0774},
      {"H_CHMOD(1, 420)", -1, 0774},
      {"H_CHMOD(X_F, -1)", -1, 0774},
      {"H_CHMOD(X_F, 4.5)", -1, 0774},
      {"H_CHMOD(X_F + 'x', 420)", -1, 0774},
      {"H_CHMOD(X_F, 420)", 0, 0644},
      {"H_RATTRIB(X_F + 'x')", -1, 0644},
      {"H_RATTRIB(12)", -1, 0644},
  };
  for (const Case& c : cases) {
    // -99 is no expected result, so an answer that is not a number fails instead of passing for
    // -1.
    EXPECT_EQ(xb::eval_text(c.call).num_or(-99), c.result) << c.call;
    struct ::stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode_after) << c.call;
  }
  // Only the file type is compared; the directory's permission bits are masked out.
  EXPECT_EQ(static_cast<unsigned>(xb::eval_text("H_RATTRIB('" + dir.path + "')").num()) & S_IFMT, unsigned{S_IFDIR});
  EXPECT_EQ(xb::eval_text("GETSHORTFILENAME('C:\\Program Files\\a b.txt')").str(), "C:\\Program Files\\a b.txt");
}

}  // namespace
}  // namespace platform
