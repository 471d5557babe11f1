// The lists of the statement screens through the report generator, over
// the demo's tables, to disk lists.
#include "statements/screens/print_lists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "framework/services/catalog.h"
#include "platform/workstation.h"
#include "print/job.h"
#include "print/report.h"
#include "screens_fixture.h"
#include "statement_tables/encodings.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"

namespace statements::screens {
namespace {

// The alias must already be open, so calls belong inside with_tables. The job writes a disk list
// named after the object's trimmed code, and the file is read back once the job has returned. A
// failed job is reported but does not stop the function, and a file that cannot be opened gives an
// empty string.
std::string listed(testing::Demo& d, const char* alias, print::PrintObject o) {
  xb::table::work_areas().select(services::slot_of(alias));
  xb::table::current_table().go_top();
  EXPECT_TRUE(::print::run_job(o, [&] { ::print::H_REPORT(o, xb::Value()); }));
  std::ifstream in(d.dir.path + "/LISTE/" + xb::trim(o.code()) + ".LST", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Trailing blanks and carriage returns are dropped, so expected lines in the exact comparisons
// must not end in blanks.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(xb::rtrim(l));
  }
  return out;
}

// The lines from the first one beginning with `from`, `count` of them.
std::vector<std::string> lines_from(const std::string& text, const std::string& from, std::size_t count) {
  // The match is anchored at the start of a line, left margin included. Asking for more lines than
  // remain returns just those left, which lets a caller prove that the list ends there.
  const std::vector<std::string> all = lines_of(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].find(from) == 0) {
      return std::vector<std::string>(all.begin() + static_cast<long>(i),
                                      all.begin() + static_cast<long>(std::min(all.size(), i + count)));
    }
  }
  // A missing heading comes back as one explanatory line, so a failed comparison shows the reason.
  // Callers that index the result must check its size first.
  return {"(no line beginning with " + from + ")"};
}

// The fatal assertion needs a void function and leaves only this helper, not the calling test.
void append(const char* alias, const std::vector<std::pair<std::string, std::string>>& fields) {
  xb::table::WorkArea& a = xb::table::aliased_table(alias);
  ASSERT_TRUE(a.append());
  for (const auto& [name, value] : fields) a.put(a.field_index(name), xb::Value(value));
  a.commit();
}

// The condition is compiled into a code block and also handed over as text. Filtering hides the
// demo's own records, so exact comparisons see the fixture alone.
void keep_only(const char* alias, const std::string& condition) {
  xb::table::aliased_table(alias).set_filter(xb::eval_text("{|| " + condition + "}").block(), condition);
}

// A negative count would become a huge length and make std::string throw. The pad lambdas below
// therefore need text no longer than their width.
std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(PrintLists, StatementsAreCountedAndRowsGoByStatement) {
  testing::Demo d;
  d.with_tables("sitb,grsd,drdb", [&] {
    xb::table::WorkArea& sitb = xb::table::aliased_table("sitb");
    std::vector<std::string> codes;
    // Codes are collected from the open table rather than written here, so the test follows the
    // demo's content, and their number must equal the printed total.
    for (sitb.go_top(); !sitb.eof(); sitb.skip(1)) codes.push_back(xb::trim(sitb.get(sitb.field_index("COD")).str()));
    ASSERT_FALSE(codes.empty());
    const std::string statements = listed(d, "sitb", statements_list());
    for (const std::string& c : codes) EXPECT_NE(statements.find(" " + c), std::string::npos) << c;
    EXPECT_NE(statements.find(" TOTAL SITUATII: " + std::to_string(codes.size())), std::string::npos) << statements;
    const std::string rows = listed(d, "drdb", rows_list());
    EXPECT_NE(rows.find("SITUATIA: " + codes.front()), std::string::npos) << rows.substr(0, 600);
    const std::string groups = listed(d, "grsd", groups_list());
    EXPECT_NE(groups.find("Perioadele coloanelor"), std::string::npos) << groups.substr(0, 600);
  });
}

