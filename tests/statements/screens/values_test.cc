// The values window on the demo directory: the row screen's editing rules
// (a changed primary cell stored in its column's picture without the unit
// factor, marks kept on cells walked through, derived cells), the cycle,
// deletion, two stations saving the same row, RNDB_PERIOADA from a stored
// expression, and the window's bar, layouts and headings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/services/blanks.h"
#include "screens_fixture.h"
#include "values_fixture.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/values.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "statement_tables/saving.h"
#include "statements/shell/program.h"

namespace statements::screens {
namespace {

using xb::Value;

constexpr const char* kValuesTables = "rndb,sitb,drdb";

using testing::field;
using testing::rewrite_description;
using testing::right;

// A values row as extraction leaves it (tables rndb open).
void put_row(const std::string& statement, const std::string& row, const std::vector<std::string>& cells,
             const std::string& types, const std::string& marks) {
  RecordScreen r("rndb", "A");
  r.blank();
  r.set("CODS", Value(statement));
  r.set("CODR", Value(row));
  const Value c = r.get("C");
  for (std::size_t i = 0; i < cells.size(); ++i) c.arr().items[i] = Value(cells[i]);
  r.set("TR", Value(types));
  r.set("ROT", Value(marks));
  ASSERT_EQ(r.add(rndb_key(statement, row)), services::SaveResult::Saved);
}

// The values row after a run: cells 1-2, TR, ROT, counter.
struct Stored {
  std::string c1, c2, tr, rot;
  int counter;
};
Stored stored(const std::string& statement, const std::string& row) {
  Stored s{};
  EXPECT_TRUE(VF_RNDB(rndb_key(statement, row)).found);
  s.c1 = field("rndb", "C01").substr(0, 15);
  s.c2 = field("rndb", "C02").substr(0, 15);
  s.tr = field("rndb", "TR").substr(0, 2);
  s.rot = field("rndb", "ROT").substr(0, 4);
  s.counter = static_cast<int>(xb::table::aliased_table("rndb").get(xb::table::aliased_table("rndb").field_index("NB_UPD")).num());
  return s;
}

// OP_RNDB(operation) on a row, the statement current as the window has it.
void on_row(testing::Demo& d, const std::string& statement, const std::string& row, const char* operation) {
  d.with_tables(kValuesTables, [&] {
    ASSERT_TRUE(VF_SITB(statement).found);
    ASSERT_TRUE(VF_RNDB(rndb_key(statement, row)).found);
    EXPECT_TRUE(OP_RNDB(Value(operation)));
  });
}

// A002 (unit factor 0.001) row 010 is primary in both columns; A001 row 050
// is derived ("rd ... la ...").
struct ValuesDemo : testing::Demo {
  ValuesDemo() {
    with_tables(kValuesTables, [] {
      put_row("A002", "010", {right("1234.50"), right("abc")}, "!?", "+1-1");
      put_row("A002", "015", {right("7.00"), right("8.00")}, "  ", " 0 0");
      put_row("A001", "050", {right("100.00"), right("200.00")}, "  ", " 0 0");
    });
  }
};

// Row 010 of A002 as extraction left it: "1234.50" with "!" and "+1",
// "abc" (no number) with "?" and "-1".
TEST(ValuesRow, EditingAPrimaryRow) {
  struct Case {
    const char* what;
    const char* keys;
    Stored after;
  };
  const Case cases[] = {
      // 2500 typed in the first cell (the GET clears a number on the first
      // key): stored in the picture, not 2.50 (no unit factor on a hand
      // edit); its marks cleared; the second cell kept as stored.
      {"a changed primary cell", "\"2500\"\nCtrl+W\n", {right("2500.00"), right("abc"), " ?", "  -1", 1}},
      // Walking through both fields changes nothing but the counter.
      {"fields walked through", "Enter\nEnter\nCtrl+W\n", {right("1234.50"), right("abc"), "!?", "+1-1", 1}},
      {"the form abandoned", "\"2500\"\nEsc\n", {right("1234.50"), right("abc"), "!?", "+1-1", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValuesDemo d;
    d.keys(c.keys);
    on_row(d, "A002", "010", "E");
    d.with_tables(kValuesTables, [&c] {
      const Stored s = stored("A002", "010");
      EXPECT_EQ(s.c1, c.after.c1);
      EXPECT_EQ(s.c2, c.after.c2);
      EXPECT_EQ(s.tr, c.after.tr);
      EXPECT_EQ(s.rot, c.after.rot);
      EXPECT_EQ(s.counter, c.after.counter);
    });
  }
}

TEST(ValuesRow, ADerivedCellIsEnteredOnlyWhenItsDescriptionSaysM) {
  ValuesDemo d;
  // Description " ", or a row without description: nothing to enter, the
  // edit signals and saves nothing.
  d.with_tables(kValuesTables, [] { put_row("A002", "011", {right("1.00")}, "  ", "    "); });
  for (const auto& [statement, row] : {std::pair{"A001", "050"}, std::pair{"A002", "011"}}) {
    SCOPED_TRACE(row);
    const std::size_t tones = d.terminal.tones().size();
    on_row(d, statement, row, "E");
    EXPECT_GT(d.terminal.tones().size(), tones);
    d.with_tables(kValuesTables, [&] { EXPECT_EQ(stored(statement, row).counter, 0); });
  }
  // The row editor gives column 1 "M".
  d.with_tables(kValuesTables, [] {
    rewrite_description("A001", "050", kDataRow, "TR",
                        [](const std::string& tr) { return with_column_letter(tr, 1, kResultManual); });
  });
  d.keys("\"150\"\nCtrl+W\n");
  on_row(d, "A001", "050", "E");
  d.with_tables(kValuesTables, [] {
    const Stored s = stored("A001", "050");
    EXPECT_EQ(s.c1, right("150.00"));
    EXPECT_EQ(s.c2, right("200.00"));
    EXPECT_EQ(s.tr, "M ");
    EXPECT_EQ(s.rot, "   0");
  });
}

TEST(ValuesRow, TheFormShowsTheRowAndItsColumns) {
  ValuesDemo d;
  d.keys("Esc\n");
  const std::string screen = d.screen_when_waiting([&] {
    d.keys("");
    on_row(d, "A002", "010", "V");
  });
  for (const char* text : {"VIZUALIZARE RIND A002-Contul de profit si pierdere", "Cod rind:", "010", " --> ",
                           "Venituri din vanzarea produselor", "Col", "Continut", "Tip rez.", "Rotunjire",
                           " 1  Exercitiul precedent", "1234.50", "+1", " 2  Exercitiul curent"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
}

TEST(ValuesRow, TheCycleSkipsRowsWithNothingToEnterAndStopsAtTheLast) {
  ValuesDemo d;
  d.with_tables(kValuesTables, [] {
    put_row("A002", "011", {right("1.00")}, "  ", "    ");  // no description: skipped
  });
  // 010: col 1 = 1; 011 skipped without a signal; 015: col 1 = 2; then the
  // end of the statement's rows ends the cycle.
  d.with_tables(kValuesTables, [&] {
    ASSERT_TRUE(VF_SITB("A002").found);
    ASSERT_TRUE(VF_RNDB(rndb_key("A002", "010")).found);
    d.keys("\"1\"\nCtrl+W\n\"2\"\nCtrl+W\n");
    const std::size_t tones = d.terminal.tones().size();
    EXPECT_TRUE(RNDB_EDIT("C"));
    EXPECT_EQ(d.terminal.tones().size(), tones);
    EXPECT_EQ(stored("A002", "010").c1, right("1.00"));
    EXPECT_EQ(stored("A002", "011").counter, 0);
    EXPECT_EQ(stored("A002", "015").c1, right("2.00"));
  });
}

TEST(ValuesRow, EscEndsTheCycle) {
  ValuesDemo d;
  d.with_tables(kValuesTables, [&] {
    ASSERT_TRUE(VF_SITB("A002").found);
    ASSERT_TRUE(VF_RNDB(rndb_key("A002", "010")).found);
    d.keys("\"5\"\nEsc\n");
    EXPECT_TRUE(RNDB_EDIT("C"));
    EXPECT_EQ(stored("A002", "010").counter, 0);
    EXPECT_EQ(stored("A002", "015").counter, 0);
  });
}

TEST(ValuesRow, DeletingARow) {
  ValuesDemo d;
  d.keys("\"D\"\nEnter\n");
  on_row(d, "A002", "015", "D");
  d.with_tables(kValuesTables, [] {
    EXPECT_FALSE(VF_RNDB(rndb_key("A002", "015")).found);
    EXPECT_TRUE(VF_RNDB(rndb_key("A002", "010")).found);
  });
}

TEST(ValuesPeriod, FromAStoredExpressionWithReferences) {
  ValuesDemo d;
  xb::rt().vars.declare_public("P_NAME", Value("-"));
  xb::rt().vars.declare_public("P_START", Value());
  xb::rt().vars.declare_public("P_END", Value());
  xb::rt().vars.declare_public("P_DIR", Value());
  xb::rt().vars.declare_public("P_ERR", Value(""));
  auto call = [](const std::string& reference) {
    xb::rt().vars.assign("P_ERR", Value(""));
    xb::rt().vars.assign("P_NAME", Value("-"));
    return xb::eval_text("RNDB_PERIOADA(" + reference + ", @P_NAME, @P_START, @P_END, @P_DIR, @P_ERR)").logical();
  };
  struct Case {
    const char* group;  // GRUPACURENTA
    const char* reference;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {"A", "'A001010  2'", true, ""},
      {"A", "'A001010 02'", true, ""},
      {"A", "'A001010  '", false, "Parametru eronat scod !"},  // no column number
      {"A", "'A001010 2'", false, "Parametru eronat scod !"},
      {"A", "10", false, "Parametru eronat scod !"},
      {"A", "'B001010  1'", false, "Grupa de situatii B nu este selectata !"},
      {"", "'A001010  1'", false, "Grupa de situatii A nu este selectata !"},
      {"A", "'A001000  1'", false, "Rind titlu negasit pt.rindul A001000  !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    xb::rt().vars.assign("GRUPACURENTA", Value(c.group));
    EXPECT_EQ(call(c.reference), c.ok);
    EXPECT_EQ(xb::rt().vars.get("P_ERR").str(), c.error);
    if (c.ok) {
      EXPECT_EQ(xb::rt().vars.get("P_NAME").str(), "AN CURENT");
      EXPECT_EQ(xb::rt().vars.get("P_START").date(), xb::Date::from_ymd(2023, 1, 1));
      EXPECT_EQ(xb::rt().vars.get("P_END").date(), xb::Date::from_ymd(2023, 12, 31));
      EXPECT_FALSE(xb::rt().vars.get("P_DIR").str().empty());
    } else {
      EXPECT_EQ(xb::rt().vars.get("P_NAME").str(), "-");  // not set
    }
  }
  // Missing references are simply not set.
  xb::rt().vars.assign("GRUPACURENTA", Value("A"));
  EXPECT_TRUE(xb::eval_text("RNDB_PERIOADA('A001010  1')").logical());
  // A period the group does not have.
  d.with_tables("drdb", [] {
    rewrite_description("A001", "005", kTitleRow, "C01", [](const std::string& cell) {
      ColumnDefinition c = decode_column_definition(cell);
      c.period = "AN VIITOR";
      return encode_column_definition(c);
    });
  });
  EXPECT_FALSE(call("'A001010  1'"));
  EXPECT_EQ(xb::rt().vars.get("P_ERR").str(), "Perioada inexistenta: AN VIITOR !");
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

TEST(ValuesWindow, TheBarTheLayoutsAndTheHeadings) {
  ValuesDemo d;
  d.snapshots();
  d.keys(
      "F10\n"                      // 0: layout "C"
      "Left\nLeft\nEnter\nF10\n"   // 1: "Fereastra " dropped
      "Up\nEnter\nF10\n"           // 2: "  Titlu"
      "Enter\nDown\nDown\nF10\nEnter\nF10\n"  // 3: dropped again; 4: "  Atr.XML"
      "Esc\n");
  d.with_tables(kValuesTables, [] {
    ASSERT_TRUE(VF_SITB("A001").found);
    EXPECT_TRUE(OP_RNDB(Value("ALL")));
  });
  struct Expect {
    std::size_t shot;
    const char* text;
    bool present;
  };
  const Expect expected[] = {
      {0, "A001-Bilant", true},
      {0, "Fereastra \u2502Golire \u2502Extragere \u2502Operatii \u2502Verificare \u2502Listare \u2502Esc-revenire", true},
      // The title column (36 left on 80 columns) and the two value columns
      // with their "T".
      {0, "\u2502Rind\u2502               Titlu                \u2502Sold la 31.12 a\u2502T\u2502Sold la 31.12 a\u2502", true},
      {0, "ACTIVE IMOBILIZATE - TOTAL                    100.00            200.00", true},
      {0, "Venituri din vanzarea", false},  // the other statements' rows are not shown
      {1, "\u25ba Coloane", true},
      {1, "   Titlu", true},
      {2, "Sold la", false},
      {2, "\u2502Rind\u2502                                 Titlu", true},
      {3, "\u25ba Titlu", true},
      {3, "   Coloane", true},
      {4, "\u2502Rind\u2502 Atr.XML  \u2502", true},
      {4, "050             ACTIVE IMOBILIZATE - TOTAL", true},
  };
  for (const Expect& e : expected) {
    EXPECT_EQ(d.shot(e.shot).find(e.text) != std::string::npos, e.present) << e.text << "\n" << d.shot(e.shot);
  }
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// Two workstations edit the same values row: the second save is refused
// and the first stays.
TEST(ValuesTwoStations, TheSecondSaveOfARowIsRefused) {
  ValuesDemo a;
  testing::Station b(a.dir.path);
  a.as_current([&] {
    // While A's form is open (F10), B changes the row and saves it.
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(Value(xb::key::f_key(10)), "", ui::native([&b](std::span<const Value>) {
      b.as([] {
        services::TableUse use;
        ASSERT_TRUE(use.open(Value(xb::make_array({Value("rndb"), Value("sitb")}))));
        ASSERT_TRUE(VF_RNDB(rndb_key("A002", "010")).found);
        xb::table::WorkArea& r = xb::table::aliased_table("rndb");
        const Lookup s = VF_SITB("A002");
        EXPECT_EQ(save_record("rndb", 0, [&r] { r.put(r.field_index("C01"), Value(right("11.00"))); }, {"A002", s.counter}),
                  services::SaveResult::Saved);
        use.close();
      });
      return Value();
    })));
    a.keys("\"22\"\nF10\nCtrl+W\n");
    const std::string screen = a.screen_when_waiting([&] { on_row(a, "A002", "010", "E"); });
    EXPECT_NE(screen.find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"), std::string::npos) << screen;
  });
  a.keys("");
  a.with_tables(kValuesTables, [] {
    const Stored s = stored("A002", "010");
    EXPECT_EQ(s.c1, right("11.00"));
    EXPECT_EQ(s.tr, "!?");
    EXPECT_EQ(s.counter, 1);
  });
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// F1 on a value: the chart of accounts of the column's period (HLP_CONT,
// given rows 3-21, column 2 and the database's path), or the message of a
// period without a database.
TEST(ValuesHelp, TheChartOfTheColumnsPeriod) {
  ValuesDemo d;
  // A registry of this runtime's own, with a look-up window that notes its
  // arguments.
  xb::rt().registry = std::make_shared<xb::Registry>();
  shell::register_program_functions(*xb::rt().registry);
  std::vector<Value> seen;
  xb::rt().registry->add("HLP_CONT", [&seen](xb::Args& a) {
    seen.assign(a.values().begin(), a.values().end());
    return Value(false);
  });
  d.with_tables(kValuesTables, [] {
    ASSERT_TRUE(VF_RNDB(rndb_key("A001", "050")).found);
    EXPECT_TRUE(HLPC(2, 0));
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].num(), 3);
  EXPECT_EQ(seen[1].num(), 2);
  EXPECT_EQ(seen[2].num(), 21);
  EXPECT_NE(seen[3].str().find("CONT2023"), std::string::npos) << seen[3].str();
  // Period 1 without its dates: no database.
  d.with_tables("grsi", [] {
    ASSERT_TRUE(VF_GRSI("A").found);
    xb::table::WorkArea& grsi = xb::table::aliased_table("grsi");
    ASSERT_TRUE(grsi.lock_record(0, true));
    grsi.put(grsi.field_index("DI01"), Value(xb::Date{}));
    grsi.put(grsi.field_index("DS01"), Value(xb::Date{}));
    grsi.commit();
    grsi.unlock();
  });
  seen.clear();
  const std::string screen = d.screen_when_waiting([&] {
    d.with_tables(kValuesTables, [] {
      ASSERT_TRUE(VF_RNDB(rndb_key("A001", "050")).found);
      HLPC(1, 0);
    });
  });
  EXPECT_TRUE(seen.empty());
  EXPECT_NE(screen.find("Perioada AN PRECEDENT nu are baza de date asociata !"), std::string::npos) << screen;
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// From the window: "Modificare in ciclu" walks the statement's rows through
// the browse and stops at its last; "Golire " empties the statement and the
// window shows it empty.
TEST(ValuesWindow, TheCycleThroughTheBrowse) {
  ValuesDemo d;
  d.with_tables(kValuesTables, [] { put_row("A003", "010", {right("3.00")}, "  ", "    "); });
  d.snapshots();
  d.keys(
      "Right\nEnter\nDown\nDown\nEnter\n"  // "Operatii " / "Modificare in ciclu"
      "\"1\"\nCtrl+W\n\"2\"\nCtrl+W\n"          // rows 010 and 015, then the end
      "Esc\nEsc\n");
  d.with_tables(kValuesTables, [] {
    ASSERT_TRUE(VF_SITB("A002").found);
    EXPECT_TRUE(OP_RNDB(Value("ALL")));
    EXPECT_EQ(stored("A002", "010").c1, right("1.00"));
    EXPECT_EQ(stored("A002", "015").c1, right("2.00"));
    EXPECT_EQ(stored("A001", "050").counter, 0);
    EXPECT_EQ(stored("A003", "010").counter, 0);  // the next statement's row
  });
}

TEST(ValuesWindow, ViewingPagesWithinTheStatement) {
  ValuesDemo d;
  d.with_tables(kValuesTables, [] { put_row("A003", "010", {right("3.00")}, "  ", "    "); });
  d.snapshots();
  d.keys(
      "Right\nEnter\nEnter\n"  // "Operatii " / "Vizualizare "
      "PgDn\nF10\n"             // 0: row 015
      "PgDn\nF10\n"             // 1: still 015, the statement's last
      "Esc\nEsc\nEsc\n");
  d.with_tables(kValuesTables, [] {
    ASSERT_TRUE(VF_SITB("A002").found);
    EXPECT_TRUE(OP_RNDB(Value("ALL")));
  });
  for (std::size_t i : {0u, 1u}) {
    EXPECT_NE(d.shot(i).find("VIZUALIZARE RIND A002-Contul de profit si pierdere"), std::string::npos) << d.shot(i);
    EXPECT_NE(d.shot(i).find("Venituri din servicii prestate"), std::string::npos) << d.shot(i);
  }
}

TEST(ValuesWindow, EmptyingShowsTheStatementEmpty) {
  ValuesDemo d;
  d.snapshots();
  d.keys("Left\nF10\nEnter\nLeft\nEnter\nF10\nEsc\n");  // "Golire " (0: before it), " Da " (1)
  d.with_tables(kValuesTables, [] {
    ASSERT_TRUE(VF_SITB("A002").found);
    EXPECT_TRUE(OP_RNDB(Value("ALL")));
  });
  EXPECT_NE(d.shot(0).find("Venituri din vanzarea produselor"), std::string::npos) << d.shot(0);
  EXPECT_EQ(d.shot(1).find("Venituri"), std::string::npos) << d.shot(1);
  EXPECT_NE(d.shot(1).find("A002-Contul de profit si pierdere"), std::string::npos) << d.shot(1);
  d.with_tables(kValuesTables, [] {
    EXPECT_FALSE(VF_RNDB(rndb_key("A002", "010")).found);
    EXPECT_TRUE(VF_RNDB(rndb_key("A001", "050")).found);
  });
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// A derived cell whose description says "M", changed by hand after an
// extraction: "Recalcul " keeps it, "Calcul " computes it again; both leave
// it "M".
TEST(ValuesRow, AHandEditedDerivedCellSurvivesRecalculButNotCalcul) {
  testing::Demo d;
  const char* tables = "rndb,sitb,drdb,grsd,grsi";
  std::string extracted;
  d.keys("Left\nEnter\n");  // " Da "
  d.with_tables(tables, [&] {
    ASSERT_TRUE(VF_SITB("A001").found);
    xb::call("RNDB_EXTRAGERE", {});
    extracted = stored("A001", "050").c1;
    rewrite_description("A001", "050", kDataRow, "TR",
                        [](const std::string& tr) { return with_column_letter(tr, 1, kResultManual); });
  });
  ASSERT_NE(xb::trim(extracted), "");
  d.keys("\"150\"\nCtrl+W\n");
  on_row(d, "A001", "050", "E");
  for (const char* mode : {"R", "C"}) {
    SCOPED_TRACE(mode);
    d.keys("");
    d.with_tables(tables, [&] {
      ASSERT_TRUE(VF_SITB("A001").found);
      xb::call("RNDB_RECALCUL", {Value(mode)});
      const Stored s = stored("A001", "050");
      EXPECT_EQ(s.c1, *mode == 'R' ? right("150.00") : extracted);
      EXPECT_EQ(s.tr.substr(0, 1), "M");  // the description's letter either way
    });
  }
}

}  // namespace
}  // namespace statements::screens
