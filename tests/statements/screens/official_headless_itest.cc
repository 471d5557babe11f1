// The official files filled by the VARMOLT program run headless with a key
// script on a fresh demo directory: " Operatii curente ", group B chosen,
// "Extragere sel." of its statements, then the groups' " Operatii " /
// "Completare bilant DGFPJ". python3-dbfread reads the files back and
// compares them with the company record and with the values table the
// extraction left.
#include <gtest/gtest.h>

#include "statements/shell/program_support.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

namespace fs = std::filesystem;

// The oracles beside the sources: the build directory's parent holds them.
const fs::path kOfficialOracle = shell::testing::build_dir().parent_path() / "tools/mkdemo/oracle";

// UNITATE.DBF against the company record named argv[2] in COMP.DBF, and
// every cell field "F" + suffix + "_" + row + column of DATE.DBF against the
// values record of "B" + suffix (the row as written, else without its
// leading "0"): its number, 0 where there is no record.
const char* kCompare = R"(import re, sys, dbfread
d = sys.argv[1]
comp = [c for c in dbfread.DBF(d + '/COMP.DBF', encoding='cp852') if c['SH_NAME'].strip() == sys.argv[2]][0]
unit = list(dbfread.DBF(d + '/BILANT/UNITATE.DBF', encoding='cp852'))
data = list(dbfread.DBF(d + '/BILANT/DATE.DBF', encoding='cp852'))
assert len(unit) == 1 and len(data) == 1, (len(unit), len(data))
u, t = unit[0], data[0]
digits = lambda s: int(''.join(ch for ch in s if ch.isdigit()))
codi = int(re.search('[0-9]+', comp['COD_FISCAL']).group())
want = {'CAEN': digits(comp['COD_CAEN']), 'CODI': codi, 'TELF': digits(comp['TELEFON'])}
for f, src in [('DENI', 'SH_NAME'), ('LOCAF', 'LOCALITATE'), ('STRADAF', 'STRADA'), ('NRF', 'NR'), ('BLF', 'BLOC'),
               ('SCF', 'SCARA'), ('APF', 'AP'), ('REGCOMF', 'COD_REGCOM'), ('ADMINF', 'NAME1'),
               ('INTOCMITF', 'NAME3')]:
    want[f] = comp[src].rstrip()
for f, v in want.items():
    assert u[f] == v, (f, u[f], v)
assert (t['CAEN'], t['CODI']) == (want['CAEN'], codi), (t['CAEN'], t['CODI'])
values = {(r['CODS'].strip(), r['CODR'].strip()): r for r in dbfread.DBF(d + '/RINDAT.DBF', encoding='cp852')}
cells = figures = 0
for f, v in t.items():
    m = re.fullmatch('F([0-9][0-9])_([0-9]{3})([1-9])', f)
    if not m:
        continue
    s = 'B' + m.group(1)
    r = values.get((s, m.group(2))) or values.get((s, m.group(2)[1:] if m.group(2)[0] == '0' else None))
    expect = round(float(r['C%02d' % int(m.group(3))].strip() or 0), 2) if r else 0
    assert v == expect, (f, v, expect)
    cells += 1
    figures += expect != 0
print('ok', cells, 'cells', figures, 'figures')
)";

// From the main menu to group B's " Operatii " and its first item,
// "Completare bilant DGFPJ", answered " Da ".
constexpr const char* kFill = "Right\nRight\nEnter\nEnter\nLeft\nEnter\nwait 1\n";

TEST(OfficialHeadless, GroupBExtractedThenItsOperationFillsTheFiles) {
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  const std::string keys = std::string(
                               // " Operatii curente ", "Alegere grupa" on B (Enter once the move is made).
                               "Enter\nDown\nwait 0.3\nEnter\n"
                               // "Extragere sel.", " Da ", back to the groups.
                               "Right\nRight\nEnter\nLeft\nEnter\nwait 2\nEsc\n") +
                           kFill +
                           // Out of the pull-down, the groups, the program.
                           "Esc\nEsc\nEsc\nEnter\n";
  const shell::testing::Run r = shell::testing::run_headless(shell::testing::varmolt_binary(), {demo.string()}, keys);
  EXPECT_EQ(r.code, 0) << r.dump;

  // Group B's extraction gives the figures an independent computation gives.
  const std::string extracted = xb::testing::run_command("cd " + shell::testing::quoted(kOfficialOracle.string()) +
                                                         " && /usr/bin/python3 extract_oracle.py " +
                                                         shell::testing::quoted(demo.string()) + " B 2>&1");
  EXPECT_EQ(extracted.substr(0, 3), "ok ") << extracted;
  const std::string script = (fs::path(root.path) / "compare.py").string();
  xb::testing::write_bytes(script, kCompare);
  const auto compare = [&] {
    return xb::testing::run_command("/usr/bin/python3 " + shell::testing::quoted(script) + " " +
                                    shell::testing::quoted(demo.string()) + " 'DEMO CONSTRUCT SA' 2>&1");
  };
  // The demo's two statements: 460 cell fields, most of them with a figure.
  const std::string first = compare();
  EXPECT_EQ(first.substr(0, 17), "ok 460 cells 419 ") << first;

  // A second run, group B highlighted again: no question, the
  // identification byte for byte as it was, the cells as before.
  const std::string unit = xb::testing::read_bytes((demo / "BILANT/UNITATE.DBF").string());
  const shell::testing::Run again = shell::testing::run_headless(
      shell::testing::varmolt_binary(), {demo.string()}, std::string("Enter\nDown\nwait 0.3\n") + kFill);
  EXPECT_EQ(again.code, 4) << again.dump;  // the script runs dry with the pull-down open
  EXPECT_NE(again.dump.find("Completare bilant DGFPJ"), std::string::npos) << again.dump;
  EXPECT_EQ(again.dump.find("Suprascrieti ?"), std::string::npos) << again.dump;
  EXPECT_EQ(xb::testing::read_bytes((demo / "BILANT/UNITATE.DBF").string()), unit);
  EXPECT_EQ(compare(), first);
}

}  // namespace
}  // namespace statements::screens
