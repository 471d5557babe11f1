#include "formula/extraction/extraction.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "extraction_fixture.h"
#include "formula/accounts/database.h"
#include "formula/extraction/run_window.h"
#include "formula/extraction/runs.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/keys.h"

namespace formula::extraction {
namespace {

using testing::StatementFixture;
using testing::Values;

struct Extraction : StatementFixture {
  Extraction() { ::unsetenv("STATION"); }
  // Extracts statements through SEL_EXTRAGERE, answering " Da ".
  void extract(std::vector<std::string> codes, const std::string& selection = "A001 --> Bilant") {
    answer_yes();
    SEL_EXTRAGERE(codes, selection);
  }
  // Runs the core on one statement with N passes.
  RunEnd core(const std::string& statement, int passes, UnitFactor factor = std::nullopt) {
    return listed_run(statement, passes, [&](StatementRun& run) {
      run.factor = factor;
      xb::table::WorkArea& rndb = area("rndb");
      rndb.lock_file();
      rndb.set_order(1);
      rndb.seek(xb::Value(statements::key_part(statement)));
      return EXTRAGERE(run);
    });
  }
  RunEnd recalc(const std::string& statement, int passes, char mode) {
    return listed_run(statement, passes, [&](StatementRun& run) {
      run.mode = mode;
      return recalculate(run);
    });
  }
  // Runs `body` on a run of the statement with N passes, under fresh FSTR
  // and I_ERR, and keeps the error list it leaves in FSTR.
  template <class Body>
  RunEnd listed_run(const std::string& statement, int passes, Body&& body) {
    xb::PrivateFrame frame{"FSTR", "I_ERR"};
    xb::rt().vars.assign("FSTR", xb::Value(""));
    xb::rt().vars.assign("I_ERR", xb::Value(0));
    accounts::DatabaseRun databases;
    StatementRun run;
    run.statement = statement;
    run.passes = passes;
    const RunEnd end = body(run);
    list = xb::rt().vars.get("FSTR").str_or();
    return end;
  }
  std::string list;
};

// The statement of the end-to-end case: a balance, a credit balance and
// their sum.
void bilant(Extraction& f, const std::string& factor = "") {
  f.statement("A001", "Bilant", factor);
  f.title("A001", "000", {StatementFixture::number_column("Sold")});
  f.data("A001", "010", {"sfd 411"});
  f.data("A001", "020", {"sfc 401"});
  f.data("A001", "030", {"rd 010 + 020"});
}

// Extraction of a statement from its accounting database: the values
// right-aligned in their picture, the status letters, the rounding marks,
// and an error list that closes with no errors.
TEST(Extraction, EndToEnd) {
  Extraction f;
  bilant(f);
  f.extract({"A001"});
  const std::vector<Values> v = f.values("A001");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].cells[0].substr(0, 15), "        1950.00");
  EXPECT_EQ(v[1].cells[0].substr(0, 15), "         300.00");
  EXPECT_EQ(v[2].cells[0].substr(0, 15), "        2250.00");
  for (const Values& r : v) {
    EXPECT_EQ(r.tr, std::string(15, ' '));
    EXPECT_EQ(r.rot.substr(0, 2), " 0");
  }
  const std::string list = f.error_list();
  EXPECT_NE(list.find(" -Lista erorilor de extragere - "), std::string::npos);
  EXPECT_NE(list.find("\r\nSelectie: A001 --> Bilant\r\n"), std::string::npos);
  EXPECT_EQ(list.substr(list.size() - 31), "\r\n\r\nNumar erori de extragere: 0");
  EXPECT_EQ(xb::rt().vars.get("LSTERR").num_or(-1), 1);
  EXPECT_FALSE(f.area("rndb").file_locked());
  EXPECT_EQ(accounts::current_database(), nullptr);
}

