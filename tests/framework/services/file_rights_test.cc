// The shared rights in both programs: H_HFDATTRIB over the cases of the
// policy (added bits, bits kept, a missing path, stat or chmod failing), and
// each routine that makes a directory or writes a file leaving it writable
// for the group under a umask of 022.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "framework/services/directories.h"
#include "framework/services/service_fixture.h"
#include "framework/services/text_channels.h"
#include "platform/workstation.h"
#include "xbase/runtime.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

unsigned rights_mode(const std::string& path) {
  struct ::stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The machine's file system whose stat or chmod fail on chosen paths.
struct RightsFailingFs final : xb::PosixFileSystem {
  std::string stat_fails, chmod_fails;
  int stat(const std::string& path, struct ::stat* st) override {
    if (!stat_fails.empty() && path.find(stat_fails) != std::string::npos) {
      errno = EIO;
      return -1;
    }
    return PosixFileSystem::stat(path, st);
  }
  int chmod(const std::string& path, unsigned mode) override {
    if (!chmod_fails.empty() && path.find(chmod_fails) != std::string::npos) {
      errno = EPERM;
      return -1;
    }
    return PosixFileSystem::chmod(path, mode);
  }
};

TEST(SharedRights, PolicyCasesInBothPrograms) {
  for (const bool utility : {false, true}) {
    SCOPED_TRACE(utility ? "VARMOLTU" : "VARMOLT");
    ServiceRuntime t;
    xb::rt().state<platform::Edition>().linux_utility = utility;
    xb::testing::TempDir dir;
    auto fs = std::make_unique<RightsFailingFs>();
    RightsFailingFs& faults = *fs;
    xb::rt().set_fs(std::move(fs));
    struct Case {
      const char* name;
      bool directory;
      unsigned before;  // 0: not made
      bool result;
      unsigned after;
    };
    const Case cases[] = {
        {"f644", false, 0644, true, 0774}, {"f777", false, 0777, true, 0777}, {"d755", true, 0755, true, 0775},
        {"f600", false, 0600, true, 0774}, {"missing", false, 0, false, 0},
        // stat fails after the existence test; chmod fails: false, unchanged.
        {"stat_fails", false, 0644, false, 0644}, {"chmod_fails", false, 0644, false, 0644},
    };
    faults.stat_fails = "stat_fails";
    faults.chmod_fails = "chmod_fails";
    for (const Case& c : cases) {
      const std::string path = dir.file(c.name);
      if (c.before) {
        if (c.directory) {
          ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        } else {
          xb::testing::write_bytes(path, "x");
        }
        ::chmod(path.c_str(), c.before);
      }
      EXPECT_EQ(H_HFDATTRIB(path), c.result) << c.name;
      EXPECT_EQ(rights_mode(path), c.after) << c.name;
    }
  }
}

TEST(SharedRights, WhatTheProgramMakesStaysWritableForTheGroup) {
  ServiceRuntime t;  // VARMOLT: the same rights as the utility edition
  xb::testing::TempDir dir;
  const mode_t was = ::umask(022);
  ASSERT_TRUE(H_MD(dir.file("a/b")));
  EXPECT_EQ(rights_mode(dir.file("a")), 0775u);
  EXPECT_EQ(rights_mode(dir.file("a/b")), 0775u);

  xb::testing::write_bytes(dir.file("src.txt"), "x");
  ASSERT_TRUE(H_COPYFILE(dir.file("src.txt"), dir.file("a/copy.txt")));
  ASSERT_TRUE(H_OPENOUT(dir.file("a/out.txt")));
  ASSERT_TRUE(H_PUTLINE("rind"));
  ASSERT_TRUE(H_CLOSEOUT());
  ASSERT_TRUE(H_MEMOWRIT(dir.file("a/memo.txt"), "text"));
  for (const char* name : {"a/copy.txt", "a/out.txt", "a/memo.txt"}) EXPECT_EQ(rights_mode(dir.file(name)), 0774u) << name;
  ::umask(was);
}

}  // namespace
}  // namespace services
