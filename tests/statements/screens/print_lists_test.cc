// The lists of the statement screens through the report generator, over
// the demo's tables, to disk lists.
#include "statements/screens/print_lists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "framework/services/catalog.h"
#include "print/job.h"
#include "print/report.h"
#include "screens_fixture.h"
#include "xbase/blanks.h"

namespace statements::screens {
namespace {

std::string listed(testing::Demo& d, const char* alias, print::PrintObject o) {
  xb::table::work_areas().select(services::slot_of(alias));
  xb::table::current_table().go_top();
  EXPECT_TRUE(print::run_job(o, [&] { print::H_REPORT(o, xb::Value()); }));
  std::ifstream in(d.dir.path + "/LISTE/" + xb::trim(o.code()) + ".LST", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PrintLists, StatementsAreCountedAndRowsGoByStatement) {
  testing::Demo d;
  d.with_tables("sitb,grsd,drdb", [&] {
    xb::table::WorkArea& sitb = xb::table::aliased_table("sitb");
    std::vector<std::string> codes;
    for (sitb.go_top(); !sitb.eof(); sitb.skip(1)) codes.push_back(xb::trim(sitb.get(sitb.field_index("COD")).str()));
    ASSERT_FALSE(codes.empty());
    const std::string statements = listed(d, "sitb", statements_list());
    for (const std::string& c : codes) EXPECT_NE(statements.find(" " + c), std::string::npos) << c;
    EXPECT_NE(statements.find(" TOTAL SITUATII: " + std::to_string(codes.size())), std::string::npos) << statements;
    const std::string rows = listed(d, "drdb", rows_list());
    EXPECT_NE(rows.find("SITUATIA: " + codes.front()), std::string::npos) << rows.substr(0, 600);
    const std::string groups = listed(d, "grsd", groups_list());
    EXPECT_NE(groups.find("Perioadele coloanelor"), std::string::npos) << groups.substr(0, 600);
  });
}

}  // namespace
}  // namespace statements::screens
