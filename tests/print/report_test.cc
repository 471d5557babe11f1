// The banded report over a small table printed to a disk list: text and
// numeric totals, the summary mode, labels that reach the totals, wrapped
// texts kept whole on a page, and byte-for-byte outputs of a three-level
// report and of its summary.
#include "print/report.h"

#include <gtest/gtest.h>

#include "print/job.h"
#include "print_fixture.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace print {
namespace {

using testing::PrintDir;
using xb::Value;

struct Item {
  std::string g1, g2, code, text;
  double amount = 0;
};

// The table ITEMS (G1, G2, CODE, TEXT, AMOUNT) open in a new area.
void open_items(PrintDir& d, const std::vector<Item>& items) {
  const std::string path = d.data + "ITEMS.DBF";
  xb::testing::build_table(path,
                           {{"G1", 'C', 2, 0, 0},
                            {"G2", 'C', 4, 0, 0},
                            {"CODE", 'C', 5, 0, 0},
                            {"TEXT", 'C', 80, 0, 0},
                            {"AMOUNT", 'N', 10, 2, 0}},
                           "MKITEMS", [&](xb::table::WorkArea& a) {
                             for (const Item& i : items) {
                               ASSERT_TRUE(a.append());
                               a.put(0, Value(i.g1));
                               a.put(1, Value(i.g2));
                               a.put(2, Value(i.code));
                               a.put(3, Value(i.text));
                               a.put(4, Value(i.amount));
                               a.flush();
                             }
                           });
  ASSERT_TRUE(xb::testing::use(path, "ITEMS"));
}

Value eval(const std::string& text) { return xb::eval_text(text); }

// Prints a report of these columns and groups (texts of stored
// expressions) to the disk list CODE and returns what it holds.
std::string report(PrintDir& d, const std::string& columns, const std::string& groups, int page_length = 0,
                   bool summary = false) {
  NewPrint p;
  p.destination = Value("D");
  p.code = Value("REP");
  p.name = Value("Raport");
  p.header = Value(false);
  p.columns = eval(columns);
  p.groups = eval(groups);
  p.page_length = Value(page_length);
  p.left_odd = Value(0);
  p.left_even = Value(0);
  p.eject = Value(true);
  PrintObject o = H_NEWPRINT(p);
  xb::table::current_table().go_top();
  EXPECT_TRUE(run_job(o, [&] { H_REPORT(o, Value(summary)); }));
  return d.contents(d.lists + "REP.LST");
}

TEST(Report, TextTotals) {
  struct Case {
    std::vector<std::string> values;
    const char* spec;
    const char* total;  // "" none
  };
  const Case cases[] = {
      {{"X", "X", "X"}, "''", "X"},
      {{"X", "Y"}, "''", ""},
      {{"X", "", "X"}, "'U'", "X"},
      {{"X", "", "X"}, "''", ""},
      {{"X", "Y"}, "'U'", ""},
  };
  for (const Case& c : cases) {
    PrintDir d;
    std::vector<Item> items;
    for (const std::string& v : c.values) items.push_back({"", "", v, "", 1});
    open_items(d, items);
    const std::string out =
        report(d, "{H_NEWPCOLUMN('Nr  ', {|| ''}), H_NEWPCOLUMN('Cod  ', {|| CODE}), "
                  "H_NEWPCOLUMN('Suma', {|| AMOUNT}, '999.99')}",
               std::string("{H_NEWGROUP(, {|| 'T:'}, {|| .T.}, .F., {, ") + c.spec + ", 0}, 0)}");
    const std::size_t at = out.rfind("T:");
    ASSERT_NE(at, std::string::npos) << out;
    std::string line = out.substr(at, out.find('\r', at) == std::string::npos ? std::string::npos : out.find('\r', at) - at);
    while (!line.empty() && (line.back() == '\f' || line.back() == ' ')) line.pop_back();
    const std::string count = std::to_string(c.values.size());
    // "T:" at 0, the code total at 4, the sum at 9.
    std::string expected = "T:       ";
    if (*c.total) expected.replace(4, 1, c.total);
    EXPECT_EQ(line, expected + "  " + count + ".00") << out;
  }
}

// A print object printed again starts from fresh running totals: the "U"
// total (the value common to the group, blanks passed over) shows both times.
TEST(Report, PrintingTwiceKeepsTheTotals) {
  PrintDir d;
  open_items(d, {{"", "", "X", "", 1}, {"", "", "", "", 1}, {"", "", "X", "", 1}});
  NewPrint p;
  p.destination = Value("D");
  p.code = Value("REP");
  p.name = Value("Raport");
  p.header = Value(false);
  p.columns = eval("{H_NEWPCOLUMN('Nr  ', {|| ''}), H_NEWPCOLUMN('Cod  ', {|| CODE}), "
                   "H_NEWPCOLUMN('Suma', {|| AMOUNT}, '999.99')}");
  p.groups = eval("{H_NEWGROUP(, {|| 'T:'}, {|| .T.}, .F., {, 'U', 0}, 0)}");
  p.page_length = Value(0);
  p.left_odd = Value(0);
  p.left_even = Value(0);
  p.eject = Value(true);
  PrintObject o = H_NEWPRINT(p);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    xb::table::current_table().go_top();
    ASSERT_TRUE(run_job(o, [&] { H_REPORT(o, Value(false)); }));
    const std::string out = d.contents(d.lists + "REP.LST");
    EXPECT_NE(out.find("T:  X      3.00"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace print

namespace print {
namespace {

std::vector<Item> three_level_items() {
  return {
      {"01", "0101", "A1", "Ciment Portland, saci de 40 kg, livrare pe \xA0" "ntier", 100.5},
      {"01", "0101", "A2", "Nisip", 20.25},
      {"01", "0102", "A3", "Pietri\x9F sortat 16-31 mm pentru betoane de funda\x9Eie si drumuri", 300},
      {"02", "0201", "B1", "Caramida plina", 7.1},
      {"02", "0201", "B1", "Caramida plina, a doua livrare", 2.9},
  };
}

// Descriere at 0 (wrapped at 20), Cod at 20, Suma at 25.
const char* kThreeLevelColumns =
    "{H_NEWPCOLUMN('Descriere           ', {|| TRIM(TEXT)}, '', ' ,'), H_NEWPCOLUMN('Cod  ', {|| CODE}), "
    "H_NEWPCOLUMN('     Suma', {|| AMOUNT}, '@, 99.999,99')}";
// Level 1: a page break after it and a first label reaching the totals;
// level 2: the code common to the group and the sum; the detail level has
// a title of its own.
const char* kThreeLevelGroups =
    "{H_NEWGROUP({|f, k| 'Grupa ' + k}, {{|x, k| 'Total grupa ' + k + ' (toate subgrupele)'}, {|| ''}}, "
    "{|| G1}, .T., {, , 0}, 1), "
    "H_NEWGROUP({|f, k| 'Subgrupa ' + k + IF(f, '', ' (continuare)')}, {{|| 'Total subgrupa'}, {|| 'Cod comun'}}, "
    "{|| G2}, .F., {, 'U', 0}, 0), "
    "H_NEWGROUP({|f, k| IF(f, NIL, '  (continuare)')}, , {|| .T.}, .F., , 0)}";

TEST(Report, ThreeLevels) {
  PrintDir d;
  open_items(d, three_level_items());
  // Page breaks after group 01, the group title repeated on page 3 before
  // its band, wrapped texts kept whole, the long level-1 label's sums on
  // the next total line, CP852 bytes as they are.
  EXPECT_EQ(report(d, kThreeLevelColumns, kThreeLevelGroups, 14),
    "            REP 15/01/2025 Pag.  1\r\n"
    "Descriere           Cod       Suma\r\n"
    "\r\n"
    "Grupa 01\r\n"
    "Subgrupa 0101\r\n"
    "Ciment Portland,    A1      100,50\r\n"
    "saci de 40 kg, \r\n"
    "livrare pe \xA0" "ntier\r\n"
    "Nisip               A2       20,25\r\n"
    "Total subgrupa              120,75\r\n"
    "Cod comun\r\n"
    "\f            REP 15/01/2025 Pag.  2\r\n"
    "Descriere           Cod       Suma\r\n"
    "\r\n"
    "Grupa 01\r\n"
    "Subgrupa 0102\r\n"
    "Pietri\x9F" " sortat      A3      300,00\r\n"
    "16-31 mm pentru \r\n"
    "betoane de funda\x9E" "ie \r\n"
    "si drumuri\r\n"
    "Total subgrupa      A3      300,00\r\n"
    "Cod comun\r\n"
    "\f            REP 15/01/2025 Pag.  3\r\n"
    "Descriere           Cod       Suma\r\n"
    "\r\n"
    "Grupa 01\r\n"
    "\r\n"
    "Total grupa 01 (toate subgrupele)\r\n"
    "                            420,75\r\n"
    "\f            REP 15/01/2025 Pag.  4\r\n"
    "Descriere           Cod       Suma\r\n"
    "\r\n"
    "Grupa 02\r\n"
    "Subgrupa 0201\r\n"
    "Caramida plina      B1        7,10\r\n"
    "Caramida plina, a   B1        2,90\r\n"
    "doua livrare\r\n"
    "Total subgrupa      B1       10,00\r\n"
    "Cod comun\r\n"
    "\r\n"
    "Total grupa 02 (toate subgrupele)\r\n"
    "                             10,00");
}

TEST(Report, ThreeLevelsSummary) {
  PrintDir d;
  open_items(d, three_level_items());
  // No detail line, no detail title; the totals count every record.
  EXPECT_EQ(report(d, kThreeLevelColumns, kThreeLevelGroups, 14, true),
    "            REP 15/01/2025 Pag.  1\r\n"
    "Descriere           Cod       Suma\r\n"
    "\r\n"
    "Grupa 01\r\n"
    "Subgrupa 0101\r\n"
    "Total subgrupa              120,75\r\n"
    "Cod comun\r\n"
    "Subgrupa 0102\r\n"
    "Total subgrupa      A3      300,00\r\n"
    "Cod comun\r\n"
    "\r\n"
    "Total grupa 01 (toate subgrupele)\r\n"
    "                            420,75\r\n"
    "\f            REP 15/01/2025 Pag.  2\r\n"
    "Descriere           Cod       Suma\r\n"
    "\r\n"
    "Grupa 02\r\n"
    "Subgrupa 0201\r\n"
    "Total subgrupa      B1       10,00\r\n"
    "Cod comun\r\n"
    "\r\n"
    "Total grupa 02 (toate subgrupele)\r\n"
    "                             10,00");
}

}  // namespace
}  // namespace print
