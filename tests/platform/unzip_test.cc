// Reading zipinfo's long listing and judging each entry before anything is
// unpacked.
#include <gtest/gtest.h>

#include "platform/unzip.h"

namespace platform {
namespace {

TEST(ZipListing, ReadsEntryLinesAndPassesOverTheRest) {
  const std::string listing =
      "Archive:  t.zip\n"
      "Zip file size: 591 bytes, number of entries: 4\n"
      "drwxr-xr-x  3.0 unx        0 bx        0 stor 26-Dec-13 08:43 d/\n"
      "-rw-r--r--  3.0 unx        6 tx        6 stor 26-Dec-13 08:43 d/a.txt\n"
      "-rw-r--r--  3.0 unx     1234 tx       22 defN 26-Dec-13 08:43  two  blanks\n"
      "lrwxrwxrwx  3.0 unx       11 bx       11 stor 26-Dec-13 08:43 lnk\n"
      "?rw-------  2.0 unx        1 b-        1 stor 26-Dec-13 08:43 c^Ad\n"
      "5 files, 1252 bytes uncompressed, 40 bytes compressed:  0.0%\n";
  // Five entries are expected although the heading says 4: they come from the entry lines
  // themselves, and the two heading lines and the totals line are passed over.
  const std::vector<ZipEntry> e = parse_zip_listing(listing);
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].kind, 'd');
  EXPECT_EQ(e[0].name, "d/");
  EXPECT_EQ(e[1].name, "d/a.txt");
  EXPECT_EQ(e[1].size, 6u);
  // Exactly one blank separates the time from the name, so the second one belongs to the name, as
  // does the double blank inside it.
  EXPECT_EQ(e[2].name, " two  blanks");
  EXPECT_EQ(e[2].size, 1234u);
  EXPECT_EQ(e[3].kind, 'l');
  EXPECT_EQ(e[4].kind, '?');
}

TEST(ZipListing, JudgesEntries) {
  struct Case {
    char kind;
    const char* name;
    const char* fault;
  };
  // ".." is refused as a whole path component at the start, in the middle or at the end, but
  // "a..b.txt" passes. zipinfo shows a control character as a caret and a letter, so "c^Ad" is
  // refused for that notation. "a\..\x" is reported for its backslashes, not for leaving the
  // directory.
  const Case cases[] = {
      {'-', "a.txt", ""},
      {'d', "dir/", ""},
      {'-', "dir/sub/a..b.txt", ""},
      {'?', "no-type-given.txt", ""},
      {'-', "../evil", "iese din catalogul destinatie"},
      {'-', "a/../../x", "iese din catalogul destinatie"},
      {'-', "a/..", "iese din catalogul destinatie"},
      {'-', "/etc/passwd", "nume absolut"},
      {'-', "C:/x", "nume absolut"},
      {'-', "a\\..\\x", "bara inversa in nume"},
      {'-', "c^Ad", "caracter de control in nume"},
      {'l', "link", "legatura simbolica"},
      {'c', "dev", "tip de intrare nepermis"},
  };
  // An empty fault means the entry is accepted. The size is 1 throughout, so only kind and name
  // decide.
  for (const Case& c : cases) EXPECT_EQ(zip_entry_fault({c.kind, 1, c.name}), c.fault) << c.name;
}

}  // namespace
}  // namespace platform
