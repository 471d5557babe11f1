// The export request read from the tables and the running program, and
// EXPORTSIT called by a stored expression on the current statement.
#include "formula/export_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "export_fixture.h"
#include "formula/values_fixture.h"
#include "framework/services/company.h"
#include "xbase/compile.h"

namespace formula {
namespace {

using testing::ExportFixture;
using xb::Value;

// Writes the whole xSocObj array of name and value pairs, replacing what an earlier call left. The
// second call in the test below depends on this: the long name has to be gone for the short one to
// be used.
void company(std::vector<std::pair<std::string, std::string>> fields) {
  std::vector<Value> items;
  for (auto& [name, value] : fields) items.push_back(Value(xb::make_array({Value(name), Value(value)})));
  services::X_WRITE_XS("xSocObj", Value(xb::make_array(std::move(items))));
}

TEST(ExportSource, ReadFromTheTablesAndTheProgram) {
  ExportFixture f;
  f.statement("A002", "Cont de profit si pierdere  ");
  f.statement("A001", "Bilant  ");
  // The period comes from the group whose code is the first letter of the statement code, so A001
  // finds "A" while B001 finds nothing and keeps an empty period.
  f.add("grsi", {{"COD", Value("A")}, {"CP_S", Value("  Anul 2024  ")}});
  company({{"SH_NAME", "Demo"}, {"LG_NAME", " SC Demo SRL "}, {"LOCALITATE", "Iasi"}, {"COD_FISCAL", "RO123"}});
  // The clock stands at 14:05:59.5, and the expected 14:05 shows that seconds are cut off, not
  // rounded up to the next minute.
  f.t.clock->set(xb::Date::from_ymd(2024, 12, 31), 14 * 3600 + 5 * 60 + 59.5);
  xb::table::WorkArea& sitb = f.area("sitb");
  sitb.go_to(1);
  const StatementExport e = statement_export_of("A001", "DBF", "/x/A001.DBF");
  EXPECT_EQ(sitb.recno(), 1u);  // put back
  EXPECT_EQ(e.format, "DBF");
  EXPECT_EQ(e.destination, "/x/A001.DBF");
  EXPECT_EQ(e.code, "A001");
  EXPECT_EQ(e.name, "Bilant");
  EXPECT_EQ(e.period, "Anul 2024");
  EXPECT_EQ(e.company, "SC Demo SRL");
  EXPECT_EQ(e.locality, "Iasi");
  EXPECT_EQ(e.fiscal_code, "RO123");
  EXPECT_EQ(e.date, xb::Date::from_ymd(2024, 12, 31));
  EXPECT_EQ(e.time, "14:05");

  // Neither statement nor group known; no long name: the short one.
  company({{"SH_NAME", "Demo"}});
  const StatementExport b = statement_export_of("B001", "XLSXML", "");
  EXPECT_EQ(b.name, "");
  EXPECT_EQ(b.period, "");
  EXPECT_EQ(b.company, "Demo");
}

TEST(ExportSource, ExportsitOnTheCurrentStatement) {
  testing::register_formula_once();
  ExportFixture f;
  f.good_statement();
  f.statement("A001", "Bilant");
  f.add("grsi", {{"COD", Value("A")}, {"CP_S", Value("Anul 2024")}});
  // EXPORTSIT receives only the format and the file; the statement is the current record of the
  // selected area, so sitb must be selected before the expression is evaluated.
  xb::table::work_areas().select(f.area("sitb").number());
  const std::string file = f.dir.file("OUT.XML");
  EXPECT_TRUE(xb::eval_text("EXPORTSIT('XLSXML', '" + file + "')").logical_or(false));
  const std::string xml = xb::testing::read_bytes(file);
  // The arrow of the title line is looked for in its escaped form, as it stands in the XML.
  EXPECT_NE(xml.find("A001 --&gt; Bilant / Anul 2024"), std::string::npos);
  // This test sets no clock, so the date and time are those of the fixture.
  EXPECT_NE(xml.find("Data:15/01/2025 09:00"), std::string::npos);
}

}  // namespace
}  // namespace formula
