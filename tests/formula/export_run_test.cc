// An export run over statements: the journal's head, the files written
// (extension added, one per statement in a directory), the lines of the
// statements refused, Esc between statements, and the journal file.
#include "formula/export_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "export_fixture.h"
#include "formula/statement_rows.h"

namespace formula {
namespace {

using testing::ExportFixture;

// The three requests differ only in their code: A001 exports, A002 has definitions but no values
// and is refused, A003 is never reached. A refusal therefore does not end the run, while a stop
// does.
TEST(ExportRun, SelectiveWithARefusedStatementAndEsc) {
  ExportFixture f;
  f.good_statement();
  f.title("A002", "0000");
  f.data("A002", "0001", "x");
  StatementExport a = f.request("", "");
  StatementExport b = a;
  b.code = "A002";
  StatementExport c = a;
  c.code = "A003";
  // With the flag true the destination is a directory, and the file takes its name from the
  // statement code plus the extension of the format, here A001.XML.
  ExportRun run{"XLSXML", true, f.dir.path, {a, b, c}};
  std::vector<std::string> journal;
  int asked = 0;
  // The second call answers true. By then A002 has been dealt with, so its refusal stands in the
  // journal before the interruption.
  const std::vector<std::string> written = run_export(run, journal, [&] { return ++asked == 2; });
  EXPECT_EQ(written, std::vector<std::string>{f.dir.file("A001.XML")});
  // The oversized value of A001 is only reported: its line comes first and the statement is still
  // exported. Blank entries set off the head and the interruption line.
  EXPECT_EQ(journal, (std::vector<std::string>{"Export selectiv in Excel/Open Office (.XML)",
                                                "Catalog destinatie: " + f.dir.path, "",
                                                "*** A001 rd 0001 col 4: valoare prea mare (*********)",
                                                "    A001 -situatia a fost exportata",
                                                "*** A002 -situatia nu contine date. Executati Extragere!", "",
                                                "*** Operatie export intrerupta de utilizator !"}));
  EXPECT_FALSE(std::filesystem::exists(f.dir.file("A002.XML")));
  ASSERT_TRUE(write_journal(f.dir.file("EXPSIT01.TXT"), journal));
  // The first line has 43 characters, and with its CR LF that makes the 45 bytes compared.
  EXPECT_EQ(xb::testing::read_bytes(f.dir.file("EXPSIT01.TXT")).substr(0, 45),
            "Export selectiv in Excel/Open Office (.XML)\r\n");
}

TEST(ExportRun, SingleAddsTheExtensionAndReplacesTheFile) {
  ExportFixture f;
  f.good_statement();
  // The old content is three bytes long, so a larger file at the end shows that it was replaced.
  xb::testing::write_bytes(f.dir.file("OUT.DBF"), "old");
  std::vector<std::string> journal;
  // With the flag false the destination is the file itself. The extension is added for the file
  // written, while the journal repeats the name as it was given.
  const std::vector<std::string> written = run_export({"DBF", false, f.dir.file("OUT"), {f.request("", "")}}, journal);
  EXPECT_EQ(written, std::vector<std::string>{f.dir.file("OUT.DBF")});
  EXPECT_EQ(journal, (std::vector<std::string>{"Export situatie in DBF", "Fisier destinatie: " + f.dir.file("OUT"), "",
                                                "*** A001 rd 0001 col 4: valoare prea mare (*********)",
                                                "    A001 -situatia a fost exportata"}));
  EXPECT_GT(std::filesystem::file_size(f.dir.file("OUT.DBF")), 3u);
  EXPECT_EQ(OPTITLE("XLS", "1"), "Export situatie in Excel (.XLS)");
}

// A DBF export that meets a value wider than its field: the file erased,
// the journal names the value, the selective run goes on with the next
// statement. A value of 17 significant digits keeps them all.
TEST(ExportRun, AValueTooWideForItsDbfFieldFailsThatStatementOnly) {
  ExportFixture f;
  f.title("A001", "0000");
  f.data("A001", "0001", "x");
  f.data("A001", "0002", "y");
  f.values("A001", "0001", {"", "", "999999999999.99", "", ""});
  // Shown with two decimals this value needs 16 digits, the point and 2 more, 19 positions against
  // a field of 15. The row before it fits exactly, so the failure comes after a good row and the
  // whole file still has to go.
  f.values("A001", "0002", {"", "", "1234567890123456.5", "", ""});
  f.title("A002", "0000");
  f.data("A002", "0001", "x");
  // Rounded to two decimals, -0.004 becomes zero and must lose its sign. A002 also carries the
  // largest value that fills 15 positions, so its export shows that the limit itself is accepted.
  f.values("A002", "0001", {"", "", "999999999999.99", "-0.004", ""});
  StatementExport a = f.request("", "");
  StatementExport b = a;
  b.code = "A002";
  std::vector<std::string> journal;
  const std::vector<std::string> written = run_export({"DBF", true, f.dir.path, {a, b}}, journal);
  EXPECT_EQ(written, std::vector<std::string>{f.dir.file("A002.DBF")});
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "Export selectiv in DBF", "Catalog destinatie: " + f.dir.path, "",
                         "*** A001 rd 0002 col 3: valoare 1234567890123456.5 prea mare pentru campul VALOARE_03 "
                         "(N 15,2). Export nereusit!",
                         "    A002 -situatia a fost exportata"}));
  EXPECT_FALSE(std::filesystem::exists(f.dir.file("A001.DBF")));
  const std::string dbf = xb::testing::read_bytes(f.dir.file("A002.DBF"));
  // Two neighbouring fields of 15 bytes: the first is full, the second is 0.00 behind eleven
  // blanks.
  EXPECT_NE(dbf.find("999999999999.99           0.00"), std::string::npos);
}

TEST(ExportRun, NumberFieldTextsDigitForDigit) {
  struct Case {
    const char* text;
    int width, decimals;
    const char* bytes;  // nullptr: nothing written
    bool too_wide;
  };
  // 999999999999999.99 takes 18 positions, so width 18 holds it and 17 does not. It has to be
  // handled as digits: doubles of that size lie 0.125 apart and would turn it into
  // 1000000000000000.00. Rounding can lengthen a number, as -9.995 becomes -10.00 and just fills
  // its six positions. Text that is no number, or empty, writes nothing but is not reported as too
  // wide, which keeps it apart from an overflow.
  const Case cases[] = {
      {"  66651.78", 10, 2, "  66651.78", false},
      {"999999999999999.99", 19, 2, " 999999999999999.99", false},
      {"999999999999999.99", 18, 2, "999999999999999.99", false},
      {"999999999999999.99", 17, 2, nullptr, true},
      {"2.345", 6, 2, "  2.35", false},
      {"-9.995", 6, 2, "-10.00", false},
      {"-0.001", 5, 2, " 0.00", false},
      {"12", 6, 0, "    12", false},
      {"abc", 6, 2, nullptr, false},
      {"", 6, 2, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool too_wide = false;
    const std::optional<std::string> got = rows::number_field_text(c.text, c.width, c.decimals, too_wide);
    EXPECT_EQ(got.has_value(), c.bytes != nullptr);
    // The bytes are compared only when both sides have some; a mismatch in presence has already
    // been reported above.
    if (got && c.bytes) {
      EXPECT_EQ(*got, c.bytes);
    }
    EXPECT_EQ(too_wide, c.too_wide);
  }
}

}  // namespace
}  // namespace formula
