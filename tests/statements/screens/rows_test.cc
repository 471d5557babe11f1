// The row-description screens on the demo directory, headless: keys typed
// into the real forms, what is stored read back from the table, and the
// messages read off the screen where the program waits for a key.
#include "statements/screens/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "xbase/term/key_script.h"
#include "xbase/term/keys.h"

namespace statements::screens {
namespace {

using xb::Value;

std::string script(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}
std::string typed(const std::string& text) { return "\"" + text + "\""; }

xb::table::WorkArea& area(const char* alias) { return *xb::table::work_areas().find(alias); }

std::string rows_field(const char* alias, const char* name) {
  xb::table::WorkArea& a = area(alias);
  return a.get(a.field_index(name)).str_or();
}

// A statement screen of a new statement A009 of the demo's group A, as the
// row screens see it from inside: SITB_ACT, SITB_COD, X_OPER "E".
struct Rows : testing::Demo {
  Rows() {
    xb::rt().settings.confirm = true;
    screen.declare("SITB_ACT", Value(true));
    screen.declare("SITB_COD", Value("A009"));
    screen.declare("X_OPER", Value("E"));
    screen.declare("X_WFILE", Value());
    with_tables("sitb", [] {
      xb::table::WorkArea& s = area("sitb");
      s.append();
      s.put(s.field_index("COD"), Value("A009"));
      s.put(s.field_index("DENUM"), Value("Situatie de proba"));
      s.commit();
      s.unlock(s.recno());
    });
  }
  // Runs a screen with the tables open, on the row of `key` when given.
  template <class Fn>
  void on(const std::string& key, Fn&& fn) {
    with_tables("drdb,sitb,grsd,rndb", [&] {
      if (!key.empty()) {
        ASSERT_TRUE(VF_DRDB(key).found) << key;
      }
      fn();
    });
  }
  // The screen where the program waits for a key the script does not hold.
  std::string waiting(const std::string& keys, const std::string& key, const std::function<void()>& screen_fn) {
    this->keys(keys.c_str());
    std::string dump;
    on(key, [&] { dump = screen_when_waiting(screen_fn); });
    return dump;
  }
  void run(const std::string& keys, const std::string& key, const std::function<void()>& screen_fn) {
    this->keys(keys.c_str());
    on(key, [&] {
      try {
        screen_fn();
      } catch (const xb::ScriptExhausted& e) {
        ADD_FAILURE() << "waiting for a key:\n" << e.dump;
      }
    });
  }
  // The stored row, or "" when there is none.
  std::string stored(const std::string& key, const char* name) {
    std::string out;
    with_tables("drdb", [&] {
      if (VF_DRDB(key).found) out = rows_field("drdb", name);
    });
    return out;
  }
  bool exists(const std::string& key) {
    bool found = false;
    with_tables("drdb", [&] { found = VF_DRDB(key).found; });
    return found;
  }

  // The title row 0010: two N 15.2 columns on the group's two periods.
  void add_title_row(const std::string& code = "0010") {
    run(script({typed(code), "Enter", typed("Bilant de proba"), "Enter", "Enter", "Enter", "Enter", "Enter",
                typed("Sold initial"), "Enter", typed("N"), "Enter", typed("15"), "Enter", typed("2"), "Enter", typed("AN PRECEDENT"),
                "Enter", typed("Sold final"), "Enter", typed("N"), "Enter", typed("15"), "Enter", typed("2"), "Enter",
                typed("AN CURENT"), "Enter", "Ctrl+W"}),
        "", [] { DRDB_ADD(" ", Value()); });
  }
  // A data row with the same formula in both columns.
  void add_data_row(const std::string& code, const std::string& formula, const std::string& result_type = " ") {
    run(script({typed(code), "Enter", "Enter", typed("Rind " + code), "Enter", "Enter", "Enter", "Enter", "Enter",
                "Enter", "Enter", "Enter", typed(formula), "Enter", typed(result_type), "Enter", typed(formula), "Enter",
                "Ctrl+W"}),
        "", [] { DRDB_ADD("D", Value()); });
  }

