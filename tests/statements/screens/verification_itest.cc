// The correlation check from the statements window of the current group on
// the demo directory: "Verificare sel." over the extracted statements
// finds exactly what an independent check of the stored values finds, and
// a hand-edited total makes its correlation fail with one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "formula/extraction/runs.h"
#include "formula/list_lines.h"
#include "formula/verification.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statement_tables/encodings.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

const std::string kCorrelationOracle =
    (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tools/mkdemo/oracle")
        .string();

std::string oracle(const std::string& dir, const std::string& statements = "") {
  return xb::testing::run_command("cd '" + kCorrelationOracle + "' && /usr/bin/python3 correlation_oracle.py '" + dir + "' " +
                                  statements + " 2>&1");
}

std::vector<std::string> lines(const std::string& text) { return formula::testing::crlf_lines(text); }

bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

TEST(Verification, SelectionFindsWhatAnIndependentCheckFinds) {
  testing::Demo d;
  d.keys(
      "Enter\n"                                    // "Alegere grupa" on A
      "Right\nRight\nEnter\nLeft\nEnter\nwait 5\n"  // "Extragere sel.", " Da "
      "Left\nEnter\n");                            // "Verificare sel."
  const std::string screen = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  const std::string expected = oracle(d.dir.path);
  ASSERT_NE(expected.find("failing 0"), std::string::npos) << expected;
  EXPECT_TRUE(shows(screen, "Toate corelatiile se verifica")) << screen;
  const std::vector<std::string> list = lines(xb::testing::read_bytes(formula::extraction::error_list_path()));
  ASSERT_GE(list.size(), 9u);
  EXPECT_NE(list[2].find(" -Lista corelatiilor neverificate - Anul 2023"), std::string::npos) << list[2];
  EXPECT_EQ(list[3].rfind("Selectie: ", 0), 0u);
  EXPECT_EQ(list.back(), "Total corelatii neverificate: 0");
  EXPECT_EQ(xb::rt().vars.get("LSTERR").num_or(-1), 0);

  // The total C001 compares, edited by hand: one line naming its rows.
  std::string row, right;
  d.with_tables("sitb,corb,drdb,rndb", [&] {
    xb::table::WorkArea& corb = *xb::table::work_areas().find("corb");
    ASSERT_TRUE(corb.seek(xb::Value("A001C001")));
    const std::string left = xb::trim(corb.get(corb.field_index("ST")).str_or());
    row = left.substr(3);
    // "rd F + C" names its rows joined by the operator alone.
    right = xb::trim(corb.get(corb.field_index("DR")).str_or());
    for (std::size_t at; (at = right.find(" + ")) != std::string::npos;) right.replace(at, 3, "+");
    xb::table::WorkArea& rndb = *xb::table::work_areas().find("rndb");
    ASSERT_TRUE(rndb.seek(xb::Value("A001" + key_part(row))));
    ASSERT_TRUE(rndb.lock_record(rndb.recno(), true));
    const double total = xb::val(rndb.get(rndb.field_index("C01")).str_or()).num();
    char text[32];
    std::snprintf(text, sizeof text, "%20.2f", total + 1000);
    rndb.put(rndb.field_index("C01"), xb::Value(std::string(text)));
    rndb.commit();
    rndb.unlock();
    const std::string shown = d.screen_when_waiting([] { formula::COREL_VERIF("A001"); });
    EXPECT_TRUE(shows(shown, "Corelatii neverificate")) << shown;
  });
  const std::string failing = oracle(d.dir.path, "A001");
  EXPECT_NE(failing.find("A001 C001 "), std::string::npos) << failing;
  EXPECT_NE(failing.find("failing 1"), std::string::npos) << failing;
  const std::vector<std::string> edited = lines(xb::testing::read_bytes(formula::extraction::error_list_path()));
  ASSERT_EQ(edited.size(), 10u);
  EXPECT_EQ(edited[3], "Selectie: A001 --> Bilant");
  EXPECT_EQ(edited[8].substr(0, 11), " A001 C001 ");
  EXPECT_EQ(edited[8].substr(56, 12), "      1000  ");
  EXPECT_EQ(edited[8].substr(68), "rd " + row + " col 1 = " + right + " col 1");
  EXPECT_EQ(edited[9], "Total corelatii neverificate: 1");
}

}  // namespace
}  // namespace statements::screens
