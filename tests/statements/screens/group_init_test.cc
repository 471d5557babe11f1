// The initialisation of a group on the demo directory, driven by keys.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "framework/services/blanks.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statement_tables/lookups.h"
#include "xbase/date.h"
#include "xbase/table/areas.h"
#include "xbase/text_lines.h"
#include "xbase/term/keys.h"
#include "framework/ui/keys.h"

namespace statements::screens {
namespace {

std::string field(const char* alias, const char* name) {
  xb::table::WorkArea& a = xb::table::aliased_table(alias);
  return std::string(a.raw(a.field_index(name)));
}

// Group B with the two periods of the demo, and a value row of A001 and of
// a B statement.
void add_group_b(testing::Demo& d) {
  d.with_tables("grsd,rndb", [] {
    testing::add_group("B", "Grupa B", {"AN PRECEDENT", "AN CURENT"});
    for (const char* s : {"A001", "B001"}) {
      RecordScreen v("rndb", "A");
      v.set("CODS", xb::Value(s));
      v.set("CODR", xb::Value("0010"));
      ASSERT_EQ(v.add(std::string(s) + "0010"), services::SaveResult::Saved);
    }
  });
}

// Runs an initialisation screen of group A with these keys; the screen
// where it waits for a key the script does not hold.
std::string on_group_a(testing::Demo& d, const std::string& keys, bool (*screen)()) {
  d.keys(keys.c_str());
  return d.screen_when_waiting([&] {
    d.with_tables("grsd,grsi,rndb", [&] {
      ASSERT_TRUE(VF_GRSD("A").found);
      screen();
    });
  });
}

// Writes a field of group A's initialisation as another program would.
void store_in_group_a(testing::Demo& d, const char* name, const xb::Value& value) {
  d.with_tables("grsi", [&] {
    ASSERT_TRUE(VF_GRSI("A").found);
    xb::table::WorkArea& grsi = xb::table::aliased_table("grsi");
    ASSERT_TRUE(grsi.lock_record(grsi.recno(), false));
    grsi.put(grsi.field_index(name), value);
    grsi.commit();
    grsi.unlock(grsi.recno());
  });
}

TEST(GroupInit, InitialisingAGroupWritesItsPeriodsAndDeletesItsValues) {
  testing::Demo d;
  add_group_b(d);
  d.snapshots();
  // Current work: the bar starts on "Alegere grupa"; the browse on A, B.
  d.keys(
      "Left\nDown\nwait 0.3\nEnter\n"  // Init.grupa on B (Enter after the move is made)
      "Left\nEnter\n"        // " Da "
      "\"Anul 2023\"\nEnter\n"
      "\"15012022\"\nEnter\nF10\n"  // the 15th is refused
      "Ctrl+Y\n\"01012022\"\nEnter\n\"31122022\"\nEnter\n\"CONT2022\"\nEnter\n"
      "\"01012023\"\nEnter\n\"31122023\"\nEnter\n\"CONT2023\"\nF10\nCtrl+W\n"
      "\"D\"\nEnter\n"
      "Esc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  EXPECT_NE(d.shot(0).find("Data de inceput nu este pima zi din luna !"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(1).find("AN CURENT             01/01/2023 31/12/2023 CONT2023"), std::string::npos) << d.shot(1);
  d.with_tables("grsi,rndb", [] {
    const Lookup b = VF_GRSI("B");
    ASSERT_TRUE(b.found);
    EXPECT_EQ(b.counter, 0);
    EXPECT_EQ(services::rtrim(field("grsi", "CP_S")), "Anul 2023");
    EXPECT_EQ(services::rtrim(field("grsi", "P01")), "CONT2022");
    EXPECT_EQ(services::rtrim(field("grsi", "P02")), "CONT2023");
    EXPECT_EQ(field("grsi", "DI02"), "20230101");
    EXPECT_EQ(field("grsi", "DS01"), "20221231");
    EXPECT_EQ(field("grsi", "DI03"), "        ");
    EXPECT_FALSE(VF_RNDB("B0010010").found);
    EXPECT_TRUE(VF_RNDB("A0010010").found);
  });
}

// After a saved initialisation the current-work browse shows the new
// period label on the group's line at once (the cursor has not moved), and
// the bottom row no longer asks "Salvati ?".
TEST(GroupInit, AfterTheSaveTheBrowseShowsTheLabelAndTheQuestionGoes) {
  testing::Demo d;
  d.snapshots();
  d.keys(
      "Left\nEnter\nLeft\nEnter\n"  // Init.grupa on A, " Da "
      "Ctrl+Y\n\"Anul nou\"\nCtrl+W\n\"D\"\nEnter\n"
      "wait 0.5\nF10\nEsc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  ASSERT_EQ(d.shots.size(), 1u);
  const std::vector<std::string> lines = xb::text_lines(d.shots[0]);
  bool shown = false;
  for (const std::string& line : lines) shown = shown || line.find("Anul nou") != std::string::npos;
  EXPECT_TRUE(shown) << d.shots[0];
  EXPECT_EQ(lines.back().find("Salvati"), std::string::npos) << d.shots[0];
}

// On 25 rows a group whose 13th period is named cannot be initialised.
TEST(GroupInit, TheWindowMustHoldTheLastNamedPeriod) {
  testing::Demo d;
  d.with_tables("grsd,grsi", [] {
    std::vector<std::string> periods(13);
    periods[12] = "PERIOADA 13";
    testing::add_group("C", "Grupa C", periods);
  });
  const std::string screen = d.screen_when_waiting([&] {
    d.with_tables("grsd,grsi", [] {
      ASSERT_TRUE(VF_GRSD("C").found);
      GRSI_ADD();
    });
  });
  EXPECT_NE(screen.find("Marimea ferestrei nu este suficient de mare !"), std::string::npos) << screen;
}

// The two dates of a period are checked together when the cursor leaves
// either of them, except on its way to the other date of the same period
// (group A: 01/01/2022-31/12/2022 on the first period). A field refused
// while the cursor moves up or down is left marked invalid (its colour
// differs from the same field of the second period); one refused on Enter
// keeps the cursor and its message.
TEST(GroupInit, DatesCheckedTogetherUnlessMovingBetweenThem) {
  struct Case {
    const char* keys;  // from the label field
    char field;        // the date left: 'S' start, 'E' end
    bool refused;
  };
  const Case cases[] = {
      {"Enter\nCtrl+Y\n\"01012023\"\nEnter\n", 'S', false},  // on to its end
      {"Enter\nCtrl+Y\n\"01012023\"\nDown\n", 'S', false},
      {"Enter\nCtrl+Y\n\"01012023\"\nUp\n", 'S', true},      // back to the label
      {"Enter\nEnter\nCtrl+Y\n\"31122021\"\nUp\n", 'E', false},  // back to its start
      {"Enter\nEnter\nCtrl+Y\n\"31122021\"\nDown\n", 'E', true},
      {"Enter\nEnter\nCtrl+Y\n\"31122021\"\nEnter\n", 'E', true},
  };
  constexpr const char* kYear = "Inceput perioada si sfirsit perioada trebuie sa fie in acelasi an !";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::Demo d;
    d.snapshots();
    on_group_a(d, std::string(c.keys) + "wait 1.5\nF10\n", GRSI_EDIT);
    ASSERT_EQ(d.shots.size(), 1u);
    const std::string& text = d.shots[0];
    const std::string& attributes = d.shot_attributes[0];
    const std::vector<std::string> lines = xb::text_lines(text);
    const std::vector<std::string> marks = xb::text_lines(attributes);
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find("AN PRECEDENT") == std::string::npos) ++first;
    ASSERT_LT(first + 1, marks.size()) << text;
    const std::size_t col = c.field == 'S' ? 24 : 35;
    const bool marked = marks[first].substr(col * 2, 2) != marks[first + 1].substr(col * 2, 2);
    EXPECT_EQ(marked, c.refused) << text << attributes;
    if (std::string(c.keys).ends_with("Enter\n")) {
      EXPECT_EQ(text.find(kYear) != std::string::npos, c.refused) << text;
    }
  }
}

// Saving group A's initialisation: the counter grows by one and wraps from
// 999 to 0, and the group's values go; when another station changed the
// group while the form was open the save is refused and nothing is deleted.
TEST(GroupInit, ASaveRaisesTheCounterUnlessTheGroupChangedMeanwhile) {
  struct Case {
    bool group_changed;
    int counter_after;  // of the initialisation
  };
  for (const Case& c : {Case{false, 0}, Case{true, 999}}) {
    SCOPED_TRACE(c.group_changed);
    testing::Demo d;
    store_in_group_a(d, "NB_UPD", xb::Value(999));
    d.with_tables("rndb", [] {
      RecordScreen v("rndb", "A");
      v.set("CODS", xb::Value("A001"));
      v.set("CODR", xb::Value("0010"));
      ASSERT_EQ(v.add("A0010010"), services::SaveResult::Saved);
    });
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(9)), "", ui::native([](std::span<const xb::Value>) {
                                      // Another station's edit of the group.
                                      xb::table::WorkArea& grsd = xb::table::aliased_table("grsd");
                                      const int i = grsd.field_index("NB_UPD");
                                      EXPECT_TRUE(grsd.lock_record(grsd.recno(), false));
                                      grsd.put(i, xb::Value(grsd.get(i).num_or(0) + 1));
                                      grsd.commit();
                                      grsd.unlock(grsd.recno());
                                      return xb::Value();
                                    })));
    const std::string screen =
        on_group_a(d, c.group_changed ? "F9\nCtrl+W\n\"D\"\nEnter\n" : "Ctrl+W\n\"D\"\nEnter\n", GRSI_EDIT);
    EXPECT_EQ(screen.find("Modificari de alt utilizator. MODIFICARE ABANDONATA !") != std::string::npos,
              c.group_changed)
        << screen;
    d.with_tables("grsi,rndb", [&] {
      EXPECT_EQ(VF_GRSI("A").counter, c.counter_after);
      EXPECT_EQ(VF_RNDB("A0010010").found, c.group_changed);
    });
  }
}

