// The demo statements printed after extraction on the small databases: A001
// in the normal and the detailed print and A002 in legal form, to disk
// lists with a fixed printer type, page length 66 and a fixed date, equal
// byte for byte to their golden files; the list catalog row; the same pages
// through a print command; and, when LibreOffice and poppler are there, the
// PDF made from the UTF-8 print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "formula/extraction/runs.h"
#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/app_records.h"
#include "framework/services/company.h"
#include "framework/services/table_access.h"
#include "demo_session.h"
#include "golden_support.h"
#include "mkdemo/full_demo.h"
#include "print/inlist.h"
#include "print/job.h"
#include "statements/print/statement_source.h"
#include "statement_tables/layouts.h"
#include "xbase/io/printer.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace statements::print {
namespace {

using ::print::PrintObject;
using xb::Value;

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo directory with group A extracted, opened as the program does.
class DemoPrint : public ::testing::Test {
 protected:
  DemoPrint() {
    console.script().key("Left").key("Enter");
    formula::extraction::SEL_EXTRAGERE({"A001", "A002", "A003"}, "Grupa A");
  }

  std::string print_to_disk(const std::string& code, bool detailed, const std::string& destination = "D") {
    std::optional<StatementPrint> s = gather_statement(code, detailed);
    EXPECT_TRUE(s);
    if (!s) return {};
    if (!s->legal) {
      const int width = statement_width(*s);
      s->owner_line = services::X_SEMNATURA("I", width, 0);
      s->end_lines = {services::X_SEMNATURA("13I", width, 1), services::X_SEMNATURA("13I", width, 2)};
    }
    PrintObject o = statement_print_object(*s, destination);
    testing::fixed_printer_type(o, 66);
    EXPECT_TRUE(::print::run_job(o, [&] { RNDB_SPRINT(o, *s); }));
    return contents(data + "LISTE/" + list_code_of(*s) + ".LST");
  }

