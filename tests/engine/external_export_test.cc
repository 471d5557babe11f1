// Writing an export file's records out: delimited text with the default
// and the parameter formulas, fixed-width text, DBF read back by another
// reader, SpreadsheetML, the list's columns and rows, and the formats,
// names and lists that are refused without touching an existing file.
#include "engine/external_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/descriptor_load.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "external_export_fixture.h"
#include "framework/services/submemo.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "platform/workstation.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;

using testing::ExportFixture;

// Only DEL3 has a TIP_M formula, and only its lines carry the memo E1_04; under DEL and DEL2 a
// line ends at the date. The field E1_05, whose description begins with "<", is in none of them.
TEST(ExternalExport, DelimitedTextWithTheDefaults) {
  ExportFixture f;
  ASSERT_TRUE(write_external({"E1", "del", Value(), Value()}));
  // With no name given, the file takes NOTITE from the external row e1x. The number follows the
  // field's two decimals, so 10 becomes 10.00; a quote inside a text is doubled, an empty date
  // leaves nothing after its comma, and the byte 1A closes the file.
  EXPECT_EQ(f.file("NOTITE.TXT"), "\"AB\",3.50,20240305\r\n\"C\"\"D\",10.00,\r\n\x1A");
  ASSERT_TRUE(write_external({"E1", "DEL2", Value("sep"), Value()}));
  // The 20 characters are the whole first line: 4 for the quoted text, 4 for the number, 8 for the
  // date, two separators and the line end. A memo column after the date would therefore fail here.
  EXPECT_EQ(f.file("sep.TXT").substr(0, 20), "\"AB\";3.50;20240305\r\n");
  // Formulas of the section's own see the field's code and its memo text.
  ASSERT_TRUE(write_external({"E1", "DEL3", Value("own"), Value()}));
  // TIP_N builds the field code, a colon and STR(3.5,12,2) without its leading blanks, which gives
  // E1_02:3.50. The second record has no memo, so TIP_M leaves just the brackets.
  EXPECT_EQ(f.file("own.TXT"), "\"AB\",E1_02:3.50,20240305,<x>\r\n\"C\"\"D\",E1_02:10.00,,<>\r\n\x1A");
  // An explicit list 0 is looked up as "00" and does not exist.
  EXPECT_NE(f.shown([] { EXPECT_FALSE(write_external({"E1", "DEL", Value("x.txt"), Value(0)})); })
                .find("Lista 00 referita din OpExport() nu este definita pentru E1 !"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(f.dir.path + "/x.txt"));
}

// The descriptors are loaded first because each case then changes the type of E1_01 inside
// X_FISIERE. The export has to work from that changed array; with the catalog's own type C the Q
// case would not stop.
TEST(ExternalExport, DelimitedTypeFTakesTheTextFormulaAnUnknownTypeStops) {
  ExportFixture f;
  ASSERT_TRUE(load_descriptors());
  const services::testing::Ending end = services::testing::run_to_end(f.host.t, [] {
    xb::eval_text("X_FISIERE[1,4][1][2] := 'F'");  // the first field made an F field: TIP_T serves it
    write_external({"E1", "DEL", Value("f.txt"), Value()});
  });
  EXPECT_FALSE(end.ended) << end.console;
  // A name that already has an extension is kept as given, while "sep" above became sep.TXT.
  EXPECT_EQ(f.file("f.txt").substr(0, 5), "\"AB\",");
  const services::testing::Ending stop = services::testing::run_to_end(f.host.t, [] {
    xb::eval_text("X_FISIERE[1,4][1][2] := 'Q'");
    write_external({"E1", "DEL", Value("q.txt"), Value()});
  });
  EXPECT_EQ(stop.code, 1);
  EXPECT_NE(stop.console.find("nu exista formula de traducere. Cimp: E1_01, tip: Q"), std::string::npos) << stop.console;
  EXPECT_FALSE(std::filesystem::exists(f.dir.path + "/q.txt"));  // no half file
}

TEST(ExternalExport, FixedWidthTextAndDbf) {
  ExportFixture f;
  ASSERT_TRUE(write_external({"E1", "TXT", Value(), Value()}));
  // Columns stand side by side at their field widths of 4, 12 and 8: "AB" plus two blanks, 3.50
  // right-aligned in 12, then the date. The empty date of the second record still fills its 8
  // blanks.
  EXPECT_EQ(f.file("NOTITE.TXT"), "AB          3.5020240305\r\nC\"D        10.00        \r\n\x1A");
  ASSERT_TRUE(write_external({"E1", "DBF", Value("copie"), Value()}));
  const std::string out = xb::testing::run_command(
      "/usr/bin/python3 -c \"import dbfread; t = dbfread.DBF('" + f.dir.path +
      "/copie.DBF'); print(t.field_names); [print(r['COD_CLIENT'], r['SUMA'], r['DATA'], r['NOTA']) for r in t]\" 2>&1");
  // The column names come from the field descriptions, "Cod client" becoming COD_CLIENT. Unlike
  // the fixed-width text, the DBF carries the memo, and the empty date and memo read back as None.
  EXPECT_EQ(out, "['COD_CLIENT', 'SUMA', 'DATA', 'NOTA']\nAB 3.5 2024-03-05 x\nC\"D 10.0 None None\n");
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();  // nothing left beside
}

TEST(ExternalExport, AListPicksColumnsAndRows) {
  ExportFixture f;
  ASSERT_TRUE(services::H_USEALIAS(Value("tfl"), nullptr, "E"));
  xb::table::WorkArea& tfl = *xb::table::work_areas().find("tfl");
  tfl.go_to(2);
  tfl.put(tfl.field_index("FILT"), Value("E1_02 > 5"));
  // The catalog was opened exclusively to store the filter, so it is closed before the export
  // needs to read it.
  xb::table::work_areas().close(tfl.number());
  ASSERT_TRUE(write_external({"E1", "TXT", Value("sel"), Value("02")}));
  // The filter E1_02 > 5 drops the record with 3.5 and keeps the one with 10, whose text is padded
  // to the field's 4 characters.
  EXPECT_EQ(f.file("sel.TXT"), "C\"D \r\n\x1A");  // list 2 marks only E1_01
}

TEST(ExternalExport, SpreadsheetML) {
  ExportFixture f;
  // The text formats accept a call without a list, but XLSXML refuses it before creating a file.
  // The number 1 below selects list "01".
  EXPECT_NE(f.shown([] { EXPECT_FALSE(write_external({"E1", "XLSXML", Value(), Value()})); })
                .find("Lista inexistenta: E1500"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(f.dir.path + "/NOTITE.XML"));
  ASSERT_TRUE(write_external({"E1", "XLSXML", Value(), Value(1)}));
  const std::string xml = f.file("NOTITE.XML");
  EXPECT_NE(xml.find("Exportat la: "), std::string::npos);
  EXPECT_NE(xml.find(">Lista export<"), std::string::npos);  // the title without "<" ">"
  EXPECT_NE(xml.find(">AB<"), std::string::npos);
  EXPECT_EQ(xml.find("zzz"), std::string::npos);  // a field whose name begins with "<" is not exported
}

TEST(ExternalExport, RefusedFormatsNamesAndTheUtilityEditionsXls) {
  ExportFixture f;
  // The file stands under the name an XLSX export would take, so a refusal that came only after
  // clearing the target would show.
  xb::testing::write_bytes(f.dir.path + "/NOTITE.XLSX", "keep");
  const std::string messages = f.shown([] {
    EXPECT_FALSE(write_external({"E1", "XLSX", Value(), Value()}));
    EXPECT_FALSE(write_external({"E1", "XYZ", Value(), Value()}));
    EXPECT_FALSE(write_external({"E1", "TXT", Value("a?b*"), Value()}));
    EXPECT_FALSE(write_external({"E1", "TXT", Value(3), Value()}));
    EXPECT_FALSE(write_external({"E1", "TXT", Value(), Value(true)}));
    EXPECT_FALSE(write_external({"E2", "TXT", Value(), Value()}));
  });
  EXPECT_EQ(f.file("NOTITE.XLSX"), "keep");  // no existing file erased
  for (const char* m : {"XLSX - optiune incorecta/absenta in OpExport()", "XYZ - optiune incorecta/absenta in OpExport()",
                        "Parametrul nume fisier export eronat in OpExport() !",
                        "Parametrul cod lista cimpuri de export eronat in OpExport() !",
                        "Fisierul extern e2x este inaccesibil, nu poate fi generat ! "})
    EXPECT_NE(messages.find(m), std::string::npos) << m << "\n" << messages;

  // List 1 exists, so the refusal comes from the edition and not from a missing list. The flag is
  // put back right after the call so that it does not outlast this check.
  xb::rt().state<platform::Edition>().linux_utility = true;
  const std::string utility = f.shown([] { EXPECT_FALSE(write_external({"E1", "XLS", Value(), Value(1)})); });
  xb::rt().state<platform::Edition>().linux_utility = false;
  EXPECT_NE(utility.find(" varianta Windows"), std::string::npos) << utility;
  EXPECT_FALSE(std::filesystem::exists(f.dir.path + "/NOTITE.XLS"));
}

}  // namespace
}  // namespace engine
