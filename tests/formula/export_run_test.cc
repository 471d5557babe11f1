// An export run over statements: the journal's head, the files written
// (extension added, one per statement in a directory), the lines of the
// statements refused, Esc between statements, and the journal file.
#include "formula/export_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "export_fixture.h"

namespace formula {
namespace {

using testing::ExportFixture;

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
  ExportRun run{"XLSXML", true, f.dir.path, {a, b, c}};
  std::vector<std::string> journal;
  int asked = 0;
  const std::vector<std::string> written = run_export(run, journal, [&] { return ++asked == 2; });
  EXPECT_EQ(written, std::vector<std::string>{f.dir.file("A001.XML")});
  EXPECT_EQ(journal, (std::vector<std::string>{"Export selectiv in Excel/Open Office (.XML)",
                                                "Catalog destinatie: " + f.dir.path, "",
                                                "    A001 -situatia a fost exportata",
                                                "*** A002 -situatia nu contine date. Executati Extragere!", "",
                                                "*** Operatie export intrerupta de utilizator !"}));
  EXPECT_FALSE(std::filesystem::exists(f.dir.file("A002.XML")));
  ASSERT_TRUE(write_journal(f.dir.file("EXPSIT01.TXT"), journal));
  EXPECT_EQ(xb::testing::read_bytes(f.dir.file("EXPSIT01.TXT")).substr(0, 45),
            "Export selectiv in Excel/Open Office (.XML)\r\n");
}

TEST(ExportRun, SingleAddsTheExtensionAndReplacesTheFile) {
  ExportFixture f;
  f.good_statement();
  xb::testing::write_bytes(f.dir.file("OUT.DBF"), "old");
  std::vector<std::string> journal;
  const std::vector<std::string> written = run_export({"DBF", false, f.dir.file("OUT"), {f.request("", "")}}, journal);
  EXPECT_EQ(written, std::vector<std::string>{f.dir.file("OUT.DBF")});
  EXPECT_EQ(journal, (std::vector<std::string>{"Export situatie in DBF", "Fisier destinatie: " + f.dir.file("OUT"), "",
                                                "    A001 -situatia a fost exportata"}));
  EXPECT_GT(std::filesystem::file_size(f.dir.file("OUT.DBF")), 3u);
  EXPECT_EQ(OPTITLE("XLS", "1"), "Export situatie in Excel (.XLS)");
}

}  // namespace
}  // namespace formula