// The unit factor scales primary numbers and marks their rounding; derived
// cells add the shown values; a factor that is not an expression of a
// number counts 1 and is listed.
TEST(Extraction, UnitFactorAndRoundingMarks) {
  struct Case {
    const char* factor;
    const char* primary;
    const char* mark;
    const char* derived;
    const char* listed;
  };
  const Case cases[] = {
      {"0.001", "        1234.57", "+1", "        1236.52", ""},
      {"", "     1234567.00", " 0", "     1236517.00", ""},
      {"1/0.5", "     2469134.00", " 0", "     2473034.00", ""},
      {"'x'", "     1234567.00", " 0", "     1236517.00", "FACTOR CONVERSIE ERONAT: 'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    Extraction f;
    f.statement("A001", "Bilant", c.factor);
    f.title("A001", "000", {StatementFixture::number_column("Sold")});
    f.data("A001", "010", {"sfd 5121"});
    f.data("A001", "020", {"sfd 411"});
    f.data("A001", "030", {"rd 010 la 020"});
    f.extract({"A001"});
    const std::vector<Values> v = f.values("A001");
    EXPECT_EQ(v[0].cells[0].substr(0, 15), c.primary);
    EXPECT_EQ(v[0].rot.substr(0, 2), c.mark);
    EXPECT_EQ(v[2].cells[0].substr(0, 15), c.derived);
    EXPECT_EQ(f.error_list().find(c.listed) != std::string::npos, true) << f.error_list();
  }
}

// Derived cells settle over passes: a chain read upwards needs three
// passes; with fewer allowed the cell still changing is marked "?" with
// "VALOARE NESTABILIZATA"; with none the derived cells keep their empty
// value and recalculation does nothing.
TEST(Extraction, PassesToAFixedPoint) {
  struct Case {
    int passes;
    const char* row010;
    const char* row020;
    char status010;
  };
  const Case cases[] = {{10, "1950.00", "1950.00", ' '}, {2, "1950.00", "1950.00", ' '},
                        {1, "0.00", "1950.00", '?'},     {0, "0.00", "0.00", ' '}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passes);
    Extraction f;
    f.statement("A001", "Lant");
    f.title("A001", "000", {StatementFixture::number_column("Sold")});
    f.data("A001", "010", {"rd 020"});
    f.data("A001", "020", {"rd 030"});
    f.data("A001", "030", {"sfd 411"});
    ASSERT_EQ(f.core("A001", c.passes), RunEnd::completed);
    EXPECT_EQ(f.cell("A001", 0, 1), std::string(15 - std::string(c.row010).size(), ' ') + c.row010);
    EXPECT_EQ(f.cell("A001", 1, 1), std::string(15 - std::string(c.row020).size(), ' ') + c.row020);
    EXPECT_EQ(f.values("A001")[0].tr[0], c.status010);
    EXPECT_EQ(f.list.find("VALOARE NESTABILIZATA") != std::string::npos, c.status010 == '?') << f.list;
    if (c.passes == 0) {
      EXPECT_EQ(f.recalc("A001", 0, 'C'), RunEnd::completed);
      EXPECT_EQ(f.cell("A001", 1, 1), "           0.00");
    }
  }
}

// Recalculation recomputes derived cells; mode "R" leaves the manually
// modifiable ones alone.
TEST(Recalculation, ModeRLeavesManualCells) {
  Extraction f;
  f.statement("A001", "Bilant");
  f.title("A001", "000", {StatementFixture::number_column("Sold")});
  f.data("A001", "010", {"sfd 411"});
  f.data("A001", "020", {"rd 010"}, "M");
  ASSERT_EQ(f.core("A001", 10), RunEnd::completed);
  xb::table::WorkArea& rndb = f.area("rndb");
  rndb.seek(xb::Value(statements::rndb_key("A001", "020")));
  rndb.put(rndb.field_index("C01"), xb::Value("           5.00"));
  rndb.commit();
  EXPECT_EQ(f.recalc("A001", 10, 'R'), RunEnd::completed);
  EXPECT_EQ(f.cell("A001", 1, 1), "           5.00");
  EXPECT_EQ(f.recalc("A001", 10, 'C'), RunEnd::completed);
  EXPECT_EQ(f.cell("A001", 1, 1), "        1950.00");
  EXPECT_EQ(f.values("A001")[1].tr[0], 'M');
}