// Boxed headings over the statements and groups of a small fixture, and
// the row descriptions with their columns, types and section heading.
TEST(PrintLists, ExactTextOfTheThreeListsOnAFixture) {
  testing::Demo d;
  d.with_tables("sitb,grsd,drdb", [&] {
    append("grsd", {{"COD", "Z"}, {"DENUMIRE", "Grupa de proba"}, {"CP01", "AN CURENT"}, {"CP02", "AN PRECEDENT"}});
    append("sitb", {{"COD", "Z001"}, {"DENUM", "Bilant prescurtat"}, {"UM_DEN", "lei"}, {"UM_FCT", "1/1000"},
                    {"VEXP", "L"}});
    ColumnDefinition sold{"Sold final", kTypeNumber, 15, 2, "AN CURENT"};
    // The title has 74 characters against a 70-character line: "Cod " and 66 x's fit, and the last
    // 4 x's go to a second line.
    ColumnDefinition code{std::string("Cod ") + rep('x', 70), kTypeCode, 4, 0, "AN PRECEDENT"};
    // A row with a blank TIP carries the encoded column definitions, while the next row holds
    // expressions in the same fields. C02 stays unset, so the list must go from column 01 straight
    // to 03.
    append("drdb", {{"CODS", "Z001"}, {"CODR", "0001"}, {"TIP", " "}, {"TITLU", "Indicatori"},
                    {"C01", encode_column_definition(sold)}, {"C03", encode_column_definition(code)}});
    // The second expression has 78 characters, so 64 y's stay on its first line and 8 wrap. TR is
    // read by column position: "!" belongs to column 01, the blank to 02 and "M" to 03.
    append("drdb", {{"CODS", "Z001"}, {"CODR", "0002"}, {"TIP", "D"}, {"CODA", "SOLD"}, {"TITLU", "Sold la sfirsit"},
                    {"C01", "SOLD('401')"}, {"C03", "'A' + " + rep('y', 72)}, {"TR", "! M"}});
    keep_only("grsd", "COD = 'Z'");
    keep_only("sitb", "COD = 'Z001'");
    keep_only("drdb", "CODS = 'Z001'");

    const std::string m(10, ' ');  // the list's left margin
    const std::string v = "\xB3";
    // One joint or corner character followed by w line characters; the width does not include the
    // joint.
    auto rule = [](char a, int w) { return std::string(1, a) + rep('\xC4', w); };
    auto pad = [](const std::string& s, int w) { return s + rep(' ', w - static_cast<int>(s.size())); };
    // Six lines cover the three of the boxed heading, the record, a blank line and the total.
    // Record lines have blanks where the heading has vertical bars.
    EXPECT_EQ(lines_from(listed(d, "sitb", statements_list()), m + "\xDA", 6),
              (std::vector<std::string>{
                  m + rule('\xDA', 4) + rule('\xC2', 60) + rule('\xC2', 15) + rule('\xC2', 30) + rule('\xC2', 10) + "\xBF",
                  m + v + "Sit." + v + pad("Denumire", 60) + v + pad("UM", 15) + v + pad("Factor de conversie", 30) + v +
                      pad("Operatii", 10) + v,
                  m + rule('\xC0', 4) + rule('\xC1', 60) + rule('\xC1', 15) + rule('\xC1', 30) + rule('\xC1', 10) + "\xD9",
                  m + " Z001 " + pad("Bilant prescurtat", 60) + " " + pad("lei", 15) + " " + pad("1/1000", 30) + " L",
                  "",
                  m + " TOTAL SITUATII: 1",
              }));
    EXPECT_EQ(lines_from(listed(d, "grsd", groups_list()), m + "\xDA", 4),
              (std::vector<std::string>{
                  m + rule('\xDA', 3) + rule('\xC2', 50) + rule('\xC2', 40) + "\xBF",
                  m + v + "Cod" + v + pad("Denumire", 50) + v + pad("Perioadele coloanelor", 40) + v,
                  m + rule('\xC0', 3) + rule('\xC1', 50) + rule('\xC1', 40) + "\xD9",
                  m + " Z   " + pad("Grupa de proba", 50) + " AN CURENT  AN PRECEDENT",
              }));
    // Rind 5, " Atr.XML  " 10, Titlu rind 50, Tip 3, Coloane 76, T 2.
    const std::string lead = m + rep(' ', 5 + 10 + 50 + 3);
    const std::string xs = rep('x', 70);
    const std::string ys = rep('y', 72);
    // "Tip" fills its three-character column, so the blank before "Coloane" has to be part of the
    // heading, or the two words run together.
    const std::string rows_listed = listed(d, "drdb", rows_list());
    EXPECT_EQ(rows_listed.find("TipColoane"), std::string::npos);
    EXPECT_NE(rows_listed.find("Tip Coloane"), std::string::npos) << rows_listed;
    // Eleven lines are requested but nine expected, which also proves that nothing follows the
    // second row. A definition prints its type and width, with decimals only when there are some:
    // "15.2" for the number, "4" for the code.
    EXPECT_EQ(lines_from(listed(d, "drdb", rows_list()), m + "SITUATIA:", 11),
              (std::vector<std::string>{
                  m + "SITUATIA: Z001 --> " + pad("Bilant prescurtat", 79) + rep(' ', 40) + "lei,1/1000",
                  m + " 0001" + rep(' ', 10) + pad("Indicatori", 50) + "   " + " 01  Sold final",
                  lead + "     N  15.2  Perioada coloanei: AN CURENT",
                  lead + " 03  " + ("Cod " + xs).substr(0, 70),
                  lead + "     " + xs.substr(66),
                  lead + "     C   4  Perioada coloanei: AN PRECEDENT",
                  m + " 0002" + pad("SOLD", 10) + pad("Sold la sfirsit", 50) + "D  " + pad(" 01  SOLD('401')", 76) + "!",
                  lead + pad(" 03  " + ("'A' + " + ys).substr(0, 70), 76) + "M",
                  lead + "     " + ys.substr(64),
              }));
  });
}

