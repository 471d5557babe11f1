// The rules of statement packages that need no program: package names, the
// package list of a directory, group period compatibility and the numbered
// field check.
#include <gtest/gtest.h>

#include <fstream>

#include "linux/group_periods.h"
#include "linux/package_files.h"
#include "support/test_runtime.h"
#include "xbase/table/dbf.h"
#include "xbase/table/table_fixtures.h"

namespace utility {
namespace {

TEST(PackageRules, NamesWithForbiddenCharactersAreRefused) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"AB", true},   {"AB  ", true}, {"A.B", false}, {"A B", false}, {"A/B", false},
               {"", false},    {"    ", false}, {"A*", false},  {"A\"", false}, {"X1", true}};
  for (const Case& c : cases) EXPECT_EQ(X_NAMEVALID(c.name), c.valid) << "'" << c.name << "'";
  EXPECT_EQ(package_file_name("ab ", 'G'), "B_AB_G.DBF");
}

TEST(PackageRules, OnlyCompletePackagesAreListedWhateverTheCase) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  for (const char* f : {"B_AB_G.DBF", "B_AB_S.DBF", "B_AB_R.DBF", "B_AB_C.DBF", "B_X_G.DBF", "b_lo_g.dbf",
                        "b_lo_s.dbf", "b_lo_r.dbf", "b_lo_c.dbf", "B_ODD.DBF", "NOTES.TXT"}) {
    std::ofstream(dir.file(f)) << "x";
  }
  const std::vector<PackageListEntry> list = GETPACK(dir.path);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "AB  ");
  EXPECT_EQ(list[1].name, "LO  ");
  EXPECT_FALSE(list[0].date.empty());
  EXPECT_EQ(package_parts_present(dir.path, "X"), 1);
  EXPECT_EQ(find_package_file(dir.path, "LO", 'R'), dir.file("b_lo_r.dbf"));
}

TEST(PackageRules, CreatingAPartialPackageKeepsItsFilesAsBackups) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  std::ofstream(dir.file("B_X_G.DBF")) << "old groups";
  const std::vector<xb::dbf::Field> fields = {{"COD", 'C', 4, 0, 0}};
  ASSERT_FALSE(CREATEPACK(dir.path, "X", {fields, fields, fields, fields}));
  EXPECT_EQ(package_parts_present(dir.path, "X"), 4);
  EXPECT_EQ(xb::testing::read_bytes(dir.file("B_X_G.BAK")), "old groups");
}

PeriodNames periods(std::initializer_list<const char*> names) {
  PeriodNames p;
  std::size_t i = 0;
  for (const char* n : names) p[i++] = n;
  return p;
}

TEST(PackageRules, GroupsAreCompatibleWhenTheMissingPeriodsFit) {
  PeriodNames full;
  for (int i = 0; i < kPeriodFields; ++i) full[static_cast<std::size_t>(i)] = std::string("P").append(std::to_string(i));
  struct Case {
    const char* what;
    PeriodNames source, destination;
    bool fits;
    PeriodNames merged;
  } cases[] = {
      {"nothing missing", periods({"2024"}), periods({"2023", "2024"}), true, periods({"2023", "2024"})},
      {"one missing, room", periods({"2024", "2025"}), periods({"2023", "2024"}), true,
       periods({"2023", "2024", "2025"})},
      {"fills the first empty fields", periods({"2025", "", "2026"}), periods({"", "2024"}), true,
       periods({"2025", "2024", "2026"})},
      {"no room", periods({"2025"}), full, false, full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(periods_fit(c.source, c.destination), c.fits);
    if (c.fits) {
      EXPECT_EQ(merged_periods(c.source, c.destination), c.merged);
    }
  }
  EXPECT_EQ(X_FLDNAME(7), "CP07");
  EXPECT_EQ(X_FLDNAME(15), "CP15");
}

TEST(PackageRules, NumberedFieldsMustBeThereWithoutGaps) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  auto table_with = [&](int last, int gap) {
    std::vector<xb::dbf::Field> f = {{"CODS", 'C', 4, 0, 0}};
    for (int i = 1; i <= last; ++i) {
      if (i == gap) continue;
      std::string name = "C";
      name.append(i < 10 ? "0" : "").append(std::to_string(i));
      f.push_back({name, 'C', 5, 0, 0});
    }
    return f;
  };
  struct Case {
    int last, gap;
    std::optional<std::string> message;
  } cases[] = {
      {15, 0, std::nullopt},
      {12, 0, "Nu poate fi copiat, pachetul destinatie nu are coloane suficiente !"},
      {15, 7, "Er.structura: pdrd- campul C nu este numerotat continuu !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last * 100 + c.gap);
    const std::string path = dir.file("T.DBF");
    ASSERT_TRUE(xb::table::create_table(path, table_with(c.last, c.gap)));
    xb::table::UseSpec spec;
    spec.path = path;
    spec.new_area = true;
    ASSERT_TRUE(xb::table::work_areas().use(spec));
    EXPECT_EQ(TST_FLD(*xb::table::work_areas().current(), "PDRD", "C", 15), c.message);
    xb::table::work_areas().close(xb::table::work_areas().current_number());
  }
}

}  // namespace
}  // namespace utility
