// The export window at the keyboard without the office program: the entry
// refused without a current group, the summary screen paged by keys and by
// the mouse, a selective DBF export of group A whose journal is shown in
// the viewer, and the single exports whose file is not opened by "RUND":
// their journal is shown instead.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "formula/export_date.h"
#include "framework/services/catalog.h"
#include "framework/ui/mouse.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "support/scoped_env.h"
#include "xbase/compile.h"
#include "xbase/filesystem.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

TEST(ExportWindow, NoCurrentGroup) {
  testing::Demo d;
  d.keys("");
  const std::string refused = d.screen_when_waiting([] { xb::eval_text("XXX()"); });
  EXPECT_NE(refused.find("Grupa nu este initializata !"), std::string::npos) << refused;
}

// " Operatii ", "Export situatii", " Da ": group A's export window.
constexpr const char* kToTheWindow = "Right\nRight\nEnter\nEnter\nLeft\nEnter\n";

// The column of a bottom-bar button's label (-1 when not shown).
int button_col(const std::string& screen, const std::string& label) {
  const std::size_t last = screen.rfind('\n', screen.size() - 2);
  const std::size_t at = screen.find(" " + label + " ", last + 1);
  return at == std::string::npos ? -1 : static_cast<int>(at - last);
}

// The statement a summary shows ("" when none).
std::string summary_code(const std::string& screen) {
  const std::size_t at = screen.find("Cod situatie: ");
  return at == std::string::npos ? std::string() : screen.substr(at + 14, 4);
}

TEST(ExportWindow, SummaryPagesThroughTheWindowByKeysAndMouse) {
  testing::Demo d;
  // The mouse as the program starts it.
  ui::H_MSTART();
  xb::rt().settings.event_mask = 239;
  // " Vizualizare " on the first statement.
  d.keys((std::string(kToTheWindow) + "Enter\n").c_str());
  const std::string first = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  for (const char* line : {"Vizualizare situatie", "Cod situatie: A001", "Denumire:     Bilant",
                           "Perioada:     Anul 2023", "Operatii:     ", "Unitate de masura:   lei",
                           "Factor de conversie: "}) {
    EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
  }
  const int back = button_col(first, "<");
  const int next = button_col(first, ">");
  ASSERT_GT(back, 0) << first;
  ASSERT_GT(next, 0) << first;

  // Keys and clicks in turn, each followed by a snapshot; the window's
  // statements are A001-A003, so PgDn past the last and PgUp before the
  // first show the same one again.
  const struct {
    std::string input;
    const char* shows;
  } steps[] = {
      {"PgDn", "A002"},
      {"PgDn", "A003"},
      {"PgDn", "A003"},
      {"click 24 " + std::to_string(back), "A002"},
      {"PgUp", "A001"},
      {"PgUp", "A001"},
      {"click 24 " + std::to_string(next), "A002"},
  };
  std::string script = std::string(kToTheWindow) + "Enter\n";
  for (const auto& s : steps) script += s.input + "\nF10\n";
  // Esc ends the summary; " Vizualizare " again starts on the statement
  // the window moved to.
  script += "Esc\nF10\nEnter\n";
  d.snapshots();
  d.keys(script.c_str());
  const std::string again = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(summary_code(d.shot(i)), steps[i].shows) << steps[i].input << "\n" << d.shot(i);
  }
  const std::string a002 = d.shot(0);
  EXPECT_NE(a002.find("Denumire:     Contul de profit si pierdere"), std::string::npos) << a002;
  EXPECT_NE(a002.find("Operatii:     L"), std::string::npos) << a002;
  EXPECT_NE(a002.find("Unitate de masura:   mii lei"), std::string::npos) << a002;
  EXPECT_NE(a002.find("Factor de conversie: 0.001"), std::string::npos) << a002;
  const std::string closed = d.shot(std::size(steps));
  EXPECT_EQ(closed.find("Vizualizare situatie"), std::string::npos) << closed;
  for (const char* code : {"A001 ", "A002 ", "A003 "}) EXPECT_NE(closed.find(code), std::string::npos) << closed;
  EXPECT_EQ(summary_code(again), "A002") << again;
}

// An operation letter given to the entry (on the first group, A) is the
// fixed filter of " Operatii ": only the
// statements of that letter show, and the column cannot be reached to
// clear it. Without a letter the same moves reach the column, and a letter
// typed there filters the same way (Denumire would keep all three).
TEST(ExportWindow, OperationLetterIsAFixedFilter) {
  const struct {
    const char* call;
    const char* typed;
  } cases[] = {{"EXP_ALEGERE('L')", "Backspace\n"}, {"EXP_ALEGERE('')", "\"L\"\n"}};
  for (const auto& c : cases) {
    testing::Demo d;
    d.keys((std::string("Ctrl+Right\nCtrl+Right\n") + c.typed).c_str());
    std::string shown;
    d.with_tables("grsd,grsi", [&] { shown = d.screen_when_waiting([&c] { xb::eval_text(c.call); }); });
    EXPECT_NE(shown.find("A002 "), std::string::npos) << c.call << "\n" << shown;
    EXPECT_EQ(shown.find("A001 "), std::string::npos) << c.call << "\n" << shown;
    EXPECT_EQ(shown.find("A003 "), std::string::npos) << c.call << "\n" << shown;
  }
}

