// The XLS export of an export file, made by the office program and read
// back with python3-xlrd: the heading rows, the list's column titles and
// one row per record with its values.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/external_export.h"
#include "external_export_fixture.h"
#include "platform/spreadsheet_convert.h"
#include "xbase/table/table_fixtures.h"

namespace engine {
namespace {

const char* kReadXls = R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
s = b.sheet_by_index(0)
for r in range(s.nrows):
    out = []
    for c in range(s.ncols):
        cell = s.cell(r, c)
        v = cell.value
        if cell.ctype == xlrd.XL_CELL_DATE:
            v = '%04d-%02d-%02d' % xlrd.xldate_as_tuple(v, b.datemode)[:3]
        elif cell.ctype == xlrd.XL_CELL_NUMBER:
            v = repr(v)
        out.append(str(v).replace('\n', '/'))
    print('|'.join(out))
)";

TEST(ExternalExportXls, ReadBackThroughXlrd) {
  if (!platform::office_available() ||
      xb::testing::run_command("/usr/bin/python3 -c 'import xlrd' && echo yes") != "yes\n") {
    GTEST_SKIP() << "no office program or python3-xlrd";
  }
  testing::ExportFixture f;
  ASSERT_TRUE(write_external({"E1", "XLS", xb::Value(), xb::Value(1)}));
  const std::string xls = f.dir.path + "/NOTITE.XLS";
  ASSERT_TRUE(std::filesystem::exists(xls));
  xb::testing::write_bytes(f.dir.path + "/read.py", kReadXls);
  const std::string rows = xb::testing::run_command("/usr/bin/python3 " + f.dir.path + "/read.py " + xls);
  EXPECT_NE(rows.find("Exportat la: "), std::string::npos) << rows;
  EXPECT_NE(rows.find("Lista export"), std::string::npos) << rows;
  EXPECT_NE(rows.find("AB|3.5|2024-03-05"), std::string::npos) << rows;
  EXPECT_NE(rows.find("C\"D|10.0|"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("zzz"), std::string::npos) << rows;  // not in the list
}

}  // namespace
}  // namespace engine
