// The applications' pick list over a started data directory: the code
// typed for the record chosen, the colour mode typing nothing and standing
// on the choice, Esc changing nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/services/app_records.h"
#include "framework/services/begin.h"
#include "framework/services/service_fixture.h"
#include "framework/services/startup_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace services {
namespace {

struct Case {
  const char* name;
  bool colours;
  const char* keys;  // "E" Enter, "X" Esc
  bool chosen;
  std::string typed;  // Ctrl Y as "^"
};

TEST(ApplicationsPickList, TypesTheCodeOrStandsOnTheColourFile) {
  const Case cases[] = {
      {"a choice", false, "E", true, "^B"},
      {"the colour mode types nothing", true, "E", true, ""},
      {"Esc", false, "X", false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ::unsetenv("H_FIL0");
    testing::ServiceRuntime t;
    t.runtime.set_clock(std::make_unique<xb::VirtualClock>());
    xb::testing::TempDir dir;
    testing::Application app;
    testing::make_data_dir(dir.path, {});
    H_BEGIN(dir.path);
    TableUse apl;
    ASSERT_TRUE(apl.open(xb::Value("apl"), "R"));
    xb::table::work_areas().select(0);
    const int caller = xb::table::work_areas().current_number();
    for (const char* c = k.keys; *c; ++c) t.terminal->script().key(*c == 'E' ? "Enter" : "Esc");
    EXPECT_EQ(HLP_APL(xb::Value(2), xb::Value(), xb::Value(), xb::Value(true), k.colours), k.chosen);
    std::string typed;
    for (std::size_t i = 0; i < xb::keyboard().pending(); ++i) {
      const int code = xb::keyboard().pending_at(i);
      typed += code == 537 ? '^' : static_cast<char>(code);
    }
    EXPECT_EQ(typed, k.typed);
    EXPECT_EQ(xb::table::work_areas().current_number(), caller);
    apl.close();
  }
}

}  // namespace
}  // namespace services