  xb::PrivateFrame screen;
};

TEST(RowScreens, TitleRowAndDataRowsAreAddedAsTyped) {
  Rows r;
  r.add_title_row();
  const std::string title = drdb_key("A009", "0010", kTitleRow);
  ASSERT_TRUE(r.exists(title)) << r.terminal.dump();
  EXPECT_EQ(decode_column_definition(r.stored(title, "C01")),
            (ColumnDefinition{"Sold initial", 'N', 15, 2, "AN PRECEDENT        "}));
  EXPECT_EQ(decode_column_definition(r.stored(title, "C02")),
            (ColumnDefinition{"Sold final", 'N', 15, 2, "AN CURENT           "}));
  EXPECT_FALSE(decode_column_definition(r.stored(title, "C03")).used());
  EXPECT_EQ(r.stored(title, "TITLU").substr(0, 16), "Bilant de proba ");

  r.add_data_row("0020", "sfd 4111");
  r.add_data_row("0030", "rul 5121 = 4111");
  r.add_data_row("0040", "rd 0020 + 0030", "M");
  const std::string d20 = drdb_key("A009", "0020", kDataRow);
  const std::string d40 = drdb_key("A009", "0040", kDataRow);
  ASSERT_TRUE(r.exists(d20)) << r.terminal.dump();
  EXPECT_EQ(r.stored(d20, "C01").substr(0, 9), "sfd 4111 ");
  EXPECT_EQ(r.stored(d20, "C02").substr(0, 9), "sfd 4111 ");
  EXPECT_EQ(r.stored(d20, "PRIM"), std::string(15, '0'));
  ASSERT_TRUE(r.exists(drdb_key("A009", "0030", kDataRow)));
  ASSERT_TRUE(r.exists(d40)) << r.terminal.dump();
  EXPECT_EQ(r.stored(d40, "PRIM"), "11" + std::string(13, '0'));
  EXPECT_EQ(r.stored(d40, "TR"), "M" + std::string(14, ' '));
}


// The keys that bring a new data row's form to its first formula.
std::vector<std::string> to_first_formula(const std::string& code) {
  return {typed(code), "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"};
}

std::vector<std::string> with(std::vector<std::string> keys, const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST(RowScreens, FieldMessagesOfADataRow) {
  Rows r;
  r.add_title_row();
  r.add_data_row("0020", "sfd 4111");
  struct Case {
    std::vector<std::string> keys;
    const char* message;
  } cases[] = {
      {with(to_first_formula("0030"), {typed("(1+"), "Enter"}), "Eroare de sintaxa !"},
      {with(to_first_formula("0030"), {typed("sfd 4111 +"), "Enter"}), "Eroare de sintaxa la cuvintul 4 !"},
      {with(to_first_formula("0030"), {typed("sfd 4111"), "Enter", typed("M"), "Enter"}), "Tip rezultat eronat !"},
      {{typed("0005"), "Enter"}, "Nu are rind de tip titlu !"},
      {{typed("0020"), "Enter"}, "Descriere rind EXISTENTA !"},
      {with(to_first_formula("0030"), {"Up", typed("X "), "Enter"}), "Valori admise: B,I,U,1,2,3,4 !"},
  };
  for (const Case& c : cases) {
    const std::string dump = r.waiting(script(c.keys), "", [] { DRDB_ADD("D", Value()); });
    EXPECT_NE(dump.find(c.message), std::string::npos) << c.message << "\n" << dump;
  }
  EXPECT_FALSE(r.exists(drdb_key("A009", "0030", kDataRow)));
}

TEST(RowScreens, FieldMessagesOfATitleRow) {
  Rows r;
  r.add_title_row();
  r.add_data_row("0020", "sfd 4111");
  const std::vector<std::string> to_columns = {typed("0100"), "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"};
  struct Case {
    std::vector<std::string> keys;
    const char* message;
  } cases[] = {
      {{typed("0015"), "Enter"}, "Se insereaza inainte de rinduri de date subordonate la alte rinduri de titlu !"},
      {{typed("0010"), "Enter"}, "Descriere rind EXISTENTA !"},
      {with(to_columns, {typed("Sold"), "Enter", typed("N"), "Enter", typed("5"), "Enter", typed("5"), "Enter"}),
       "Lungime <= Zecimale !"},
      {with(to_columns, {typed("Sold"), "Enter", typed("X"), "Enter"}), "Tip coloana incorecta !"},
      {with(to_columns, {typed("Sold"), "Enter", typed("C"), "Enter", typed("10"), "Enter", typed("AN VIITOR"), "Enter"}),
       "Perioada inexistenta !"},
      {with(to_columns, {typed("Unu"), "Enter", typed("C"), "Enter", typed("10"), "Enter", typed("AN CURENT"), "Enter",
                         "Down", "Down", "Down", "Down", typed("Trei"), "Enter", typed("C"), "Enter", typed("10"),
                         "Enter", typed("AN CURENT"), "Enter", "Ctrl+W"}),
       "Coloana vida urmata de coloana completata !"},
  };
  for (const Case& c : cases) {
    const std::string dump = r.waiting(script(c.keys), "", [] { DRDB_ADD(" ", Value()); });
    EXPECT_NE(dump.find(c.message), std::string::npos) << c.message << "\n" << dump;
  }
  EXPECT_FALSE(r.exists(drdb_key("A009", "0100", kTitleRow)));
  // A title row after the statement's last data row is accepted, and a
  // date column is 8 wide without decimals whatever was there.
  r.run(script({typed("0100"), "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", typed("Data"), "Enter",
                typed("D"), "Enter", typed("AN CURENT"), "Enter", "Ctrl+W"}),
        "", [] { DRDB_ADD(" ", Value()); });
  EXPECT_EQ(decode_column_definition(r.stored(drdb_key("A009", "0100", kTitleRow), "C01")),
            (ColumnDefinition{"Data", 'D', 8, 0, "AN CURENT           "}));
}

TEST(RowScreens, RenamingATitleRowKeepsItsDataRows) {
  Rows r;
  r.add_title_row();
  r.add_data_row("0020", "sfd 4111");
  const std::string keep = "Prin modificare rindurile de date subordonate trebuie sa se pastreze !";
  const std::string dump = r.waiting(script({"Ctrl+Y", typed("0025"), "Enter"}), drdb_key("A009", "0010", kTitleRow),
                                     [] { DRDB_EDIT(Value()); });
  EXPECT_NE(dump.find(keep), std::string::npos) << dump;
  r.run(script({"Ctrl+Y", typed("0005"), "Enter", "Ctrl+W"}), drdb_key("A009", "0010", kTitleRow),
        [] { DRDB_EDIT(Value()); });
  EXPECT_TRUE(r.exists(drdb_key("A009", "0005", kTitleRow)));
  EXPECT_FALSE(r.exists(drdb_key("A009", "0010", kTitleRow)));
  EXPECT_EQ(r.stored(drdb_key("A009", "0005", kTitleRow), "NB_UPD").size(), 0u);  // numeric
}

TEST(RowScreens, CopyF2AndIdenticalFormulas) {
  Rows r;
  r.add_title_row();
  r.add_data_row("0020", "sfd 4111");
  // Alt C: a copy under a new code.
  r.run(script({"Ctrl+Y", typed("0025"), "Enter", "Ctrl+W"}), drdb_key("A009", "0020", kDataRow),
        [] { DRDB_ADD("o", Value()); });
  const std::string copy = drdb_key("A009", "0025", kDataRow);
  ASSERT_TRUE(r.exists(copy)) << r.terminal.dump();
  EXPECT_EQ(r.stored(copy, "C02").substr(0, 9), "sfd 4111 ");
  EXPECT_TRUE(r.exists(drdb_key("A009", "0020", kDataRow)));

  // F2 in column 2's formula types column 1's; in the row code it signals.
  const std::size_t tones = r.terminal.tones().size();
  std::vector<std::string> keys = {"F2"};
  for (int i = 0; i < 10; ++i) keys.push_back("Enter");
  keys.insert(keys.end(), {"Ctrl+Y", typed("sfd 401"), "Enter", "Enter", "F2", "Enter", "Ctrl+W"});
  r.run(script(keys), copy, [] { DRDB_EDIT(Value()); });
  EXPECT_GT(r.terminal.tones().size(), tones);
  EXPECT_EQ(r.stored(copy, "C01").substr(0, 8), "sfd 401 ");
  EXPECT_EQ(r.stored(copy, "C02").substr(0, 8), "sfd 401 ");

  // Identical formulas over all 15 columns: a title row with headings in
  // columns 1-3 and FID "D"; a data row stored with old text in column 4
  // and in the hidden column 14.
  r.with_tables("drdb", [] {
    xb::table::WorkArea& a = area("drdb");
    a.append();
    a.put(a.field_index("CODS"), Value("A009"));
    a.put(a.field_index("CODR"), Value("0200"));
    a.put(a.field_index("TIP"), Value(" "));
    a.put(a.field_index("FID"), Value("D"));
    for (int n = 1; n <= 3; ++n) {
      a.put(a.field_index(numbered_field("C", n)),
            Value(encode_column_definition({"Col " + std::to_string(n), 'N', 10, 0, "AN CURENT"})));
    }
    a.commit();
    a.append();
    a.put(a.field_index("CODS"), Value("A009"));
    a.put(a.field_index("CODR"), Value("0210"));
    a.put(a.field_index("TIP"), Value("D"));
    a.put(a.field_index("C01"), Value("(CIT('A009','0020',1))"));
    a.put(a.field_index("C04"), Value("vechi"));
    a.put(a.field_index("C14"), Value("ascuns"));
    a.put(a.field_index("TR"), Value("!"));
    a.commit();
    a.unlock(0);
  });
  keys.clear();
  for (int i = 0; i < 10; ++i) keys.push_back("Enter");
  keys.insert(keys.end(), {"Enter", "Enter", "Ctrl+W"});
  r.run(script(keys), drdb_key("A009", "0210", kDataRow), [] { DRDB_EDIT(Value()); });
  const std::string d = drdb_key("A009", "0210", kDataRow);
  for (const char* c : {"C01", "C02", "C03"}) EXPECT_EQ(r.stored(d, c).substr(0, 23), "(CIT('A009','0020',1)) ") << c;
  EXPECT_EQ(r.stored(d, "C04"), std::string(200, ' '));
  EXPECT_EQ(r.stored(d, "C14"), std::string(200, ' '));
  EXPECT_EQ(r.stored(d, "TR"), "!!!" + std::string(12, ' '));
  EXPECT_EQ(r.stored(d, "PRIM"), "111" + std::string(12, '0'));
}

TEST(RowScreens, DeletingRows) {
  Rows r;
  r.add_title_row();
  r.add_data_row("0020", "sfd 4111");
  r.add_data_row("0030", "sfd 401");
  const std::string title = drdb_key("A009", "0010", kTitleRow);
  std::string dump = r.waiting("", title, [] { DRDB_DELETE(Value()); });
  EXPECT_NE(dump.find("Rind titlu cu rinduri de date subordonate. STERGERE ABANDONATA !"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Stergeti"), std::string::npos);
  // A row with values.
  r.with_tables("rndb", [] {
    xb::table::WorkArea& v = area("rndb");
    v.append();
    v.put(v.field_index("CODS"), Value("A009"));
    v.put(v.field_index("CODR"), Value("0030"));
    v.commit();
    v.unlock(0);
  });
  dump = r.waiting("", drdb_key("A009", "0030", kDataRow), [] { DRDB_DELETE(Value()); });
  EXPECT_NE(dump.find("Rind de definitie referit din situatia extrasa !"), std::string::npos) << dump;
  // A plain data row goes after "D".
  r.run(script({"Enter"}), drdb_key("A009", "0020", kDataRow), [] { DRDB_DELETE(Value()); });
  EXPECT_FALSE(r.exists(drdb_key("A009", "0020", kDataRow)));
  EXPECT_TRUE(r.exists(title));
  EXPECT_TRUE(r.exists(drdb_key("A009", "0030", kDataRow)));
}

// What another station does meanwhile, played from inside the form with F9.
void on_f9(std::function<void()> fn) {
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(Value(xb::key::f_key(9)), "", ui::native([fn](std::span<const Value>) {
                                    fn();
                                    return Value();
                                  })));
}

void delete_row(const std::string& key) {
  xb::table::WorkArea& a = area("drdb");
  const std::uint32_t here = a.recno();
  ASSERT_TRUE(VF_DRDB(key).found);
  ASSERT_TRUE(a.lock_record(a.recno(), false));
  a.remove();
  a.commit();
  a.unlock(a.recno());
  a.go_to(here);
}

TEST(RowScreens, TitleRowGoneOrGoverningByTheTimeOfTheSave) {
  Rows r;
  r.add_title_row("0100");
  // The data row's title row is deleted while its form runs: the save is
  // abandoned and no row without a title row is left.
  on_f9([] { delete_row(drdb_key("A009", "0100", kTitleRow)); });
  const std::vector<std::string> keys = with(to_first_formula("0110"), {typed("sfd 4111"), "Enter", "F9", "Ctrl+W"});
  r.run(script(with(keys, {"Enter"})), "", [] { DRDB_ADD("D", Value()); });
  EXPECT_FALSE(r.exists(drdb_key("A009", "0110", kDataRow)));
  r.with_tables("drdb", [] {  // and the appended record is gone again
    xb::table::WorkArea& a = area("drdb");
    a.set_order(0);
    int blank = 0;
    for (a.go_top(); !a.eof(); a.skip(1)) blank += rows_field("drdb", "CODS") == "    " ? 1 : 0;
    EXPECT_EQ(blank, 0);
  });
  r.add_title_row("0100");
  const std::string dump = r.waiting(script(keys), "", [] { DRDB_ADD("D", Value()); });
  EXPECT_NE(dump.find("Nu are rind de tip titlu !"), std::string::npos) << dump;

  // A data row arrives under a title row while its deletion asks: the
  // deletion is refused under the statement lock.
  r.add_title_row();
  on_f9([] {
    xb::table::WorkArea& a = area("drdb");
    const std::uint32_t here = a.recno();
    a.append();
    a.put(a.field_index("CODS"), Value("A009"));
    a.put(a.field_index("CODR"), Value("0015"));
    a.put(a.field_index("TIP"), Value("D"));
    a.commit();
    a.unlock(a.recno());
    a.go_to(here);
  });
  const std::string asked =
      r.waiting(script({"F9", "Enter"}), drdb_key("A009", "0010", kTitleRow), [] { DRDB_DELETE(Value()); });
  EXPECT_NE(asked.find("Rind titlu cu rinduri de date subordonate. STERGERE ABANDONATA !"), std::string::npos) << asked;
  EXPECT_TRUE(r.exists(drdb_key("A009", "0010", kTitleRow)));
}

TEST(RowScreens, RowsBrowseOfTheStatementScreen) {
  Rows r;
  r.add_title_row();
  r.add_data_row("0020", "sfd 4111");
  std::string dump;
  r.keys("");
  r.on("", [&] { dump = r.screen_when_waiting([] { ui::H_POPUPWINDOW(DRDB_WFILE()); }); });
  EXPECT_NE(dump.find("0010 Bilant de proba"), std::string::npos) << dump;
  EXPECT_NE(dump.find("0020 Rind 0020"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" Date"), std::string::npos) << dump;
  // Alt S on the title row that governs a data row.
  // A function key typed while the lines are rebuilt is dropped: Alt S waits for the moves.
  r.keys(script({"Down", "Up", "wait 0.3", "Alt+S"}).c_str());
  r.on("", [&] { dump = r.screen_when_waiting([] { ui::H_POPUPWINDOW(DRDB_WFILE()); }); });
  EXPECT_NE(dump.find("Rind titlu cu rinduri de date subordonate. STERGERE ABANDONATA !"), std::string::npos) << dump;
  EXPECT_NE(dump.find("STERGERE RIND TITLU"), std::string::npos) << dump;
  // F10: the operations pull-down of an edited statement.
  r.keys(script({"F10"}).c_str());
  r.on("", [&] {
    dump = r.screen_when_waiting([] { ui::H_POPUPWINDOW(DRDB_WFILE()); });
  });
  EXPECT_NE(dump.find("Operatii/descrieri rinduri situatii"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Adaugare prin copiere  Alt C"), std::string::npos) << dump;
  EXPECT_EQ(row_key_help("Alt A"), "Alt A     - Adaugare rind date");
  EXPECT_EQ(row_key_help("Alt C"), "Alt C     - Adaugare prin copiere");
  EXPECT_EQ(row_key_help("Alt V"), "Alt V      - Vizualizare rind");
}

// The main menu's "Rinduri": the window of all row descriptions, a title
// row added there with its statement typed in, and the F10 help of the
// operators in a data row's formula.
TEST(RowScreens, RowDescriptionsWindowOfTheMainMenu) {
  Rows r;
  xb::rt().vars.assign("SITB_ACT", Value(false));
  // The window is left by its keys, never by a script running dry (the bar
  // and browse hold each other until the window ends): F9 notes the screen.
  std::string dump;
  on_f9([&r, &dump] { dump = r.terminal.dump(); });
  r.keys(script({"F9", "Esc"}).c_str());
  EXPECT_TRUE(OP_DRDB(Value(), Value()));
  EXPECT_NE(dump.find("Descriere rinduri"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Vizualizare"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Atr.XML"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A001"), std::string::npos) << dump;  // the demo's rows

  // Adaugare / Rind titlu: the statement is typed; an unknown one is refused.
  r.keys(script({"Right", "Right", "Enter", "Enter", typed("Z999"), "Enter", "F9", "Esc", "Esc", "Esc", "Esc", "Esc"}).c_str());
  EXPECT_TRUE(OP_DRDB(Value(), Value()));
  EXPECT_NE(dump.find("Situatie INEXISTENTA !"), std::string::npos) << dump;
  r.keys(script({"Right", "Right", "Enter", "Enter", typed("A009"), "Enter", typed("0010"), "Enter", "Enter",
                 "Enter", "Enter", "Enter", "Enter", typed("Sold"), "Enter", typed("C"), "Enter", typed("10"), "Enter",
                 typed("AN CURENT"), "Enter", "Ctrl+W", "Esc", "Esc"})
             .c_str());
  dump = r.screen_when_waiting([] { OP_DRDB(Value(), Value()); });
  EXPECT_EQ(dump, "(nothing waited for a key)");
  EXPECT_TRUE(r.exists(drdb_key("A009", "0010", kTitleRow))) << r.terminal.dump();

  // F1 in a formula: the operators, opened on the one under the cursor.
  xb::rt().vars.assign("SITB_ACT", Value(true));
  dump = r.waiting(script(with(to_first_formula("0020"), {typed("rul"), "Left", "F1"})), "",
                   [] { DRDB_ADD("D", Value()); });
  EXPECT_NE(dump.find("Operatori"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" rul - rulaj curent (x = y)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" sfd - sold final debitor"), std::string::npos) << dump;
  // Enter on a line types its operator in place of the field's text.
  dump = r.waiting(script(with(to_first_formula("0020"), {typed("xyz"), "F1", "Down", "Enter"})), "",
                   [] { DRDB_ADD("D", Value()); });
  EXPECT_NE(dump.find("01   sid "), std::string::npos) << dump;
}

// Inside the statement screen: Tab from the header to the rows, Alt T and
// Alt A add rows under the statement, Alt C copies the highlighted row,
// Alt S on the title row is refused while data rows follow it.
TEST(RowScreens, InsideTheStatementScreen) {
  Rows r;
  std::vector<std::string> keys = {"Tab", "Alt+T"};
  for (const std::string& k : {typed("0010"), std::string("Enter"), typed("Bilant de proba"), std::string("Enter"),
                               std::string("Enter"), std::string("Enter"), std::string("Enter"), std::string("Enter"),
                               typed("Sold"), std::string("Enter"), typed("N"), std::string("Enter"), typed("15"),
                               std::string("Enter"), typed("2"), std::string("Enter"), typed("AN CURENT"),
                               std::string("Enter"), std::string("Ctrl+W")}) {
    keys.push_back(k);
  }
  keys.push_back("Alt+A");
  for (const std::string& k : to_first_formula("0020")) keys.push_back(k);
  keys.insert(keys.end(), {typed("sfd 4111"), "Enter", "Ctrl+W", "Alt+C", "Ctrl+Y", typed("0030"),
                           "Enter", "Ctrl+W", "Home", "wait 0.3", "Alt+S"});
  // Home rebuilds the lines: a function key typed while it polls is dropped
  // with the signal. A save repositions the browse at once, so Alt A and
  // Alt C need no pause.
  std::string dump;
  r.keys(script(keys).c_str());
  xb::rt().vars.assign("SITB_ACT", Value(false));
  r.with_tables("sitb,drdb,grsd,gcmd", [&] {
    ASSERT_TRUE(VF_SITB("A009").found);
    dump = r.screen_when_waiting([] { OP_SITB(Value("E"), Value()); });
  });
  EXPECT_NE(dump.find("Rind titlu cu rinduri de date subordonate. STERGERE ABANDONATA !"), std::string::npos) << dump;
  EXPECT_TRUE(r.exists(drdb_key("A009", "0010", kTitleRow)));
  EXPECT_EQ(r.stored(drdb_key("A009", "0020", kDataRow), "C01").substr(0, 9), "sfd 4111 ");
  EXPECT_EQ(r.stored(drdb_key("A009", "0030", kDataRow), "C01").substr(0, 9), "sfd 4111 ");
}

// Two workstations, each with its own runtime, on one directory. Station 2
// deletes the title row under which station 1 is adding the first data
// row: station 1's save is abandoned and no data row is left without its
// title row. Then station 2 adds a data row under the title row station 1
// is deleting: the deletion is refused.
TEST(RowScreens, TwoStationsNeverLeaveADataRowWithoutItsTitleRow) {
  Rows r;
  testing::Station b(r.dir.path);
  // Runs fn as station 2 with its keys, the row tables open on `key`.
  auto as_station_2 = [&b](const std::string& keys, const std::string& key, const std::function<void()>& fn) {
    b.as([&] {
      b.keys(keys.c_str());
      services::TableUse use;
      ASSERT_TRUE(use.open(Value(xb::make_array({Value("drdb"), Value("sitb"), Value("grsd"), Value("rndb")}))));
      if (!key.empty()) {
        ASSERT_TRUE(VF_DRDB(key).found) << key;
      }
      try {
        fn();
      } catch (const xb::ScriptExhausted& e) {
        ADD_FAILURE() << "station 2 waits for a key:\n" << e.dump;
      }
      use.close();
    });
  };
  const std::string title = drdb_key("A009", "0100", kTitleRow);
  const std::string data = drdb_key("A009", "0110", kDataRow);
  r.as_current([&] {
    r.add_title_row("0100");
    on_f9([&] { as_station_2(script({"Enter"}), title, [] { DRDB_DELETE(Value()); }); });
    const std::string dump = r.waiting(
        script(with(to_first_formula("0110"), {typed("sfd 4111"), "Enter", "F9", "Ctrl+W"})), "",
        [] { DRDB_ADD("D", Value()); });
    EXPECT_NE(dump.find("Nu are rind de tip titlu !"), std::string::npos) << dump;
    EXPECT_FALSE(r.exists(title));
    EXPECT_FALSE(r.exists(data));
    r.with_tables("drdb", [] {
      xb::table::WorkArea& a = area("drdb");
      a.set_order(0);
      for (a.go_top(); !a.eof(); a.skip(1)) EXPECT_NE(rows_field("drdb", "CODS"), "    ");
    });

    r.add_title_row("0100");
    const std::string added = drdb_key("A009", "0105", kDataRow);
    on_f9([&] {
      as_station_2(script(with(with({typed("A009"), "Enter"}, to_first_formula("0105")),
                               {typed("sfd 4111"), "Enter", "Ctrl+W"})),
                   "", [] { DRDB_ADD("D", Value()); });
    });
    const std::string asked = r.waiting(script({"F9", "Enter"}), title, [] { DRDB_DELETE(Value()); });
    EXPECT_NE(asked.find("Rind titlu cu rinduri de date subordonate. STERGERE ABANDONATA !"), std::string::npos)
        << asked;
    EXPECT_TRUE(r.exists(title));
    EXPECT_TRUE(r.exists(added));
  });
}

}  // namespace
}  // namespace statements::screens
