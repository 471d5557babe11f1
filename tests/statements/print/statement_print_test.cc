/*
 * Prints small statements built in memory to a disk list and compares the bytes with golden files,
 * then checks the width, list code, header and title helpers without printing. Row order matters,
 * since a title row governs the data rows that follow it. The tests share one sample, so a change
 * to its texts or column widths can alter both the golden files and the literal widths and lines
 * expected here.
 */
#include "statements/print/statement_print.h"

#include "golden_support.h"
#include "print/print_fixture.h"

namespace statements::print {
namespace {

using ::print::PrintObject;
using ::print::testing::PrintDir;
using xb::Value;

// Pads with default columns to 15 entries, the same length data() gives its values, so column i
// and value i both exist for every i.
std::vector<TitleColumn> columns(std::initializer_list<TitleColumn> given) {
  std::vector<TitleColumn> c(given);
  c.resize(15);
  return c;
}

PrintRow title(const std::string& code, const std::string& text, std::vector<TitleColumn> cols) {
  PrintRow r;
  r.code = code;
  r.title = true;
  r.text = text;
  r.columns = std::move(cols);
  return r;
}

// After the resize an empty value list also has 15 entries, so has_values is what tells a row
// without values from one whose values are blank.
PrintRow data(const std::string& code, const std::string& text, std::vector<std::string> values,
              const std::string& attributes = "", bool has_values = true) {
  PrintRow r;
  r.code = code;
  r.text = text;
  r.attributes = attributes;
  r.coda = "R" + code;
  r.values = std::move(values);
  r.values.resize(15);
  r.has_values = has_values;
  return r;
}

// A small statement: two title rows with different columns, a hidden
// column, a 120-character title, hidden and value-less rows, a last title
// row that governs nothing; bytes above 127 in titles and headings.
StatementPrint sample(bool legal, bool detailed) {
  StatementPrint s;
  s.code = "A901";
  s.name = "Situa\xEEia de prob\xC7 a societ\xC7\xEEii";  // Romanian letters in 852
  s.period = "2023";
  s.unit = "lei";
  s.legal = legal;
  s.detailed = detailed;
  s.company = "Societatea Demo SRL";
  s.fiscal_code = "RO123456";
  s.end_lines = {"Administrator,        Intocmit,", "Pop Ion               Ana Dan"};
  // Both signature lists have eight entries; the empty ones hold places, so that "Semnatura"
  // stands at index 5 on either side.
  s.sign_left = {"Administrator,", "Pop Ion", "", "", "", "Semnatura ....", "", "Stampila unitatii"};
  s.sign_right = {"Intocmit,", "Ana Dan", "Calitatea: ", "", "", "Semnatura ...", "", "Nr.inreg.in organismul prof:"};
  // Comes before the first title row, so no headings govern it.
  s.rows.push_back(data("0000", "Fara cap de tabel", {"1"}));
  s.rows.push_back(title("0001", "Denumirea indicatorilor",
                         columns({{"Sold;initial", 10}, {"<Sold;final", 12}, {"Rulaj//total", 8}})));
  s.rows.push_back(data("0002", "Active imobilizate \xDD\xB8", {"1.234", "5.678", "99"}, "B "));
  // The text is 50 + 50 + 20 = 120 characters, in runs of different letters that show where it is
  // cut or wrapped; the third value has 12 characters for a column of 8.
  s.rows.push_back(data("0003", std::string(50, 'a') + std::string(50, 'b') + std::string(20, 'c'),
                        {"1", "2", "123456789012"}, "B I U 3 "));
  s.rows.push_back(data("0004", "<Rind de detaliu", {"7", "8", "9"}));
  s.rows.push_back(data("0005", "Rind fara valori", {}, "", false));
  s.rows.push_back(title("0010", "Al doilea cap de tabel", columns({{"Valoare", 14}})));
  s.rows.push_back(data("0011", "Capitaluri", {"42"}));
  s.rows.push_back(title("0020", "Ultimul cap", columns({{"A", 5}, {"B;b", 5}})));
  return s;
}

// The file name follows the list code, so the legal form is read from F901.LST and the others from
// A901.LST; each list is read back before the next print reuses the name.
std::string print_to_disk(PrintDir& d, const StatementPrint& s, int page_length) {
  PrintObject o = statement_print_object(s, "D");
  testing::fixed_printer_type(o, page_length);
  EXPECT_TRUE(::print::run_job(o, [&] { RNDB_SPRINT(o, s); }));
  return d.contents(d.lists + list_code_of(s) + ".LST");
}

TEST(StatementPrint, NormalDetailedAndLegalForms) {
  PrintDir d;
  testing::expect_golden(print_to_disk(d, sample(false, false), 66), "sample_normal.txt");
  testing::expect_golden(print_to_disk(d, sample(false, true), 66), "sample_detailed.txt");
  testing::expect_golden(print_to_disk(d, sample(true, false), 66), "sample_legal.txt");
  // Differs from the first print only in the page length, 22 for 66.
  testing::expect_golden(print_to_disk(d, sample(false, false), 22), "sample_pages.txt");
}

TEST(StatementPrint, WidthCodeAndHeader) {
  // Each shown column adds its width plus one: 10 + 1 and 8 + 1. The column of 12 headed "<"
  // counts only in the detailed form, as 13, where the fixed part also grows from 57 to 68.
  EXPECT_EQ(statement_width(sample(false, false)), 57 + 11 + 9);
  EXPECT_EQ(statement_width(sample(false, true)), 68 + 11 + 13 + 9);
  EXPECT_EQ(list_code_of(sample(true, false)), "F901");
  EXPECT_EQ(list_code_of(sample(false, false)), "A901");
  StatementPrint s = sample(false, false);
  EXPECT_EQ(header_lines(s, 80), std::vector<std::string>{"Societatea Demo SRL, CIF:RO123456"});
  // The joined line has only 33 characters yet is split at width 50, so the text does not get the
  // full width.
  EXPECT_EQ(header_lines(s, 50), (std::vector<std::string>{"Societatea Demo SRL,", "CIF:RO123456"}));
  s.name = "Situatia foarte lunga, a activelor";
  // Breaks at a blank: "activelor" would bring the first line from 24 to 34 characters, over 30.
  EXPECT_EQ(title_lines(s, 30), (std::vector<std::string>{"", "Situatia foarte lunga, a", "activelor - 2023", ""}));
  s.period = "";
  EXPECT_EQ(title_lines(s, 40), (std::vector<std::string>{"", "Situatia foarte lunga, a activelor", ""}));
}

TEST(StatementPrint, AStatementWithoutTitleRowsPrintsHeaderFormLineAndEndBlock) {
  PrintDir d;
  StatementPrint s = sample(false, false);
  s.rows = {data("0001", "Fara cap", {"1"})};
  const std::string printed = print_to_disk(d, s, 66);
  EXPECT_NE(printed.find("Formular [A901]"), std::string::npos);
  EXPECT_NE(printed.find("Pop Ion"), std::string::npos);
  EXPECT_EQ(printed.find("Fara cap"), std::string::npos);
  EXPECT_EQ(printed.find('\xDA'), std::string::npos);  // no box
}

}  // namespace
}  // namespace statements::print
