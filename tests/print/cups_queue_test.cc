// The spool file of a queue job: made afresh by the program at a name no
// other user can foresee, in the temporary directory every user shares.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "print/cups_queue.h"

namespace print::detail {
namespace {

TEST(QueueSpool, AFreshOwnFileAtAnUnforeseeableNameEachTime) {
  char tmpl[] = "/tmp/varmolt-spool-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  const char* was = std::getenv("TMPDIR");
  const std::string saved = was ? was : "";
  ::setenv("TMPDIR", dir.c_str(), 1);
  // What a predictable name would have been, planted as a link to a file.
  const std::string victim = dir + "/victim";
  { std::FILE* f = std::fopen(victim.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  for (int n = 1; n <= 3; ++n) {
    const std::string planted = dir + "/varmolt-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".prq";
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
  }
  const std::string a = queue_spool_name();
  const std::string b = queue_spool_name();
  if (was) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    EXPECT_EQ(name.rfind(dir + "/varmolt-", 0), 0u) << name;
    EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
    struct ::stat st {};
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_EQ(std::filesystem::file_size(victim), 4u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace print::detail
