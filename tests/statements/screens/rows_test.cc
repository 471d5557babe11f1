// The row-description screens on the demo directory, headless: keys typed
// into the real forms, what is stored read back from the table, and the
// messages read off the screen where the program waits for a key.
#include "statements/screens/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens_fixture.h"
#include "statements/tables/encodings.h"
#include "statements/tables/lookups.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/key_script.h"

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

std::string field(const char* alias, const char* name) {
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
      if (VF_DRDB(key).found) out = field("drdb", name);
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

}  // namespace
}  // namespace statements::screens
