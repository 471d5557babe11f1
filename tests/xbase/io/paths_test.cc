/*
 * Checks file name masks, the lookup of a name's stored spelling on disk, and the splitting and
 * merging of names. Two of the tests run over tables of expected results, while the spelling test
 * makes a real directory and file first, since its answers depend on what is on disk.
 */
#include "xbase/io/paths.h"

#include <memory>
#include <vector>

#include "io_fixture.h"

namespace xb::io {
namespace {

using testing::IoTest;

using Paths = IoTest;

struct MaskCase {
  const char* mask;
  const char* name;
  bool match;
};

TEST_F(Paths, ClassicMasks) {
  // A mask ending in ".*" also accepts a name with no dot, so "abc.*" takes "ABC"; but "*.dbf"
  // still needs its dot and refuses "dbf".
  const std::vector<MaskCase> cases = {
      {"*.*", "ANY", true},       {"*.*", "a.b.c", true},    {"*", ".", true},
      {"*.dbf", "X.DBF", true},   {"*.dbf", "X.DBFX", false}, {"*.dbf", "dbf", false},
      {"A?C.*", "abc.txt", true}, {"A?C.*", "ac.txt", false}, {"abc.*", "ABC", true},  // no extension
      {"a*.*", "abc", true},      {"*.", "README", true},     {"*.", "a.txt", false},
      {"*x*y", "axbxcy", true},   {"*x*y", "axbxcyz", false}, {"???", "ab", false},
      {"B_*_G.DBF", "b_ab_g.dbf", true},
  };
  for (const MaskCase& c : cases) EXPECT_EQ(mask_match(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(Paths, CaseIsResolvedInTheLastComponentOnly) {
  std::filesystem::create_directory(path("Dir"));
  make_file("Dir/Table.DBF", "");
  EXPECT_EQ(resolve_case(path("Dir/table.dbf")), path("Dir/Table.DBF"));
  EXPECT_EQ(resolve_case(path("Dir/Table.DBF")), path("Dir/Table.DBF"));
  EXPECT_EQ(resolve_case(path("dir/table.dbf")), path("dir/table.dbf"));  // the directory is as written
  EXPECT_EQ(resolve_case(path("Dir/other.dbf")), path("Dir/other.dbf"));  // nothing to match
  // The last component may itself be a directory: "DIR" comes back as "Dir".
  EXPECT_EQ(resolve_case(path("DIR")), path("Dir"));
}

TEST_F(Paths, NameSplitAndMerge) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/data/ledger.dbf", "/data/", "ledger", ".dbf"}, {"ledger", "", "ledger", ""},
      {"a/b.c/name", "a/b.c/", "name", ""},            {"x.tar.gz", "", "x.tar", ".gz"},
      {"/home/.profile", "/home/", ".profile", ""},    {"dir/", "dir/", "", ""},
  };
  for (const Case& c : cases) {
    auto dir = std::make_shared<Value>();
    auto name = std::make_shared<Value>();
    auto ext = std::make_shared<Value>();
    // Starts as the number 5, so that the empty text checked below proves the routine wrote to
    // this reference.
    auto drive = std::make_shared<Value>(Value(5));
    run("HB_FNAMESPLIT", {Value(c.path), make_ref(dir), make_ref(name), make_ref(ext), make_ref(drive)});
    EXPECT_EQ(dir->str(), c.dir) << c.path;
    EXPECT_EQ(name->str(), c.name) << c.path;
    EXPECT_EQ(ext->str(), c.ext) << c.path;
    EXPECT_EQ(drive->str(), "");
    EXPECT_EQ(run("HB_FNAMEMERGE", {Value(c.dir), Value(c.name), Value(c.ext)}).str(), c.path);
  }
  // Merging supplies what the parts lack: a slash after "/d" and a dot before "dbf".
  EXPECT_EQ(run("HB_FNAMEMERGE", {Value("/d"), Value("x"), Value("dbf")}).str(), "/d/x.dbf");
}

}  // namespace
}  // namespace xb::io