// Cells that fail: their error lines (row, column, text, the formula at
// column 61) and the status "?"; a number too wide for its column; a
// posting sum called with a number from a bracketed formula.
TEST(Extraction, FailedCellsAreListedAndMarked) {
  Extraction f;
  f.statement("A001", "Bilant");
  f.title("A001", "000", {StatementFixture::number_column("Sold"), StatementFixture::number_column("Mic", 7, 2)});
  f.data("A001", "040", {"sfd 999", "sfd 5121"});
  f.data("A001", "050", {"(RUL(411,\"5\"))", "sfd 411"});
  f.data("A001", "060", {"sfd 411 +", ""});
  f.extract({"A001"});
  const std::vector<Values> v = f.values("A001");
  EXPECT_EQ(v[0].tr.substr(0, 2), "??");
  EXPECT_EQ(v[0].cells[1].substr(0, 7), "****.**");
  EXPECT_EQ(v[1].tr.substr(0, 2), "? ");
  EXPECT_EQ(v[1].cells[1].substr(0, 7), "1950.00");
  EXPECT_EQ(v[2].tr.substr(0, 2), "? ");
  const std::string list = f.error_list();
  const std::string line = " A001 040  1   CONT INEXISTENT: 999";
  const auto at = list.find(line);
  ASSERT_NE(at, std::string::npos) << list;
  EXPECT_EQ(list.substr(at + 60, 7), "sfd 999");
  EXPECT_NE(list.find(" A001 040  2   DEPASIRE FORMAT"), std::string::npos);
  EXPECT_NE(list.find(" A001 050  1   RUL CU PARAMETRU ERONAT "), std::string::npos);
  EXPECT_NE(list.find(" A001 060  1   EROARE DE SINTAXA !"), std::string::npos);
  EXPECT_NE(list.find("Numar erori de extragere: 4"), std::string::npos);
}

// Values records are reused from the statement's old ones and appended
// past them; a layout whose first column is unused still gives every data
// row its record; "st" in one cell does not change the next cell's
// statement.
TEST(Extraction, RecordsReusedAppendedAndKeptInStep) {
  struct Case {
    int new_rows;
    std::uint32_t records;  // of the table after the second extraction
  };
  for (const Case& c : {Case{3, 6}, Case{7, 8}}) {
    SCOPED_TRACE(c.new_rows);
    Extraction f;
    f.statement("A001", "Bilant");
    f.statement("A002", "Alta");
    f.title("A001", "000", {StatementFixture::number_column("Sold")});
    f.title("A002", "000", {StatementFixture::number_column("Sold")});
    f.data("A002", "010", {"sid 411"});
    for (int r = 1; r <= 5; ++r) f.data("A001", "0" + std::to_string(r) + "0", {"sfd 411"});
    f.extract({"A002", "A001"});
    EXPECT_EQ(f.area("rndb").lastrec(), 6u);
    xb::table::WorkArea& drdb = f.area("drdb");
    for (drdb.go_top(); !drdb.eof(); drdb.skip(1)) {
      if (drdb.get(drdb.field_index("CODS")).str() == "A001" && drdb.get(drdb.field_index("TIP")).str() == "D") drdb.remove();
    }
    drdb.commit();
    for (int r = 1; r <= c.new_rows; ++r) f.data("A001", "0" + std::to_string(r) + "5", {"sfd 411"});
    f.extract({"A001"});
    EXPECT_EQ(f.area("rndb").lastrec(), c.records);
    const std::vector<Values> v = f.values("A001");
    ASSERT_EQ(v.size(), static_cast<std::size_t>(c.new_rows));
    EXPECT_EQ(v.back().row, "0" + std::to_string(c.new_rows) + "5 ");
    EXPECT_EQ(v.back().cells[0].substr(0, 15), "        1950.00");
    EXPECT_EQ(f.values("A002").size(), 1u);
  }

  Extraction f;
  f.statement("A001", "Doua coloane");
  f.statement("A002", "Alta");
  f.title("A002", "000", {StatementFixture::number_column("Sold")});
  f.data("A002", "010", {"sid 411"});
  f.title("A001", "000", {statements::ColumnDefinition{}, StatementFixture::number_column("Sold")});
  f.data("A001", "010", {"", "st A002 rd 010 col 1"});
  f.data("A001", "020", {"", "rd 030"});
  f.data("A001", "030", {"", "sfd 411"});
  f.extract({"A002", "A001"});
  const std::vector<Values> v = f.values("A001");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].cells[1].substr(0, 15), "        1000.00");
  EXPECT_EQ(v[1].cells[1].substr(0, 15), "        1950.00");
  EXPECT_EQ(v[1].tr.substr(0, 2), "  ");
}

