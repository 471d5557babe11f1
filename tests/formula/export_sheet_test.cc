// EXPORTSHEET in memory: the header rows, heading and data rows, values by
// type, "//" headings, and the red failure lines with the dark red tab; and
// export_xls without a usable office program, and stopped between sheets.
#include "formula/export_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

#include "export_fixture.h"
#include "support/scoped_env.h"
#include "xbase/table/table_fixtures.h"

namespace formula {
namespace {

using platform::WorkbookCell;
using testing::ExportFixture;
using Kind = WorkbookCell::Kind;

TEST(ExportSheet, HeaderHeadingAndDataRows) {
  ExportFixture f;
  f.title("A001", "0000", "Data", "Total//Debit");
  // The 43 blanks bring "Capital" to 50 positions, so "subscris" starts the second piece and
  // appears on its own line in the cell.
  f.data("A001", "0001", std::string("Capital") + std::string(43, ' ') + "subscris");
  f.data("A001", "0002", "Rezerve");
  // Five values but four exported columns: the second, "99", gets no cell. From there on value n
  // lands in sheet column n + 1, behind the description and the row code, so value 3 is found in
  // column 4.
  f.values("A001", "0001", {"Firma", "99", "  1234.50", "*********", "05/03/2024"});
  f.values("A001", "0002", {"", "", "-2.5", "7", ""});
  StatementExport e = f.request("XLS", "A.XLS");
  e.locality = "Cluj";
  platform::Worksheet s;
  std::vector<std::string> journal;
  ASSERT_TRUE(EXPORTSHEET(s, e, journal));
  // The journal counts columns as the definitions do, so its col 4 is sheet column 5. The export
  // still succeeds, since an overflowed value is only reported.
  EXPECT_EQ(journal, std::vector<std::string>{"*** A001 rd 0001 col 4: valoare prea mare (*********)"});
  EXPECT_EQ(s.name, "A001");
  EXPECT_EQ(s.at(1, 1).text, "Demo SRL,Cluj, CIF:RO123");
  EXPECT_EQ(s.at(3, 1).text, "A001 --> Bilant / Anul 2024");
  EXPECT_EQ(s.at(3, 1).horizontal, "Center");
  // One merge for each of the three header rows, six columns wide: description, row code and the
  // four exported columns.
  ASSERT_EQ(s.merges.size(), 3u);
  EXPECT_EQ(s.merges[0].cols, 2 + 4);
  EXPECT_TRUE(s.at(2, 1).bold);
  // Heading row: bold grey, the "//" line as wide as the widened column.
  EXPECT_EQ(s.at(4, 1).text, "Titlu");
  EXPECT_EQ(s.at(4, 2).text, "Nr.rd.");
  EXPECT_EQ(s.at(4, 3).interior, "#C0C0C0");
  EXPECT_TRUE(s.at(4, 3).bold);
  // The rule is drawn to the final column width, cut to whole characters, so the expected text has
  // to be built from the width itself. That width leaves at least three characters beyond the five
  // of Total and Debit.
  const double width = s.widths[4];
  EXPECT_EQ(s.at(4, 4).text, "Total\n" + std::string(static_cast<std::size_t>(width), '_') + "\nDebit");
  EXPECT_GE(width, 5 + 3);
  // Data rows.
  EXPECT_EQ(s.at(5, 1).text, "Capital\nsubscris");
  EXPECT_EQ(s.at(5, 2).text, "0001");
  EXPECT_EQ(s.at(5, 4).kind, Kind::Number);
  EXPECT_DOUBLE_EQ(s.at(5, 4).number, 1234.5);
  EXPECT_EQ(s.at(5, 4).decimals, 2);
  EXPECT_EQ(s.at(5, 5).kind, Kind::Text);  // an overflowed cell keeps its asterisks
  EXPECT_EQ(s.at(5, 5).text, "*********");
  EXPECT_EQ(s.at(5, 6).kind, Kind::Date);
  // An empty date gives an empty cell, not a zero date or a blank text.
  EXPECT_EQ(s.at(6, 6).kind, Kind::Empty);
  EXPECT_EQ(s.at(6, 5).number, 7);
  // The description of this row has two lines, and the height has to leave room for both.
  EXPECT_EQ(s.heights[5], 30);
  // Zero means that no tab colour was set; a failed statement sets kFailedTabColor instead.
  EXPECT_EQ(s.tab_color_index, 0);
}

TEST(ExportSheet, FailuresInRedBoldWithTheDarkRedTab) {
  struct Case {
    const char* what;
    std::function<void(ExportFixture&)> make;
    std::string line;
    int row;
    std::string cell;
  };
  // The journal line carries the statement code because one journal serves many statements. The
  // last two cases leave the code out of the cell, where the sheet name already tells it. Problems
  // found before any output put their message in row 1; row codes out of step show only while data
  // rows are being written, so that message stands in row 7, below the header and heading rows.
  const Case cases[] = {
      {"no description", [](ExportFixture&) {}, "*** A001 -situatia nu are descriere in definitii !", 1,
       "*** A001 -situatia nu are descriere in definitii !"},
      {"first row a data row",
       [](ExportFixture& f) { f.data_row_first(); },
       "*** A001 -definitii eronate: primul rind din definitii nu este de tip tiitlu!", 1,
       "*** A001 -definitii eronate: primul rind din definitii nu este de tip tiitlu!"},
      {"no values",
       [](ExportFixture& f) { f.without_values(); },
       "*** A001 -situatia nu contine date. Executati Extragere!", 1,
       "*** Situatia nu contine date. Executati Extragere!"},
      {"row codes out of step",
       [](ExportFixture& f) { f.rows_out_of_step(); },
       "*** A001 -baza de date este incoerenta!", 7, "*** Baza de date este incoerenta!"},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh fixture, so that no definitions or values carry over from the case
    // before.
    ExportFixture f;
    c.make(f);
    platform::Worksheet s;
    std::vector<std::string> journal;
    EXPECT_FALSE(EXPORTSHEET(s, f.request("XLS", "A.XLS"), journal)) << c.what;
    EXPECT_EQ(journal, std::vector<std::string>{c.line}) << c.what;
    EXPECT_EQ(s.at(c.row, 1).text, c.cell) << c.what;
    EXPECT_EQ(s.at(c.row, 1).font_color, "#FF0000") << c.what;
    EXPECT_TRUE(s.at(c.row, 1).bold) << c.what;
    EXPECT_EQ(s.tab_color_index, kFailedTabColor) << c.what;
  }
}

// A selective run asks to stop before each sheet after the first: the
// sheets filled until then are the workbook (read in the SpreadsheetML
// kept when the office program fails), and the journal says why it ended.
TEST(ExportXls, StoppedBetweenStatements) {
  const struct {
    int stop_before;  // the statement (from 0) before which stop answers true; 0 never
    std::vector<std::string> sheets;
    bool interrupted;
  } cases[] = {
      {0, {"A001", "A002", "A003"}, false},
      {1, {"A001"}, true},
      {2, {"A001", "A002"}, true},
  };
  // The program "false" exits with an error, so the conversion fails and the SpreadsheetML stays
  // behind to be read. This is also why export_xls returns false even in the case that is not
  // interrupted.
  xb::testing::ScopedEnv office("VARMOLT_SOFFICE", "false");
  for (const auto& c : cases) {
    ExportFixture f;
    f.good_statement();
    std::vector<StatementExport> all;
    for (const char* code : {"A001", "A002", "A003"}) {
      all.push_back(f.request("XLS", "G.XLS"));
      all.back().code = code;
    }
    std::vector<std::string> started;
    int asked = 0;
    XlsProgress progress;
    progress.starting = [&started](const StatementExport& e) { started.push_back(e.code); };
    // The first statement is started without asking, so call n comes before the statement with
    // index n. With stop_before 1 the first call ends the run ahead of A002; counting starts at 1,
    // so 0 never matches.
    progress.stop = [&asked, &c] { return ++asked == c.stop_before; };
    std::vector<std::string> journal;
    EXPECT_FALSE(export_xls(all, f.dir.file("G.XLS"), f.dir.path, "01", journal, true, progress));
    // The starting callback must run only for statements that get a sheet, hence the same list for
    // both.
    EXPECT_EQ(started, c.sheets);
    const std::string xml = xb::testing::read_bytes(f.dir.file("G.XLS") + ".xml");
    std::vector<std::string> sheets;
    for (std::size_t at = xml.find("<Worksheet ss:Name=\""); at != std::string::npos;
         at = xml.find("<Worksheet ss:Name=\"", at + 1)) {
      // The searched text is 20 characters long, and the four after it are the statement code that
      // names the sheet.
      sheets.push_back(xml.substr(at + 20, 4));
    }
    EXPECT_EQ(sheets, c.sheets) << c.stop_before;
    const auto interrupted = std::find(journal.begin(), journal.end(), "*** Operatie export intrerupta de utilizator !");
    EXPECT_EQ(interrupted != journal.end(), c.interrupted) << c.stop_before;
    if (interrupted != journal.end()) {
      // Looking one entry back is sound here because the overflow line of A001 already stands in
      // the journal.
      EXPECT_EQ(*(interrupted - 1), "");
    }
    // The sheets filled before a stop are still passed on for conversion, so its failure is
    // journalled after the interruption.
    EXPECT_EQ(journal.back(), "*** Op.export nu poate fi excutata ! Eroare OLE: fisierul XLS nu a fost generat");
  }
}

TEST(ExportXls, NoOfficeProgramOrAFailingOne) {
  struct Case {
    std::string program;
    std::string line;
  };
  // A program that cannot be found and one that runs but fails give different lines, so the user
  // can tell a missing installation from a failed conversion.
  const Case cases[] = {
      {"/nonexistent/soffice", "*** EXCEL nu este eccesibil, operatia de export nu poate fi executata !"},
      {"false", "*** Op.export nu poate fi excutata ! Eroare OLE: fisierul XLS nu a fost generat"},
  };
  for (const Case& c : cases) {
    ExportFixture f;
    f.good_statement();
    xb::testing::ScopedEnv office("VARMOLT_SOFFICE", c.program);
    // The office profile lives in the user's temporary directory, never in
    // the shared data directory, and is removed afterwards.
    const std::string user_tmp = f.dir.file("usertmp");
    // The directory has to exist before TMPDIR points to it. Being private to this case, it must
    // be empty again after the export, even though the export failed.
    std::filesystem::create_directory(user_tmp);
    xb::testing::ScopedEnv tmp("TMPDIR", user_tmp);
    std::vector<std::string> journal;
    EXPECT_FALSE(export_xls({f.request("XLS", "A.XLS")}, f.dir.file("A.XLS"), f.dir.path, "01", journal));
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("soffice01")));
    EXPECT_TRUE(std::filesystem::is_empty(user_tmp));
    // The overflow line comes first in both cases: the sheet is filled before the office program
    // is reported missing or failing.
    EXPECT_EQ(journal, (std::vector<std::string>{"*** A001 rd 0001 col 4: valoare prea mare (*********)", c.line}));
  }
}

}  // namespace
}  // namespace formula
