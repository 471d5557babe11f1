// The statements: header rules, the selection text, and the statement
// screens on the demo directory driven by keys (add, copy with rows,
// saving twice, deletion and its refusals).
#include <gtest/gtest.h>

#include "framework/services/blanks.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/selection.h"
#include "statements/screens/statement_rules.h"
#include "statement_tables/lookups.h"
#include "xbase/table/areas.h"
#include "xbase/compile.h"
#include "xbase/text_lines.h"

namespace statements::screens {
namespace {

TEST(StatementRules, Codes) {
  auto group = [](const std::string& g) { return g == "A" || g == "B"; };
  auto statement = [](const std::string& c) { return c == "A001"; };
  EXPECT_EQ(statement_code_error("    ", group, statement), "Cod vid !");
  EXPECT_EQ(statement_code_error("Z001", group, statement), "Z - grupa de situatii inexistenta !");
  EXPECT_EQ(statement_code_error("A001", group, statement), "Situatie EXISTENTA !");
  EXPECT_EQ(statement_code_error("A009", group, statement), "");
  EXPECT_EQ(statement_code_error(" 001", group, statement), "  - grupa de situatii inexistenta !");
}

TEST(StatementRules, OperationLetters) {
  EXPECT_EQ(operation_letters_error("XY        ", "X"), "Operatie inexistenta: Y !");
  EXPECT_EQ(operation_letters_error("XY", ""), "Operatii inexistente: X,Y !");
  EXPECT_EQ(operation_letters_error("X Y", "XY"), "");
  EXPECT_EQ(operation_letters_error("          ", ""), "");
  EXPECT_EQ(operation_letters_error("QQ", ""), "Operatie inexistenta: Q !");
}

TEST(Selection, TextOfTheFilteredColumns) {
  EXPECT_EQ(selection_text({{"", "B"}, {"Sit.", "B0  "}, {"Denumire    ", ""}, {" Operatii ", "X"}}),
            "=B si Sit.=B0 si Operatii=X");
  EXPECT_EQ(selection_text({{"Sit.", "#A001"}, {"Denumire", " <BIL "}, {"X", "=2"}, {"Y", ">3"}}),
            "Sit.#A001 si Denumire<BIL si X=2 si Y>3");
  EXPECT_EQ(selection_text({{"Sit.", "  "}}), "");
}

std::string statement_rows_field(const char* alias, const char* name) {
  xb::table::WorkArea& a = xb::table::aliased_table(alias);
  return std::string(a.raw(a.field_index(name)));
}

// The rows of a statement: "CODR TIP counter" each.
std::vector<std::string> rows_of(const std::string& code) {
  std::vector<std::string> rows;
  xb::table::WorkArea& drdb = xb::table::aliased_table("drdb");
  drdb.set_order(1);
  for (drdb.seek(xb::Value(code), true); !drdb.eof() && statement_rows_field("drdb", "CODS") == code; drdb.skip(1)) {
    rows.push_back(statement_rows_field("drdb", "CODR") + statement_rows_field("drdb", "TIP") + " " + services::trim(statement_rows_field("drdb", "NB_UPD")));
  }
  return rows;
}

TEST(Statements, ACopyTakesTheRowsWithCountersZeroAndTheOldKeepsThem) {
  testing::Demo d;
  std::vector<std::string> a001;
  d.with_tables("sitb,drdb", [&] {
    a001 = rows_of("A001");
    ASSERT_FALSE(a001.empty());
    ASSERT_TRUE(VF_SITB("A001").found);
  });
  // The copy: the code, Tab saves it.
  d.keys("\"A009\"\nTab\nEsc\n");
  d.with_tables("sitb,drdb", [] {
    ASSERT_TRUE(VF_SITB("A001").found);
    EXPECT_TRUE(OP_SITB(xb::Value("A"), xb::Value("o")));
  });
  d.with_tables("sitb,drdb", [&] {
    const Lookup copy = VF_SITB("A009");
    ASSERT_TRUE(copy.found);
    EXPECT_EQ(services::rtrim(copy.name), "Bilant");
    EXPECT_EQ(copy.counter, 0);
    EXPECT_EQ(rows_of("A001"), a001);
    std::vector<std::string> expected;
    for (const std::string& r : a001) expected.push_back(r.substr(0, 5) + " 0");
    EXPECT_EQ(rows_of("A009"), expected);
  });
  EXPECT_EQ(d.terminal.dump().find("ABANDONATA"), std::string::npos);
}

TEST(Statements, AnEditSavesTheHeaderWithTheCounterRaised) {
  testing::Demo d;
  d.keys("Ctrl+Y\n\"Bilant nou\"\nDown\n\"  \"\nCtrl+W\n");
  d.with_tables("sitb,drdb", [] {
    ASSERT_TRUE(VF_SITB("A001").found);
    EXPECT_TRUE(OP_SITB(xb::Value("E"), xb::Value()));
    const Lookup a = VF_SITB("A001");
    EXPECT_EQ(services::rtrim(a.name), "Bilant nou");
    EXPECT_EQ(a.counter, 1);
  });
}

TEST(Statements, DeletingAStatementTakesItsRowsUnlessItHasValuesOrCorrelations) {
  testing::Demo d;
  d.with_tables("sitb,drdb,grsd", [] { testing::copy_statement("A001", "A009"); });
  d.with_tables("rndb", [] {
    RecordScreen value("rndb", "A");
    value.set("CODS", xb::Value("A003"));
    value.set("CODR", xb::Value("0010"));
    ASSERT_EQ(value.add("A0030010"), services::SaveResult::Saved);
  });
  struct Case {
    const char* code;
    const char* message;  // "" deleted
  };
  const Case cases[] = {
      {"A003", "Situatia contine date extrase. STERGERE ABANDONATA !"},
      {"A002", "Situatie existenta in Corelatii. STERGERE ABANDONATA !"},
      {"A009", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The refusal waits for a key: the screen is taken there.
    d.keys("\"D\"\nEnter\n");
    const std::string screen = d.screen_when_waiting([&] {
      d.with_tables("sitb,drdb,grsd", [&] {
        ASSERT_TRUE(VF_SITB(c.code).found);
        EXPECT_TRUE(OP_SITB(xb::Value("D"), xb::Value()));
      });
    });
    if (*c.message) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    }
    d.with_tables("sitb,drdb", [&] {
      EXPECT_EQ(VF_SITB(c.code).found, *c.message != '\0');
      EXPECT_EQ(rows_of(c.code).empty(), *c.message == '\0');
      EXPECT_FALSE(rows_of("A001").empty());
      EXPECT_FALSE(rows_of("A003").empty());
    });
  }
}

// An add from the statements window works on the whole table, whatever
// filter the table carries meanwhile (a statement it hides is still found),
// becomes an edit of the statement once its header is saved, puts the
// filter back, and leaves the browse on the statement added on its last
// line: the statements before it stay in view.
TEST(Statements, AnAddSeesTheWholeTableAndEndsOnTheAddedStatement) {
  testing::Demo d;
  d.snapshots();
  const std::vector<std::string>& texts = d.shots;
  const std::vector<std::string>& attributes = d.shot_attributes;
  constexpr const char* kFilter = "COD <> \"A002\"";
  d.keys(
      "Right\nRight\nEnter\nEnter\n"              // Adaugare / Creare
      "\"A002\"\nEnter\nwait 0.3\nF10\n"           // hidden by the filter, still there
      "Ctrl+Y\n\"A009\"\nEnter\n\"Situatie noua\"\nTab\n"  // saved: on to the rows
      "Shift+Tab\nCtrl+Y\n\"Situatie redenumita\"\nCtrl+W\n"  // back: an edit, the code display-only
      "Esc\nDown\nwait 0.3\nF10\nEsc\n");   // the pull-down closed, into the browse
  d.with_tables("sitb,drdb,grsd,gcmd", [&] {
    xb::table::WorkArea& sitb = xb::table::aliased_table("sitb");
    sitb.set_filter(xb::compile(kFilter), kFilter);
    EXPECT_TRUE(OP_SITB(xb::Value("DEF"), xb::Value()));
    EXPECT_EQ(sitb.filter_text(), kFilter);
    sitb.clear_filter();
    const Lookup added = VF_SITB("A009");
    ASSERT_TRUE(added.found);
    EXPECT_EQ(services::rtrim(added.name), "Situatie redenumita");
    EXPECT_EQ(added.counter, 1);
  });
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Situatie EXISTENTA !"), std::string::npos) << texts[0];
  // The browse: A001, A003 and A009 (A002 filtered out again), the
  // highlight on A009.
  const std::vector<std::string> lines = xb::text_lines(texts[1]);
  const std::vector<std::string> marks = xb::text_lines(attributes[1]);
  auto row_of = [&](const std::string& code) {
    for (std::size_t r = 6; r < lines.size(); ++r) {
      if (lines[r].find(code + " ") != std::string::npos) return static_cast<int>(r);
    }
    return -1;
  };
  const int a001 = row_of("A001"), a003 = row_of("A003"), a009 = row_of("A009");
  ASSERT_GT(a001, 0) << texts[1];
  EXPECT_EQ(row_of("A002"), -1) << texts[1];
  EXPECT_EQ(a003, a001 + 1) << texts[1];
  EXPECT_EQ(a009, a003 + 1) << texts[1];
  const std::size_t col = lines[static_cast<std::size_t>(a009)].find("A009") * 2;
  EXPECT_NE(marks[static_cast<std::size_t>(a009)].substr(col, 2), marks[static_cast<std::size_t>(a003)].substr(col, 2))
      << attributes[1];
}

}  // namespace
}  // namespace statements::screens