// A cell that reads a statement of another group ("st B001 ...") leaves
// XB_SIT on that statement; the title rows after it still look their
// period up in the group of the statement being computed, in the later
// passes of extraction and in recalculation. Group B has no period "P1",
// or one of its own, which must not be opened.
TEST(Extraction, PeriodsComeFromTheComputedStatementsGroup) {
  for (bool b_has_p1 : {false, true}) {
    SCOPED_TRACE(b_has_p1 ? "group B has a period P1" : "group B has no period P1");
    Extraction f;
    f.database("CONTB", testing::small_ledger());
    for (const char* table : {"grsd", "grsi"}) {
      xb::table::WorkArea& a = f.area(table);
      a.append();
      a.put(a.field_index("COD"), xb::Value("B"));
      a.flush();
    }
    auto put_b = [&](const char* table, const std::string& field, const xb::Value& v) {
      xb::table::WorkArea& a = f.area(table);
      ASSERT_TRUE(a.seek(xb::Value("B")));
      a.put(a.field_index(field), v);
      a.flush();
    };
    put_b("grsd", statements::numbered_field("CP", 1), xb::Value("PB"));  // no dates: nothing to open
    if (b_has_p1) {
      put_b("grsd", statements::numbered_field("CP", 2), xb::Value("P1"));
      put_b("grsi", statements::numbered_field("DI", 2), xb::Value(testing::ymd(2023, 3, 1)));
      put_b("grsi", statements::numbered_field("DS", 2), xb::Value(testing::ymd(2023, 5, 31)));
      put_b("grsi", statements::numbered_field("P", 2), xb::Value("..\\CONTB"));
    }
    f.statement("B001", "Alta grupa");
    f.title("B001", "000", {StatementFixture::number_column("Sold", 15, 2, "PB")});
    f.data("B001", "010", {"nr 7"});
    f.statement("A001", "Bilant");
    f.title("A001", "000", {StatementFixture::number_column("Din B"), StatementFixture::number_column("Sold")});
    f.data("A001", "010", {"st B001 rd 010 col 1", "sfd 411"});
    f.extract({"B001"}, "B001 --> Alta grupa");
    const long opened = accounts::ledger_stats().opens;

    f.extract({"A001"});
    EXPECT_NE(f.error_list().find("Numar erori de extragere: 0"), std::string::npos) << f.error_list();
    EXPECT_EQ(f.cell("A001", 0, 1), "           7.00");
    EXPECT_EQ(f.cell("A001", 0, 2), "        1950.00");
    EXPECT_EQ(accounts::ledger_stats().opens, opened + 1);  // CONT2023 only

    RNDB_RECALCUL("A001", 'C');
    EXPECT_NE(f.error_list().find("Numar erori de calcul: 0"), std::string::npos) << f.error_list();
    EXPECT_EQ(accounts::ledger_stats().opens, opened + 2);
  }
}

// Esc during a run ends it: the warning, the list closed as interrupted,
// the lock released and the accounting tables closed.
TEST(Extraction, EscInterrupts) {
  Extraction f;
  bilant(f);
  f.console.script().key("Left").key("Enter").key("Esc").key("Enter");
  SEL_EXTRAGERE({"A001"}, "A001 --> Bilant");
  const std::string list = f.error_list();
  EXPECT_EQ(list.substr(list.size() - 23), "\r\nExtragere intrerupta!");
  EXPECT_FALSE(f.area("rndb").file_locked());
  EXPECT_EQ(accounts::current_database(), nullptr);
  EXPECT_EQ(xb::table::work_areas().find(201), nullptr);
}

