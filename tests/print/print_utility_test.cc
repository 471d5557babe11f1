// The print utility over a list catalog fixture: the re-print of a page
// range sends the list's own initialisation sequence and exactly the pages
// asked for; the range checks; the catalog buffer; view and delete; the
// built-in print command.
#include "print/print_utility.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/services/table_access.h"
#include "print/list_catalog.h"
#include "print_fixture.h"
#include "support/loopback.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace print {
namespace {

using testing::PrintDir;
using xb::Value;

// The tests run the utility against a temporary catalog whose printer is a shell command, so what
// would reach the paper can be compared byte by byte in a file. UtilityDir sets this up: it enters
// the temporary directory, writes list files and appends catalog rows. A test that expects a
// message queues the Enter key before the call, then looks for the text in the terminal's dump.
// The reprint tests pass a row straight to reprint_pages, while the catalog tests store one
// through add_row and read it back.
const std::string kInit = "\x1b@";
// Five pages but four form feeds: the last page ends with the file, without even a line end.
const std::string kFiveCrLf = "p1 a\r\np1 b\r\n\fp2 a\r\np2 b\r\n\fp3 a\r\n\fp4 a\r\n\fp5 a\r\np5 b";
const std::string kThreeLf = "j1\n\fj2\n\fj3\n";

// A catalog directory whose printer is a command writing printed.prn in
// the fixture's root, the working directory meanwhile.
struct UtilityDir {
  // The member order matters: d makes the directory first, then was notes the working directory
  // before the body changes it.
  UtilityDir() : d("|cat > printed.prn"), was(std::filesystem::current_path()) {
    ::setenv("STATION", "07", 1);
    // The printer command names its output without a directory, so it lands here.
    std::filesystem::current_path(d.root.path);
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time d goes.
  ~UtilityDir() {
    std::filesystem::current_path(was);
    ::unsetenv("STATION");
  }
  std::string printed_path() const { return d.root.path + "/printed.prn"; }
  // A missing file also reads as "", so tests that expect nothing printed check that the file does
  // not exist.
  std::string printed() const { return d.contents(printed_path()); }

  void write_list(const std::string& code, const std::string& bytes) const {
    std::ofstream(d.lists + code + ".LST", std::ios::binary) << bytes;
  }

  // A catalog row; the table is left open in its slot.
  void add_row(const ListRow& r) {
    // The first row opens the table and later ones reuse it. It stays open as long as the fixture,
    // since tests look the area up by its alias afterwards. A failed ASSERT in here leaves
    // add_row, not the test that called it.
    if (!use_open) {
      ASSERT_TRUE(use.open(Value("lst"), "SW"));
      use_open = true;
    }
    xb::table::WorkArea& a = *xb::table::work_areas().find(std::string_view("lst"));
    ASSERT_TRUE(a.append());
    auto put = [&](const char* f, const Value& v) { a.put(a.field_index(f), v); };
    put("APPL_CODE", Value(r.appl));
    put("LISTCODE", Value(r.code));
    put("LISTNAME", Value(r.name));
    // A row without a date gets a fixed day, so the stored record does not depend on when the test
    // runs.
    put("LDATE", r.date.is_nil() ? Value(xb::Date::from_ymd(2026, 12, 1)) : r.date);
    put("LTIME", Value(r.time));
    put("PG_WIDTH", Value(r.width));
    put("PG_LEN", Value(r.length));
    put("PG_NB", Value(r.pages));
    put("LPRT", Value(r.printer));
    put("LPAP", Value(r.paper));
    put("LSEQ", Value(r.lseq));
    a.flush();
    a.unlock();
  }

  PrintDir d;
  std::filesystem::path was;
  services::TableUse use;
  bool use_open = false;
};

// lseq is the length in bytes of the initialisation sequence at the start of the list file: 2 for
// kInit, 0 for a list without one. The date is left unset for add_row to fill.
ListRow row_of(const std::string& appl, const std::string& code, int pages, int lseq) {
  ListRow r;
  r.appl = appl;
  r.code = code;
  r.name = "Lista " + code;
  r.time = "10:00";
  r.width = 80;
  r.length = 66;
  r.pages = pages;
  r.lseq = lseq;
  return r;
}

// want is the whole output, sequence included. An empty appl asks for the raw copy, where neither
// a sequence nor a closing form feed is added.
struct ReprintCase {
  const char* name;
  std::string appl;
  std::string file;
  int lseq;
  int first, last;
  std::string want;
};

// In the first case the 2 leading bytes are sent, page 1 is skipped up to its form feed, and pages
// 2 and 3 follow with their own feeds. Pages 4-5 reach the end of the file without a feed, so one
// is added; the raw list "j3\n" gets none.
TEST(PrintUtilityReprint, PagesWithTheirSequenceAndOneEjectEach) {
  const std::vector<ReprintCase> cases = {
      {"pages 2-3 with an application code", "B", kInit + kFiveCrLf, 2, 2, 3,
       kInit + "p2 a\r\np2 b\r\n\fp3 a\r\n\f"},
      {"pages 4-5: the file ends first, one form feed added", "B", kInit + kFiveCrLf, 2, 4, 5,
       kInit + "p4 a\r\n\fp5 a\r\np5 b\f"},
      {"the first page starts after the sequence", "B", kInit + kFiveCrLf, 2, 1, 1, kInit + "p1 a\r\np1 b\r\n\f"},
      {"without an application code: copied raw, nothing added", "", kThreeLf, 0, 2, 3, "j2\n\fj3\n"},
      {"without an application code, a middle page", "", kThreeLf, 0, 2, 2, "j2\n\f"},
      {"CR alone and LF CR kept", "B", "a\rb\n\rc\fd", 0, 1, 2, "a\rb\n\rc\fd\f"},
      {"byte 26 is data", "B", std::string("a\x1a", 2) + "b\fc", 0, 2, 2, "c\f"},
      {"a sequence longer than the file: nothing to print", "B", "\x1b", 5, 1, 1, ""},
      {"a page count beyond the file: what is there", "B", "x\fy", 0, 2, 9, "y\f"},
  };
  // A new fixture for each case keeps the output of one from being taken for that of the next.
  for (const ReprintCase& c : cases) {
    UtilityDir u;
    u.write_list("R1", c.file);
    std::error_code ec;
    std::filesystem::remove(u.printed_path(), ec);
    // The row says 5 pages whatever the file holds, so where the pages end must be found from the
    // form feeds.
    EXPECT_TRUE(reprint_pages(row_of(c.appl, "R1", 5, c.lseq), c.first, c.last)) << c.name;
    EXPECT_EQ(u.printed(), c.want) << c.name;
  }
}

TEST(PrintUtilityReprint, AMissingFileOrABadCodeIsReportedAndNothingPrinted) {
  UtilityDir u;
  // NOFILE is a proper list name with no file behind it; the others cannot be list names at all,
  // and "../X" would lead out of the list directory.
  for (const char* code : {"NOFILE", "A B", "../X", ""}) {
    u.d.t.terminal->script().key("Enter");
    EXPECT_FALSE(reprint_pages(row_of("B", code, 5, 0), 1, 1)) << code;
    const std::string shown = u.d.t.terminal->dump();
    EXPECT_NE(shown.find("Fisierul "), std::string::npos) << code;
    EXPECT_NE(shown.find(std::string(code) == "NOFILE" ? "NOFILE.LST nu exista" : " nu exista"), std::string::npos);
  }
  // The shell creates printed.prn as soon as the command starts, even with no input, so its
  // absence shows that the printer was never opened.
  EXPECT_FALSE(std::filesystem::exists(u.printed_path()));
}

// A list file there but not readable (no read right) prints nothing and says
// so with the file's error; it is not taken for an empty list.
TEST(PrintUtilityReprint, AFileThatCannotBeReadIsReportedAndNothingPrinted) {
  UtilityDir u;
  u.write_list("R1", kInit + kFiveCrLf);
  auto fs = std::make_unique<xb::FaultyFileSystem>();
  // The file does exist, so the failure comes from reading it and not from the check for a missing
  // list. EACCES is shown as DOS error 5, access denied.
  fs->fail("R1.LST", EACCES);
  xb::rt().set_fs(std::move(fs));
  u.d.t.terminal->script().key("Enter");
  EXPECT_FALSE(reprint_pages(row_of("B", "R1", 5, 2), 1, 1));
  EXPECT_NE(u.d.t.terminal->dump().find("Eroare DOS 5 ptr. fisierul "), std::string::npos) << u.d.t.terminal->dump();
  EXPECT_FALSE(std::filesystem::exists(u.printed_path()));
}

TEST(PrintUtilityReprint, PageRangeMessages) {
  struct Case {
    int first, last, pages;
    const char* want;
  };
  // An empty text means the range is accepted, and the last page may equal the page count. In 6-2
  // of 5 the first page is also beyond the list, yet the message is the one about the order.
  const std::vector<Case> cases = {{1, 5, 5, ""},
                                   {2, 3, 5, ""},
                                   {1, 9, 5, "Ultima pagina > nr.pagini din lista"},
                                   {3, 2, 5, "Prima pagina > Ultima pagina"},
                                   {6, 2, 5, "Prima pagina > Ultima pagina"}};
  for (const Case& c : cases) EXPECT_EQ(page_range_error(c.first, c.last, c.pages), c.want) << c.first << "-" << c.last;
}

TEST(PrintUtilityCatalog, RowsAreClampedAndPathsBuiltOnlyFromFileNames) {
  UtilityDir u;
  ListRow r = row_of("B", "OK1", 5, 0);
  // These values lie outside or at the edge of the range: -4 reads back as 0 and 99999 as 9999,
  // while 9999 itself is kept.
  r.width = -4;
  r.length = 9999;
  r.lseq = 99999;
  u.add_row(r);
  xb::table::WorkArea& a = *xb::table::work_areas().find(std::string_view("lst"));
  a.go_to(1);
  const ListRow got = read_list_row(a);
  EXPECT_EQ(got.code, "OK1");
  EXPECT_EQ(got.width, 0);
  EXPECT_EQ(got.length, 9999);
  EXPECT_EQ(got.lseq, 9999);
  EXPECT_EQ(list_file_path("OK1"), u.d.lists + "OK1.LST");
  EXPECT_EQ(list_file_path(" OK1 "), u.d.lists + "OK1.LST");
  // Blanks around a code are trimmed, as " OK1 " shows, but a blank inside, a separator or dots
  // give an empty path.
  for (const char* bad : {"", "  ", "A B", "A/B", "..", "A;B"}) EXPECT_EQ(list_file_path(bad), "") << bad;
}

TEST(PrintUtilityCatalog, TheEditBufferIsBlankedReadAndWrittenBack) {
  UtilityDir u;
  u.add_row(row_of("B", "BUF", 3, 2));
  xb::table::WorkArea& a = *xb::table::work_areas().find(std::string_view("lst"));
  // The LST_ routines take no argument, so the table must be the selected area and stand on the
  // record before they are called.
  xb::table::work_areas().select(a.number());
  a.go_to(1);
  xb::PrivateFrame frame;
  LST_INIT();
  // A blank buffer holds the full 8 characters of the code, not an empty string; for the same
  // reason the value read below is trimmed before it is compared.
  EXPECT_EQ(xb::rt().vars.get("LST_LISTCODE").str(), std::string(8, ' '));
  EXPECT_EQ(xb::rt().vars.get("LST_PG_NB").num(), 0);
  EXPECT_TRUE(xb::rt().vars.get("LST_LDATE").is_date());
  LST_READ();
  EXPECT_EQ(services::rtrim(xb::rt().vars.get("LST_LISTCODE").str()), "BUF");
  EXPECT_EQ(xb::rt().vars.get("LST_PG_NB").num(), 3);
  xb::rt().vars.assign("LST_LISTNAME", Value("Nume nou"));
  // add_row released its lock after the append, so the record is locked again before it is
  // changed.
  ASSERT_TRUE(a.lock_record(a.recno(), false));
  LST_WRITE();
  a.flush();
  a.unlock();
  // Reads the record itself, which shows that the new name left the variables and reached the
  // table.
  EXPECT_EQ(read_list_row(a).name, "Nume nou");
}

TEST(PrintUtilityCommands, WithoutACommandTableTheBuiltInPrintCommandStandsIn) {
  UtilityDir u;
  // The fixture's catalog lists just lst and prn, so there is no command table to read.
  const std::vector<services::GeneralCommand> commands = print_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].code, "PRINT1");
  EXPECT_EQ(commands[0].name, "Lansare imprimare");
  const std::string script = builtin_print_script();
  EXPECT_NE(script.find("PRINT07.LST\""), std::string::npos) << script;  // station 07, no trailing blank
  EXPECT_NE(script.find("H_LPRAW(h_gcmdparam[4], X_3)"), std::string::npos);
}

TEST(PrintUtilityCommands, AFailingLpIsShownAndTheUtilityGoesOn) {
  UtilityDir u;
  // Nothing listens on this port, so lp fails at once whether or not the machine has a print
  // service of its own.
  const std::string server = "127.0.0.1:" + std::to_string(testing_support::unused_port());
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  u.write_list("A B", "x");
  u.d.t.terminal->script().key("Enter");
  const std::string messages = u.d.root.path + "/lp.txt";
  // The answer is true although the printing failed: the failure is told on the screen, and the
  // list file must still be there afterwards.
  EXPECT_TRUE(H_LPRAW(u.d.lists + "A B.LST", messages));
  ::unsetenv("CUPS_SERVER");
  EXPECT_NE(u.d.t.terminal->dump().find("Listare nereusita: "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(u.d.lists + "A B.LST"));
}

}  // namespace
}  // namespace print
