// The groups of the utility edition on the demo directory: the definition
// window only, add doing nothing, all 15 periods on the form and none
// checked, a group with statements deleted without looking for them.
#include <gtest/gtest.h>

#include "platform/workstation.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace statements::screens {
namespace {

std::string utility_group_period(int n) {
  xb::table::WorkArea& grsd = xb::table::aliased_table("grsd");
  const std::string name = n < 10 ? "CP0" + std::to_string(n) : "CP" + std::to_string(n);
  return xb::trim(std::string(grsd.raw(grsd.field_index(name))));
}

TEST(UtilityGroups, DefinitionOnlyNoAddNoChecksAndDeleteWithStatements) {
  testing::Demo d;
  xb::rt().state<platform::Edition>().linux_utility = true;
  d.snapshots();

  // "OP-CRT" opens the definition window; adding and choosing do nothing.
  d.keys("F10\nEsc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  EXPECT_NE(d.shot(0).find("Grupe de situatii"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(0).find("Listare selectiva"), std::string::npos) << d.shot(0);
  EXPECT_EQ(d.shot(0).find("Init.grupa"), std::string::npos) << d.shot(0);
  d.with_tables("grsd,grsi,drdb", [] {
    ASSERT_TRUE(VF_GRSD("A").found);
    EXPECT_TRUE(GRSD_ADD("r"));  // no form: no key is waited for
    EXPECT_TRUE(ALEGERE(xb::Value()));
  });

  // A referenced period renamed to the name of another, and the 15th period
  // (beyond the 12 a 25-row screen shows in VARMOLT) filled.
  std::string keys = "Down\nDown\nCtrl+Y\n\"AN PRECEDENT\"\n";
  for (int n = 2; n < 15; ++n) keys += "Down\n";
  keys += "\"P15\"\nCtrl+W\n";
  d.keys(keys.c_str());
  d.with_tables("grsd,grsi,drdb", [] {
    ASSERT_TRUE(VF_GRSD("A").found);
    EXPECT_TRUE(GRSD_EDIT());
  });
  d.with_tables("grsd", [] {
    ASSERT_TRUE(VF_GRSD("A").found);
    EXPECT_EQ(utility_group_period(1), "AN PRECEDENT");
    EXPECT_EQ(utility_group_period(2), "AN PRECEDENT");
    EXPECT_EQ(utility_group_period(15), "P15");
  });

  // The group has statements: deleted all the same after "D".
  d.keys("\"D\"\nEnter\n");
  d.with_tables("grsd,grsi,drdb", [] {
    ASSERT_TRUE(VF_GRSD("A").found);
    EXPECT_TRUE(GRSD_DELETE());
  });
  d.with_tables("grsd", [] { EXPECT_FALSE(VF_GRSD("A").found); });
  xb::rt().state<platform::Edition>().linux_utility = false;
}

}  // namespace
}  // namespace statements::screens