// The end of a run is told before the error list is written (a message
// waits for a key: with none left the script stops the run there); the run
// window shows "Rind:" and "Coloana:  " from its start, before any cell.
TEST(Extraction, EndMessageComesBeforeTheList) {
  struct Case {
    const char* period;
    bool escape;
    const char* message;
  };
  // A failure says why: P9 is no period, P2 one of 2423 over the database
  // of 2023.
  const Case cases[] = {{"P9", false, "Extragere nereusita: Perioada inexistenta: P9"},
                        {"P2", false, "Extragere nereusita: Perioada: P2. An BD 2023 != an perioada 2423 !"},
                        {"P1", true, "Extragere abandonata. Reluati !"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Extraction f;
    f.period(2, "P2", testing::ymd(2423, 1, 1), testing::ymd(2423, 12, 31), "..\\CONT2023");
    f.statement("A001", "Bilant");
    f.title("A001", "000", {StatementFixture::number_column("Sold", 15, 2, c.period)});
    f.data("A001", "010", {"sfd 411"});
    std::filesystem::remove(error_list_path());
    f.answer_yes();
    if (c.escape) f.console.script().key("Esc");
    try {
      SEL_EXTRAGERE({"A001"}, "A001 --> Bilant");
      ADD_FAILURE() << "the run ended without waiting on its message";
    } catch (const xb::ScriptExhausted& e) {
      EXPECT_NE(e.dump.find(c.message), std::string::npos) << e.dump;
      EXPECT_FALSE(std::filesystem::exists(error_list_path()));
      EXPECT_NE(e.dump.find("Rind:"), std::string::npos) << e.dump;
      EXPECT_NE(e.dump.find("Coloana:"), std::string::npos) << e.dump;
    }
  }
}

// A text shown on the run window's top frame row takes the place of the one
// before it: a shorter one leaves no letters of the longer one standing.
TEST(RunWindowBanner, ANewTextReplacesTheOldOne) {
  struct Case {
    std::vector<std::string> shown;
    const char* last;
  };
  const Case cases[] = {{{"Golire situatii", "EXTRAGERE"}, "EXTRAGERE"},
                        {{"CALCUL / 10", "CALCUL / 9"}, "CALCUL / 9"},
                        {{"EXTRAGERE", "CALCUL / 1", "EXTRAGERE"}, "EXTRAGERE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    Extraction f;
    RunWindow window("EXTRAGERE");
    const RunRect rect;
    xb::Screen& s = xb::screen();
    const auto top_row = [&] {
      std::string row;
      for (int col = rect.left; col <= rect.right; ++col) row += static_cast<char>(s.cell(rect.top, col).ch);
      return row;
    };
    const std::string frame = top_row();
    for (const std::string& text : c.shown) window.banner(text);
    const std::string row = top_row();
    const std::string last = c.last;
    const std::size_t at = row.find(last);
    ASSERT_NE(at, std::string::npos) << row;
    // Everything else is the frame as the window drew it.
    EXPECT_EQ(row.substr(0, at) + row.substr(at + last.size()), frame.substr(0, at) + frame.substr(at + last.size()))
        << row;
  }
}

// Answering " Nu " changes nothing; emptying deletes the statement's values.
TEST(Extraction, NoAnswerAndEmptying) {
  Extraction f;
  bilant(f);
  f.extract({"A001"});
  f.console.script().key("Enter");
  SEL_EXTRAGERE({"A001"}, "");
  EXPECT_EQ(f.values("A001").size(), 3u);
  f.answer_yes();
  RNDB_GOLIRE("A001");
  EXPECT_EQ(f.values("A001").size(), 0u);
}

}  // namespace
}  // namespace formula::extraction
