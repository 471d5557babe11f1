// The official files filled through the demo's general command: group B's
// " Operatii " offers "Completare bilant DGFPJ", whose script runs
// OP_EXPDGFPJ by name.
#include <gtest/gtest.h>

#include "framework/services/gcmd.h"
#include "framework/services/table_access.h"
#include "framework/ui/records.h"
#include "official_fixture.h"
#include "statements/screens/entries.h"
#include "statement_tables/lookups.h"

namespace formula {
namespace {

TEST(OfficialMenu, GroupBsOperationsFillTheFiles) {
  testing::OfficialDemo d;
  d.values({{"B10", "010", {"1234.50", "7"}}});
  services::TableUse use;
  ASSERT_TRUE(use.open(xb::Value(xb::make_array({xb::Value("grsd"), xb::Value("sitb"), xb::Value("gcmd")}))));
  ASSERT_TRUE(statements::VF_GRSD("B").found);
  // The pull-down of " Operatii " for the highlighted group B.
  const xb::Value command(xb::make_array({xb::Value(" Operatii "), xb::Value(), xb::Value(), xb::Value()}));
  statements::screens::BLD_PULLDWN(command);
  const xb::Value items = command.arr().at1(2);
  ASSERT_TRUE(items.is_array());
  ASSERT_GE(items.arr().size(), 1u);
  EXPECT_EQ(items.arr().at1(1).arr().at1(1).str_or(), "Completare bilant DGFPJ");
  // Its command, run as the item runs it.
  d.keys("Enter\nEnter\n");
  std::string status;
  d.screen_when_waiting([&] { services::GCMD_EXEC("EBILAN", "", status); });
  use.close();
  const std::string check = testing::python(
      "import dbfread\n"
      "u = list(dbfread.DBF('" + d.unit_file() + "'))\n"
      "t = list(dbfread.DBF('" + d.data_file() + "'))\n"
      "print(len(u), u[0]['CODI'], u[0]['DENI'], len(t), t[0]['F10_0101'], t[0]['F10_0102'], t[0]['F20_0101'])\n",
      d.dir);
  EXPECT_EQ(check, "1 11223344 DEMO CONSTRUCT SA 1 1234.5 7.0 0.0\n");
}

}  // namespace
}  // namespace formula
