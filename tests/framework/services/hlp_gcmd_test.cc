// The general commands' pick list: only the enabled commands of the prefix
// are listed; the three typing modes; Esc changes nothing.
#include "framework/services/gcmd_pick_list.h"

#include <gtest/gtest.h>

#include "framework/ui/ui_support.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/term.h"

namespace services {
namespace {

using xb::Value;

// Reads the pending keys by index, in order, and writes code 537 (Ctrl Y) as '^', so a Ctrl Y
// followed by AC1 compares as "^AC1".
std::string typed() {
  std::string out;
  for (std::size_t i = 0; i < xb::keyboard().pending(); ++i) {
    const int code = xb::keyboard().pending_at(i);
    out += code == 537 ? '^' : static_cast<char>(code);
  }
  return out;
}

TEST(GeneralCommandsPickList, ListsTheEnabledCommandsOfThePrefixAndTypesByMode) {
  struct Case {
    const char* name;
    // True types Ctrl Y before the code, false the code alone, and an empty Value types nothing.
    Value typing;
    bool down;      // the second line chosen
    bool escape;
    bool chosen;
    std::string typed;
    // Codes come back padded to six characters, so AC1 is expected as "AC1" and three spaces.
    std::string standing;  // the code the table stands on afterwards
  };
  const Case cases[] = {
      {"Ctrl Y and the code", Value(true), true, false, true, "^AC1   ", "AC1   "},
      {"the code alone", Value(false), false, false, true, "AB1   ", "AB1   "},
      {"nothing typed, the table on the choice", Value(), true, false, true, "", "AC1   "},
      {"Esc", Value(true), true, true, false, "", "AB1   "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ui::testing::Console c;
    ui::testing::ScratchDir dir;
    ui::testing::make_color_table(dir.file("CUL"), {{"BACKGROUND"}, {"", true, "W/B"}, {"HELP", true, "N/BG"}});
    // The disabled AB2 lies between AB1 and AC1, so a single Down reaches AC1 only if the list
    // skips it.
    ui::testing::make_gcmd_catalogued(dir.file("GCMD"), 1,
                                      {{"AB1", "Alfa", true, ""}, {"AB2", "Beta", false, ""}, {"AC1", "Gama", true, ""}, {"XY", "Delta", true, ""}});
    ASSERT_TRUE(xb::testing::use(dir.file("GCMD.DBF"), "gcmd", true, true));
    xb::table::WorkArea& gcmd = xb::table::current_table();
    // Gives Esc a known place to keep: after Down and Esc the table must still stand here, on AB1.
    gcmd.go_to(1);
    if (k.down) c.script().key("Down").wait(0.5);
    // The keys are queued before the call, because the list reads them while it runs.
    c.script().key(k.escape ? "Esc" : "Enter");
    // The prefix is passed in lower case and must still match the upper-case codes.
    EXPECT_EQ(HLP_GCMD(Value(), Value(), Value(), Value("a"), Value(), k.typing), k.chosen);
    const std::string screen = c.term.dump();
    EXPECT_NE(screen.find("AB1"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Gama"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("AB2"), std::string::npos) << screen;  // disabled
    EXPECT_EQ(screen.find("Delta"), std::string::npos) << screen;  // another prefix
    EXPECT_EQ(typed(), k.typed);
    EXPECT_EQ(gcmd.get(gcmd.field_index("COD")).str(), k.standing);
  }
}

}  // namespace
}  // namespace services