// The utility edition lists the groups under the same heading but leaves
// the periods' column empty, however many periods a group has.
TEST(PrintLists, TheUtilityEditionListsGroupsWithoutTheirPeriods) {
  testing::Demo d;
  d.with_tables("grsd", [&] {
    // The first and the fifteenth period are filled, so a list that dropped only the later ones
    // would still fail.
    append("grsd", {{"COD", "Z"}, {"DENUMIRE", "Grupa de proba"}, {"CP01", "AN CURENT"}, {"CP15", "P15"}});
    keep_only("grsd", "COD = 'Z'");
    const std::string m(10, ' ');
    const std::string v = "\xB3";
    auto pad = [](const std::string& s, int w) { return s + rep(' ', w - static_cast<int>(s.size())); };
    // The edition flag is shared run-time state, so it is set around this one listing and put back
    // before any assertion that could leave the block.
    xb::rt().state<platform::Edition>().linux_utility = true;
    const std::string listing = listed(d, "grsd", groups_list());
    xb::rt().state<platform::Edition>().linux_utility = false;
    const std::vector<std::string> lines = lines_from(listing, m + "\xDA", 4);
    // Stops here if the heading was not found, since the single line returned then has no index 1
    // or 3.
    ASSERT_EQ(lines.size(), 4u) << listing;
    EXPECT_EQ(lines[1], m + v + "Cod" + v + pad("Denumire", 50) + v + pad("Perioadele coloanelor", 40) + v);
    EXPECT_EQ(lines[3], m + " Z   Grupa de proba");
    EXPECT_EQ(listing.find("AN CURENT"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("P15"), std::string::npos) << listing;
  });
}

}  // namespace
}  // namespace statements::screens