// Each exported A00n.DBF read with dbfread against the values table and
// the row descriptions: per record the period, the codes, the title in its
// four quarters, and every figure of the values record in column order.
const char* kCompareDbf = R"(import sys, dbfread
d = sys.argv[1]
values = {(v['CODS'].strip(), v['CODR'].strip()): v for v in dbfread.DBF(d + '/RINDAT.DBF', encoding='cp852')}
rows = {(r['CODS'].strip(), r['CODR'].strip()): r for r in dbfread.DBF(d + '/RINDEF.DBF', encoding='cp852')
        if r['TIP'] == 'D'}
figures = 0
for code in ('A001', 'A002', 'A003'):
    out = list(dbfread.DBF(d + '/EXPORT/' + code + '.DBF', encoding='cp852'))
    want = sorted(k for k in values if k[0] == code)
    assert [(r['SIT_COD'], r['RND_COD']) for r in out] == want, code
    for r in out:
        v = values[(code, r['RND_COD'])]
        title = rows[(code, r['RND_COD'])]['TITLU']
        assert r['PER'] == 'Anul 2023', r['PER']
        quarters = [title[i:i + 50].rstrip() for i in range(0, 200, 50)]
        assert [r['RND_TIT%d' % i] for i in range(1, 5)] == quarters, (code, r['RND_COD'])
        own = list(r.values())[7:]
        got = [round(x, 2) for x in own if isinstance(x, float) or isinstance(x, int)]
        exp = []
        for c in range(1, 16):
            t = (v.get('C%02d' % c) or '').strip()
            try:
                exp.append(round(float(t), 2))
            except ValueError:
                pass
        assert got == exp, (code, r['RND_COD'], got, exp)
        figures += len(got)
assert figures > 0
print('ok', figures, 'figures')
)";

