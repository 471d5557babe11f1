// Two workstations on one demo directory, each with its own runtime: the
// second save of a statement header is refused and the first kept; an
// initialisation saved while the other station holds the values file (as
// an extraction does) waits with the retry message and loses nothing.
#include <gtest/gtest.h>

#include "framework/services/blanks.h"
#include "screens_fixture.h"
#include "formula/extraction/runs.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statement_tables/lookups.h"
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

// Station 2 extracts group A's statement A001 while station 1 saves A's
// initialisation: station 1's save waits for the values file with the
// retry message and, the wait used up, is abandoned; the extraction ends
// with every value, and station 1's next save goes through. (A bracketed
// formula of A001 lets station 1 act in the middle of the extraction.)
TEST(TwoStations, AnInitialisationSavedDuringAnExtractionWaitsAndLosesNothing) {
  testing::Demo a;
  a.with_tables("drdb,sitb", [] { testing::add_data_row("A001", "9990", "(TSTATIA1())"); });
  testing::Station b(a.dir.path);
  std::string waiting;  // station 1's screen while it waits
  int counter = -1;     // of A's initialisation before
  a.as_current([&] { a.with_tables("grsi", [&] { counter = VF_GRSI("A").counter; }); });
  static std::function<void()> in_the_middle;
  in_the_middle = [&] {
    a.as_current([&] {
      a.clock->after(3.0, [&a, &waiting] { waiting = a.terminal.dump(); });
      // Ctrl W, "D"; the wait used up (10 seconds): Abandon.
      a.keys("Ctrl+W\n\"D\"\nEnter\nwait 12\nRight\nEnter\n");
      a.screen_when_waiting([&] {
        a.with_tables("grsd,grsi,rndb", [] {
          ASSERT_TRUE(VF_GRSD("A").found);
          GRSI_EDIT();
        });
      });
    });
  };
  static bool registered = false;
  if (!registered) {
    xb::process_registry()->add("TSTATIA1", [](xb::Args&) {
      if (in_the_middle) in_the_middle();
      in_the_middle = nullptr;
      return xb::Value(0);
    });
    registered = true;
  }
  b.as([&] {
    b.keys("Left\nEnter\nwait 5\nEsc\n");
    try {
      formula::extraction::SEL_EXTRAGERE({"A001"}, "=A001");
    } catch (const xb::ScriptExhausted&) {
    }
  });
  in_the_middle = nullptr;
  EXPECT_NE(waiting.find("Incerc sa blochez fisierul"), std::string::npos) << waiting;
  a.as_current([&] {
    a.with_tables("grsi,rndb,drdb", [&] {
      EXPECT_EQ(VF_GRSI("A").counter, counter);  // the abandoned save wrote nothing
      // Every data row of A001 has its values.
      xb::table::WorkArea& rows = xb::table::aliased_table("drdb");
      int data_rows = 0, with_values = 0;
      for (bool found = VF_DRDB("A001").found; found && !rows.eof(); rows.skip(1)) {
        if (std::string(rows.raw(rows.field_index("CODS"))) != "A001") break;
        if (std::string(rows.raw(rows.field_index("TIP"))) != "D") continue;
        ++data_rows;
        const std::string code(rows.raw(rows.field_index("CODR")));
        if (VF_RNDB("A001" + code).found) ++with_values;
      }
      EXPECT_GT(data_rows, 1);
      EXPECT_EQ(with_values, data_rows);
    });
    // With the values file free again the save goes through.
    a.keys("Ctrl+W\n\"D\"\nEnter\n");
    a.with_tables("grsd,grsi,rndb", [] {
      ASSERT_TRUE(VF_GRSD("A").found);
      GRSI_EDIT();
    });
    a.with_tables("grsi,rndb", [&] {
      EXPECT_EQ(VF_GRSI("A").counter, services::next_counter(counter));
      EXPECT_FALSE(VF_RNDB("A001").found);
    });
  });
}

}  // namespace
}  // namespace statements::screens
