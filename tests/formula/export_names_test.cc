// Names and title lines of the statement export: DBF field names (valid,
// unique without regard to case, apart from the fixed fields), spreadsheet
// captions, heading lines and row title lines.
#include "formula/export_names.h"

#include <gtest/gtest.h>

namespace formula {
namespace {

// Each column is made numeric, 15 wide with 2 decimals, so only the heading and the column number
// differ. The number matters because clashing names are told apart by it, not by their place in
// the list.
std::vector<ExportedColumn> columns(std::vector<std::pair<std::string, int>> named) {
  std::vector<ExportedColumn> out;
  for (auto& [name, n] : named) out.push_back({name, 'N', 15, 2, n});
  return out;
}

TEST(ExportNames, DbfFieldNames) {
  struct Case {
    std::vector<std::pair<std::string, int>> headings;
    std::vector<std::string> names;
  };
  // A clash keeps eight characters, filled up with underscores, and adds the two-digit column
  // number: "Suma" in column 1 gives SUMA plus four underscores plus 01, ten in all. "Valoare neta
  // a" and "Valoare neta b" clash only once cut to ten.
  const Case cases[] = {
      {{{"Valoare", 3}, {"Valoare", 4}}, {"VALOARE_03", "VALOARE_04"}},
      {{{"Sold initial (lei)", 1}}, {"SOLD_INITI"}},
      {{{"2023", 1}, {"_x", 2}}, {"C2023", "C_X"}},
      {{{"%%%", 5}, {"", 6}}, {"C_", "C06"}},
      {{{"Suma", 1}, {"SUMA", 2}}, {"SUMA____01", "SUMA____02"}},
      {{{"per", 7}, {"Rnd cod", 8}}, {"PER_____07", "RND_COD_08"}},
      {{{"Valoare neta a", 1}, {"Valoare neta b", 2}}, {"VALOARE_01", "VALOARE_02"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dbf_field_names(columns(c.headings)), c.names) << c.headings[0].first;
  }
  EXPECT_EQ(FLDNAMETRAN("a  b--c"), "a_b_c");
}

TEST(ExportNames, CaptionsAndTitleLines) {
  EXPECT_EQ(caption_names(columns({{"Valoare", 3}, {"Valoare", 4}, {"Sold", 5}})),
            (std::vector<std::string>{"Valoare-03", "Valoare-04", "Sold"}));
  EXPECT_EQ(WRAPTITLE("Sold ;initial"), (std::vector<std::string>{"Sold", "initial"}));
  // The rule drawn for "//" is as long as the longest piece: five for Total and Debit, six once
  // Credit is there.
  EXPECT_EQ(WRAPTITLE("Total//Debit"), (std::vector<std::string>{"Total", "_____", "Debit"}));
  EXPECT_EQ(WRAPTITLE("Rulaj;total//Credit"), (std::vector<std::string>{"Rulaj", "total", "______", "Credit"}));
  EXPECT_EQ(WRAPTITLE("Sold"), (std::vector<std::string>{"Sold"}));
  // Four pieces of 50 positions: the blank one in the middle stays as an empty line, the blank one
  // at the end is dropped.
  const std::string title = std::string("Capital") + std::string(43, ' ') + std::string(50, ' ') + "subscris" +
                            std::string(42, ' ') + std::string(50, ' ');
  EXPECT_EQ(SPLITTITLU(title), "Capital\r\n\r\nsubscris");
  EXPECT_EQ(SPLITTITLU(std::string(200, ' ')), "");
  EXPECT_EQ(FORMTITLU("a;b"), "a\r\nb");
  EXPECT_EQ(TRSFCOL(1), "A");
  EXPECT_EQ(TRSFCOL(17), "Q");
  EXPECT_EQ(TRSFCOL(28), "AB");
}

}  // namespace
}  // namespace formula
