// Two workstations on one demo directory, each with its own runtime: the
// second save of a statement header is refused and the first kept; an
// initialisation saved while the other station holds the values file (as
// an extraction does) waits with the retry message and loses nothing.
#include <gtest/gtest.h>

#include "framework/services/blanks.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statements/tables/lookups.h"
#include "xbase/table/areas.h"
#include "xbase/term/virtual_clock.h"

namespace statements::screens {
namespace {

TEST(TwoStations, TheSecondHeaderSaveIsRefusedAndTheFirstKept) {
  testing::Demo a;
  testing::Station b(a.dir.path);
  // Station A edits A001; while its form is open (F10), station B edits and
  // saves the same header.
  a.as_current([&] {
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(10)), "", ui::native([&b](std::span<const xb::Value>) {
      b.as([] {
        services::TableUse use;
        ASSERT_TRUE(use.open(xb::Value("sitb")));
        ASSERT_TRUE(VF_SITB("A001").found);
        RecordScreen screen("sitb", "E");
        screen.read();
        screen.set("DENUM", xb::Value("Bilantul statiei 2"));
        EXPECT_EQ(screen.save(), services::SaveResult::Saved);
        use.close();
      });
      return xb::Value();
    })));
    a.keys("Ctrl+Y\n\"Bilantul statiei 1\"\nF10\nCtrl+W\n");
    const std::string screen = a.screen_when_waiting([&] {
      a.with_tables("sitb,drdb", [] {
        ASSERT_TRUE(VF_SITB("A001").found);
        OP_SITB(xb::Value("E"), xb::Value());
      });
    });
    EXPECT_NE(screen.find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"), std::string::npos) << screen;
  });
  b.as([] {
    services::TableUse use;
    ASSERT_TRUE(use.open(xb::Value("sitb")));
    const Lookup l = VF_SITB("A001");
    EXPECT_EQ(services::rtrim(l.name), "Bilantul statiei 2");
    EXPECT_EQ(l.counter, 1);
    use.close();
  });
}

TEST(TwoStations, AnInitialisationWaitsForTheValuesFileAndLosesNothing) {
  testing::Demo a;
  testing::Station b(a.dir.path);
  // Station B holds the values file, as an extraction does, and lets it go
  // three seconds later.
  services::TableUse* held = nullptr;
  services::TableUse b_use;
  b.as([&] {
    ASSERT_TRUE(b_use.open(xb::Value("rndb")));
    ASSERT_TRUE(xb::table::aliased_table("rndb").lock_file());
    held = &b_use;
  });
  a.as_current([&] {
    std::string waiting;  // A's screen while it waits
    a.clock->after(3.0, [&a, &b, &waiting] {
      waiting = a.terminal.dump();
      b.as([] { xb::table::aliased_table("rndb").unlock(); });
    });
    // Init.grupa on A (initialised: an edit), " Da ", a new label, Ctrl W, D.
    a.keys("Left\nEnter\nLeft\nEnter\nCtrl+Y\n\"Anul 2023 bis\"\nCtrl+W\n\"D\"\nEnter\nwait 10\nEsc\n");
    EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
    EXPECT_NE(waiting.find("Incerc sa blochez fisierul"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("RINDAT"), std::string::npos) << waiting;
    a.with_tables("grsi", [] {
      ASSERT_TRUE(VF_GRSI("A").found);
      xb::table::WorkArea& grsi = xb::table::aliased_table("grsi");
      EXPECT_EQ(services::rtrim(grsi.raw(grsi.field_index("CP_S"))), "Anul 2023 bis");
    });
  });
  b.as([&] { held->close(); });
}

}  // namespace
}  // namespace statements::screens
