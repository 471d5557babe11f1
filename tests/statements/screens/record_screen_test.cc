#include "statements/screens/record_screen.h"

#include <gtest/gtest.h>

#include "screens_fixture.h"
#include "statement_tables/lookups.h"
#include "statements/screens/correlations.h"
#include "statements/screens/entries.h"
#include "xbase/text_lines.h"

namespace statements::screens {
namespace {

using services::SaveResult;

// The buffer: one PRIVATE per field, numbered families as arrays, gone
// with the screen; after a save its counter is the one written, so a second
// save in the same screen goes through.
TEST(RecordScreen, TheBufferReadsSavesTwiceAndGoes) {
  testing::Demo d;
  d.with_tables("grsd", [] {
    {
      RecordScreen screen("grsd", "E");
      ASSERT_TRUE(screen.allowed());
      EXPECT_EQ(xb::rt().vars.get("X_OPER").str(), "E");
      ASSERT_TRUE(VF_GRSD("A").found);
      screen.read();
      EXPECT_EQ(screen.get("COD").str(), "A");
      const xb::Value periods = screen.get("CP");
      ASSERT_TRUE(periods.is_array());
      EXPECT_EQ(periods.arr().size(), 15u);
      EXPECT_EQ(periods.arr().at1(2).str().substr(0, 9), "AN CURENT");
      const int read_with = screen.counter();
      screen.set("DENUMIRE", xb::Value("Prima"));
      EXPECT_EQ(screen.save(), SaveResult::Saved);
      EXPECT_EQ(screen.counter(), services::next_counter(read_with));
      screen.set("DENUMIRE", xb::Value("A doua"));
      EXPECT_EQ(screen.save(), SaveResult::Saved);
      EXPECT_EQ(VF_GRSD("A").counter, services::next_counter(services::next_counter(read_with)));
      EXPECT_EQ(VF_GRSD("A").name.substr(0, 6), "A doua");

      screen.blank();
      screen.set_operation("A");
      screen.set("COD", xb::Value("Q"));
      screen.set("DENUMIRE", xb::Value("Noua"));
      EXPECT_EQ(screen.add("Q"), SaveResult::Saved);
      EXPECT_EQ(screen.counter(), 0);
      EXPECT_TRUE(VF_GRSD("Q").found);
    }
    EXPECT_FALSE(xb::rt().vars.exists("GRSD_DENUMIRE"));
  });
}

// An add from a table window's pull-down: when the pull-down opens again
// over the browse (Enter went round to the bar), the browse already shows
// the record added, highlighted on the last line the set fills, with the
// records before it above it.
TEST(BrowsedAdd, TheBrowseShowsTheAddedRecordAsThePullDownOpensAgain) {
  struct Case {
    const char* name;
    bool (*entry)(const xb::Value&, const xb::Value&);
    const char* mode;
    const char* keys;   // the add's form, up to its save
    const char* added;  // the added record's line
    const char* above;  // a record shown on the line above it
    const char* table;
    const char* key;    // the added record's key
  };
  const Case cases[] = {
      {"groups", OP_GRSD, "DEF", "\"B\"\nEnter\n\"Grupa B\"\nEnter\n\"AN PRECEDENT\"\nCtrl+W\n", "B   Grupa B",
       "A   ", "grsd", "B"},
      {"statements", OP_SITB, "DEF", "\"A009\"\nEnter\n\"Situatie noua\"\nCtrl+W\n", "A009 Situatie noua",
       "A003 ", "sitb", "A009"},
      {"correlations", OP_CORB, "",
       "\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 10 + rd 15\"\nEnter\n\">=\"\nEnter\nEnter\n\"rd 1 <= nr 0\"\nCtrl+W\n",
       "A001 C009 ", "A001 C003 ", "corb", "A001C009"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Demo d;
    d.snapshots();
    // Adaugare / Creare, the form, then a pause with the pull-down open.
    d.keys((std::string("Right\nRight\nEnter\nEnter\n") + c.keys + "wait 0.5\nF10\nEsc\nEsc\n").c_str());
    EXPECT_TRUE(c.entry(xb::Value(c.mode), xb::Value()));
    d.with_tables(c.table, [&] { EXPECT_TRUE(lookup(*statement_table(c.table), c.key).found); });
    ASSERT_EQ(d.shots.size(), 1u);
    const std::vector<std::string> lines = xb::text_lines(d.shots[0]);
    const std::vector<std::string> marks = xb::text_lines(d.shot_attributes[0]);
    auto row_of = [&](const std::string& text) {
      for (std::size_t r = 8; r < lines.size(); ++r) {
        if (lines[r].find(text) != std::string::npos) return static_cast<int>(r);
      }
      return -1;
    };
    const int added = row_of(c.added);
    ASSERT_GT(added, 8) << d.shots[0];
    EXPECT_EQ(row_of(c.above), added - 1) << d.shots[0];
    const auto at = [&](int row) { return marks[static_cast<std::size_t>(row)].substr(2, 2); };
    EXPECT_NE(at(added), at(added - 1)) << d.shot_attributes[0];
  }
}

}  // namespace
}  // namespace statements::screens