  ui::testing::ScratchDir dir;
  std::string data = dir.path + "/DEMO/";
  testing::DemoSession session{data, [this] { EXPECT_EQ(mkdemo::make_full_demo(data), ""); }};
  ui::testing::Console& console = session.console;
  xb::PrivateFrame& frame = session.frame;
};

TEST_F(DemoPrint, GoldenPagesAndTheListCatalog) {
  const std::string normal = print_to_disk("A001", false);
  testing::expect_golden(normal, "A001_normal.txt");
  testing::expect_golden(print_to_disk("A001", true), "A001_detailed.txt");
  testing::expect_golden(print_to_disk("A002", false), "A002_legal.txt");
  EXPECT_NE(normal.find("Formular [A001]"), std::string::npos);

  // The catalog row of the last list.
  services::TableUse lst;
  ASSERT_TRUE(lst.open(Value("lst"), "SR"));
  xb::table::work_areas().select(services::slot_of("lst"));
  xb::table::WorkArea& a = xb::table::current_table();
  std::string found;
  int counter = 0;
  ASSERT_TRUE(::print::VF_LST3("F002", found, counter));
  EXPECT_EQ(services::rtrim(a.get(a.field_index("LISTNAME")).str()), "Contul de profit si pierd");  // LISTNAME holds 25
  EXPECT_FALSE(a.get(a.field_index("LDATE")).date().empty());
  EXPECT_EQ(a.get(a.field_index("LTIME")).str().size(), 5u);
  EXPECT_GT(a.get(a.field_index("PG_WIDTH")).num(), 57);
  EXPECT_EQ(a.get(a.field_index("PG_LEN")).num(), 66);
  EXPECT_GE(a.get(a.field_index("PG_NB")).num(), 1);
  EXPECT_EQ(a.get(a.field_index("LSEQ")).num(), 5);  // ESC @ and font 1's ESC F1
}

TEST_F(DemoPrint, NoValuesIsAMessageAndNoPrint) {
  xb::table::work_areas().select(services::slot_of("rndb"));
  // A statement of the group that was never extracted: none exists in the
  // demo, so empty A003's values by deleting them.
  xb::table::WorkArea& r = xb::table::current_table();
  for (r.go_top(); !r.eof(); r.skip(1)) {
    if (r.get(r.field_index("CODS")).str().rfind("A003", 0) == 0) {
      ASSERT_TRUE(r.lock_record(r.recno(), false));
      r.remove();
      r.unlock();
    }
  }
  console.script().key("Enter");
  EXPECT_TRUE(RNDB_PRINT("A003", false));
  EXPECT_NE(console.term.dump().find("A003 -situatia nu contine date. Executati Extragere!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data + "LISTE/A003.LST"));
}

// The print goes through the list driver's dialog: accepted as it opens
// (destination IMPRIMANTA, the demo's laser type), the statement goes to
// the print device with the type's initialisation sequence.
TEST_F(DemoPrint, ThePrintGoesThroughTheListDialog) {
  ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);  // no scheduler: the printer list is its blank entry
  services::CatalogEntry prn;
  prn.path = "|cat > '" + dir.path + "/printed.prn'";
  prn.mode = "W";
  frame.declare(services::slot_variable("prn"), Value(services::append_entry(prn)));
  console.script().key("Enter");
  EXPECT_TRUE(RNDB_PRINT("A001", false));
  ::unsetenv("CUPS_SERVER");
  const std::string printed = contents(dir.path + "/printed.prn");
  EXPECT_EQ(printed.rfind("\x1B" "E", 0), 0u) << printed.substr(0, 80);  // the laser's reset, without its system prefix
  EXPECT_NE(printed.find("Formular [A001]"), std::string::npos) << printed.substr(0, 400);
}

// A001 printed as UTF-8 through a print command with a plain printer type,
// made a PDF by LibreOffice: the text of the pages holds the company, the
// form line, every printed row title and value and the box characters.
TEST_F(DemoPrint, APdfOfThePrintHoldsEveryTitleAndFigure) {
  if (xb::testing::run_command("command -v soffice && command -v pdftotext && command -v pdfinfo && echo yes")
          .find("yes") == std::string::npos) {
    GTEST_SKIP() << "LibreOffice or poppler-utils missing (scripts/install-deps installs them)";
  }
  const std::string out = dir.path + "/pdf";
  std::filesystem::create_directories(out);
  services::CatalogEntry prn;
  prn.path = "|iconv -f CP852 -t UTF-8 > '" + out + "/A001.txt'";
  prn.mode = "W";
  const int slot = services::append_entry(prn);
  frame.declare(services::slot_variable("prn"), Value(slot));
  std::optional<StatementPrint> s = gather_statement("A001", false);
  ASSERT_TRUE(s);
  PrintObject o = statement_print_object(*s, "P");
  o.set_page_length(66);
  o.set_eject_mode(Value(true));
  int pages = 0;
  ASSERT_TRUE(::print::run_job(o, [&] {
    RNDB_SPRINT(o, *s);
    pages = o.page();
  }));
  ASSERT_TRUE(std::filesystem::exists(out + "/A001.txt"));
  const std::string convert = "cd '" + out + "' && timeout 180 soffice --headless -env:UserInstallation=file://" + out +
                              "/lo '--infilter=Text (encoded):UTF8,CRLF,DejaVu Sans Mono,en-US' --convert-to pdf "
                              "--outdir '" + out + "' A001.txt >/dev/null 2>&1; echo $?";
  ASSERT_EQ(xb::testing::run_command(convert), "0\n");
  const std::string text = xb::testing::run_command("pdftotext -layout '" + out + "/A001.pdf' -");
  EXPECT_NE(text.find("DEMO CONSTRUCT SOCIETATE PE ACTIUNI"), std::string::npos);
  EXPECT_NE(text.find("RO 11223344"), std::string::npos);
  EXPECT_NE(text.find("Formular [A001]"), std::string::npos);
  for (const char* box : {"\u2502", "\u2500", "\u250C", "\u2510", "\u2514", "\u2518", "\u251C", "\u2524",
                          "\u252C", "\u2534", "\u253C"}) {
    EXPECT_NE(text.find(box), std::string::npos) << box;
  }
  int rows = 0;
  for (const PrintRow& r : s->rows) {
    if (r.title || !r.has_values || (!r.text.empty() && r.text.front() == '<')) continue;
    ++rows;
    EXPECT_NE(text.find(services::trim(r.text.substr(0, 50))), std::string::npos) << r.code;
    for (const std::string& stored : r.values) {
      std::string v = services::trim(stored);
      // The converter may set the sign of a figure after blanks as a dash of
      // its own: the digits are what is checked.
      if (!v.empty() && v.front() == '-') v.erase(0, 1);
      if (v.empty()) continue;
      EXPECT_NE(text.find(v), std::string::npos) << r.code << " " << v;
    }
  }
  EXPECT_GT(rows, 100);
  // Every page of the job begins a PDF page with its header (a form feed
  // starts a new PDF page; lines wider than a PDF page are wrapped there,
  // so one printed page may take more than one PDF page).
  const std::string info = xb::testing::run_command("pdfinfo '" + out + "/A001.pdf' | grep '^Pages:'");
  const int pdf_pages = std::atoi(info.substr(info.find_first_of("0123456789")).c_str());
  int headed = 0;
  for (int p = 1; p <= pdf_pages; ++p) {
    const std::string page = xb::testing::run_command("pdftotext -layout -f " + std::to_string(p) + " -l " +
                                                      std::to_string(p) + " '" + out + "/A001.pdf' - 2>/dev/null");
    if (page.find("Pag. " + std::to_string(headed + 1)) != std::string::npos) ++headed;
  }
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(headed, pages);
}

}  // namespace
}  // namespace statements::print