TEST(ExportWindow, SelectiveDbfShowsTheJournal) {
  testing::Demo d;
  d.keys("Enter\nRight\nRight\nEnter\nLeft\nEnter\nwait 5\nEsc\nEsc\n");  // group A extracted
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  // " Operatii ", "Export situatii", " Da "; " Export selectiv ", " DBF"; F1 opens the file manager on the
  // proposed directory (Esc leaves it); the proposed directory.
  d.snapshots();
  d.keys("Right\nRight\nEnter\nEnter\nLeft\nEnter\nRight\nRight\nEnter\nDown\nDown\nEnter\nF10\nF1\nF10\nEsc\nEnter\n");
  const std::string journal = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  EXPECT_NE(journal.find("Export selectiv in DBF"), std::string::npos) << journal;
  EXPECT_NE(journal.find("Catalog destinatie: " + d.dir.path + "/EXPORT"), std::string::npos) << journal;
  EXPECT_NE(d.shot(0).find("Export selectiv in DBF"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(0).find("se exporta in catalogul:" + d.dir.path + "/EXPORT"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(0).find("A --> Situatii financiare anuale"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(1).find(d.dir.path + "/EXPORT/*"), std::string::npos) << d.shot(1);  // the file manager
  for (const char* code : {"A001", "A002", "A003"}) {
    EXPECT_NE(journal.find(std::string("    ") + code + " -situatia a fost exportata"), std::string::npos) << journal;
    EXPECT_TRUE(std::filesystem::exists(d.dir.path + "/EXPORT/" + code + ".DBF")) << code;
  }
  if (xb::testing::run_command("/usr/bin/python3 -c 'import dbfread' && echo yes") != "yes\n") {
    GTEST_SKIP() << "no python3-dbfread";
  }
  xb::testing::write_bytes(d.dir.path + "/compare.py", kCompareDbf);
  const std::string out = xb::testing::run_command("/usr/bin/python3 " + d.dir.path + "/compare.py " + d.dir.path + " 2>&1");
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

// " Export selectiv " / XML of group A writes A001-A003.XML into the
// proposed directory; with OS "LINUX_TS" the directory is then asked of
// the workstation tool by a request file in the command directory ("scat"),
// and without that directory the journal says so.
TEST(ExportWindow, SelectiveXmlOpensTheDirectoryThroughTheWorkstationTool) {
  xb::testing::ScopedEnv os("OS", "LINUX_TS");
  for (const bool with_scat : {true, false}) {
    testing::Demo d;
    d.keys("Enter\nRight\nRight\nEnter\nLeft\nEnter\nwait 5\nEsc\nEsc\n");  // group A extracted
    EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
    const std::string commands = d.dir.path + "/CMD";
    if (with_scat) {
      std::filesystem::create_directories(commands);
      services::H_NEWALIAS("scat", commands + "/", "X", xb::Value("Comenzi"), {}, {}, {}, {});
    }
    d.keys((std::string(kToTheWindow) + "Right\nRight\nEnter\nEnter\nEnter\n").c_str());
    const std::string shown = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
    EXPECT_NE(shown.find("Export in Excel:"), std::string::npos) << shown;
    const std::string journal = xb::testing::read_bytes(formula::export_journal_path());
    const std::string directory = d.dir.path + "/EXPORT";
    for (const char* code : {"A001", "A002", "A003"}) {
      EXPECT_NE(journal.find(std::string("    ") + code + " -situatia a fost exportata\r\n"), std::string::npos)
          << journal;
      EXPECT_TRUE(std::filesystem::exists(directory + "/" + code + ".XML")) << code;
    }
    EXPECT_EQ(journal.find("*** scat -Nedefinit in Catalogul fisierelor") != std::string::npos, !with_scat) << journal;
    if (with_scat) {
      std::vector<std::string> requests;
      for (const auto& e : std::filesystem::directory_iterator(commands)) requests.push_back(e.path().string());
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_TRUE(std::filesystem::path(requests[0]).filename().string().starts_with("EXPLOR")) << requests[0];
      EXPECT_EQ(xb::testing::read_bytes(requests[0]),
                "[RUN]\r\nMODE=/MAX\r\nDIRECTORY=\r\nEXE=explorer\r\nPARAMETERS=" + directory + "\r\n");
    }
  }
}

// A single export that opens no file with "RUND" shows its journal: DBF
// always; XLS without an office program; an existing destination the file
// system will not erase (after the erasure's 10 s of retries, Abandon), in
// both the XML and the XLS runs. The journal file holds the lines.
TEST(ExportWindow, SingleExportsThatShowTheJournal) {
  const struct {
    const char* name;
    const char* format_keys;  // in " Export o situatie "
    const char* file;         // in EXPORT
    bool undeletable;
    std::vector<std::string> journal;  // after the head; the destination's path for "@"
  } cases[] = {
      {"DBF", "Down\nDown\n", "A001.DBF", false, {"Export situatie in DBF", "Fisier destinatie: @", "",
                                                  "    A001 -situatia a fost exportata"}},
      {"XLS without the office program", "Down\n", "A001.XLS", false,
       {"", "Export in Excel:", "", "*** EXCEL nu este eccesibil, operatia de export nu poate fi executata !"}},
      {"XML over an undeletable file", "", "A001.XML", true,
       {"Export situatie in Excel/Open Office (.XML)", "Fisier destinatie: @", "", "*** Fisierul: @",
        "    exista deja, nu poate fi sters !"}},
      {"XLS over an undeletable file", "Down\n", "A001.XLS", true,
       {"", "Export in Excel:", "", "*** Fisierul: @", "    exista deja, nu poate fi sters !"}},
  };
  xb::testing::ScopedEnv office("VARMOLT_SOFFICE", "/nonexistent/soffice");
  for (const auto& c : cases) {
    testing::Demo d;
    d.keys("Enter\nRight\nRight\nEnter\nLeft\nEnter\nwait 5\nEsc\nEsc\n");  // group A extracted
    EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
    const std::string file = d.dir.path + "/EXPORT/" + c.file;
    if (c.undeletable) {
      xb::testing::write_bytes(file, "old");
      auto fs = std::make_unique<xb::FaultyFileSystem>();
      fs->fail("EXPORT/" + std::string(c.file), EACCES, true);
      d.t.runtime.set_fs(std::move(fs));
    }
    d.keys((std::string(kToTheWindow) + "Right\nEnter\n" + c.format_keys + "Enter\nEnter\n" +
            (c.undeletable ? "wait 11\nEsc\n" : ""))
               .c_str());
    const std::string shown = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
    EXPECT_NE(shown.find("Export in Excel:"), std::string::npos) << c.name << "\n" << shown;  // the viewer
    EXPECT_EQ(shown.find("Fisier: "), std::string::npos) << c.name << "\n" << shown;         // no "RUND"
    std::string expected;
    for (const std::string& line : c.journal) {
      std::string l = line;
      if (const std::size_t at = l.find('@'); at != std::string::npos) l.replace(at, 1, file);
      expected.append(l).append("\r\n");
    }
    std::string journal;
    d.as_current([&] { journal = xb::testing::read_bytes(formula::export_journal_path()); });
    EXPECT_EQ(journal, expected) << c.name;
    if (c.undeletable) {
      EXPECT_EQ(xb::testing::read_bytes(file), "old") << c.name;
    }
  }
}

}  // namespace
}  // namespace statements::screens