// F1 on a period's directory opens the file manager in the data directory
// (the field names an accounting database inside it); the directory chosen
// there is typed into the field relative to the data directory.
TEST(GroupInit, ADirectoryChosenInTheFileManager) {
  testing::Demo d;
  d.snapshots();
  // Period 1's directory, F1, the line of CONT2023, Ctrl Enter; accepted.
  const std::string screen = on_group_a(
      d, "Enter\nEnter\nEnter\nF1\nwait 0.3\nF10\nDown\nDown\nCtrl+Enter\nwait 0.3\nCtrl+W\n\"D\"\nEnter\n", GRSI_EDIT);
  EXPECT_NE(d.shot(0).find("CONT2023"), std::string::npos) << d.shot(0);
  EXPECT_EQ(screen.find("ABANDONATA"), std::string::npos) << screen;
  d.with_tables("grsi", [] {
    ASSERT_TRUE(VF_GRSI("A").found);
    EXPECT_EQ(services::rtrim(field("grsi", "P01")), "CONT2023");
  });
}

// A directory that is no well-formed path, or begins with an environment
// variable that is not defined, is refused in its field; nothing is
// written.
TEST(GroupInit, ABadDirectoryIsRefused) {
  ::unsetenv("VARMOLT_NEDEFINIT");
  for (const char* typed : {"CONT*2023", "%VARMOLT_NEDEFINIT%\\CONT"}) {
    SCOPED_TRACE(typed);
    testing::Demo d;
    const std::string screen =
        on_group_a(d, std::string("Enter\nEnter\nEnter\nCtrl+Y\n\"") + typed + "\"\nEnter\nwait 0.3\n", GRSI_EDIT);
    EXPECT_NE(screen.find("Cale de acces incorecta !"), std::string::npos) << screen;
    d.with_tables("grsi", [] {
      ASSERT_TRUE(VF_GRSI("A").found);
      EXPECT_EQ(services::rtrim(field("grsi", "P01")), "CONT2022");
    });
  }
}

// An initialisation stored elsewhere with an empty end date: shown as it
// stands, refused only when the user saves it.
TEST(GroupInit, StoredDatesThatDoNotGoTogetherAreShownAndRefusedOnSave) {
  testing::Demo d;
  int counter = -1;
  d.with_tables("grsi", [&] { counter = VF_GRSI("A").counter; });
  store_in_group_a(d, "DS01", xb::Value(xb::Date{}));
  const std::string shown = on_group_a(d, "wait 0.3\n", GRSI_VIEW);
  EXPECT_NE(shown.find("AN PRECEDENT          01/01/2022   /  /"), std::string::npos) << shown;
  const std::string saved = on_group_a(d, "Ctrl+W\nwait 0.3\n", GRSI_EDIT);
  EXPECT_NE(saved.find("Data eronata !"), std::string::npos) << saved;
  d.with_tables("grsi", [&] { EXPECT_EQ(VF_GRSI("A").counter, counter); });
}

}  // namespace
}  // namespace statements::screens
