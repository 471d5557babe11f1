#include "print/job.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "framework/services/blanks.h"
#include "framework/services/error_handler.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "platform/printers.h"
#include "print/inlist.h"
#include "print/job_state.h"
#include "print_fixture.h"
#include "xbase/io/printer.h"
#include "xbase/table/areas.h"
#include "xbase/term/virtual_clock.h"

namespace print {
namespace {

using testing::PrintDir;
using xb::Value;

// A disk list of `pages` pages of 3 lines each, "page n line k".
PrintObject disk_list(const std::string& code, const Value& eject = Value(), int length = 10) {
  NewPrint p;
  p.destination = Value("D");
  p.code = Value(code);
  p.name = Value("Lista de proba");
  p.page_length = Value(length);
  p.left_odd = Value(0);
  p.left_even = Value(0);
  p.header = Value(false);
  PrintObject o = H_NEWPRINT(p);
  o.set_eject_mode(eject);
  o.set_init_sequence("<INIT>");
  o.set_width(20);
  return o;
}

void pages_body(PrintObject& o, int pages) {
  xb::io::PrinterDevice& dev = xb::io::printer();
  for (int n = 1; n <= pages; ++n) {
    H_NEWPG(o, Value(), false, Value(false));
    for (int k = 1; k <= 3; ++k) {
      if (k > 1) dev.pos(dev.prow() + 1, 0);
      H_PDEVOUT(Value("page " + std::to_string(n) + " line " + std::to_string(k)));
    }
  }
}

// The list catalog row of a code: {PG_NB, LSEQ, LISTNAME, LDATE empty?}.
struct LstRow {
  bool found = false;
  int pages = 0, lseq = 0, width = 0, counter = 0;
  std::string name, time;
  bool dated = false;
};

LstRow lst_row(const std::string& code) {
  LstRow r;
  services::TableUse use;
  if (!use.open(Value("lst"), "SR")) return r;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  w.select(services::slot_of("lst"));
  xb::table::WorkArea& a = *w.current();
  std::string found;
  r.found = VF_LST3(code, found, r.counter);
  if (r.found) {
    r.pages = static_cast<int>(a.get(a.field_index("PG_NB")).num());
    r.lseq = static_cast<int>(a.get(a.field_index("LSEQ")).num());
    r.width = static_cast<int>(a.get(a.field_index("PG_WIDTH")).num());
    r.name = services::rtrim(a.get(a.field_index("LISTNAME")).str());
    r.time = a.get(a.field_index("LTIME")).str();
    r.dated = !a.get(a.field_index("LDATE")).date().empty();
  }
  w.select(was);
  use.close();
  return r;
}

TEST(PrintJob, ADiskListHoldsItsPagesAndIsCatalogued) {
  PrintDir d;
  PrintObject o = disk_list("ab/c?12345", Value(true));
  EXPECT_TRUE(run_job(o, [&] { pages_body(o, 2); }));
  EXPECT_EQ(d.contents(d.lists + "AB_C_123.LST"),
            "<INIT>page 1 line 1\r\npage 1 line 2\r\npage 1 line 3\r\n\f"
            "page 2 line 1\r\npage 2 line 2\r\npage 2 line 3");  // no final eject
  const LstRow r = lst_row("AB_C_123");
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.pages, 2);
  EXPECT_EQ(r.lseq, 6);
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.name, "Lista de proba");
  EXPECT_TRUE(r.dated);
  EXPECT_EQ(r.time.size(), 5u);
  EXPECT_EQ(r.time[2], ':');
  EXPECT_EQ(r.counter, 0);  // written once, when the list was whole
  EXPECT_EQ(o.page(), 0);   // the object is idle again
  EXPECT_FALSE(current_print());
  EXPECT_EQ(xb::rt().settings.device, "SCREEN");
}

TEST(PrintJob, PageRangeThreeToFourOfSix) {
  PrintDir d;
  PrintObject o = disk_list("RANGE", Value(true));
  o.set_first_page(3);
  o.set_last_page(4);
  int reached = 0;
  run_job(o, [&] {
    for (int n = 1; n <= 6; ++n) {
      H_NEWPG(o, Value(), false, Value(false));
      reached = n;
      H_PDEVOUT(Value("page " + std::to_string(n)));
      xb::io::printer().pos(1, 0);
      H_PDEVOUT(Value("end"));
    }
  });
  EXPECT_EQ(reached, 4);  // broken off when page 5 would begin
  EXPECT_EQ(d.contents(d.lists + "RANGE.LST"), "<INIT>page 3\r\nend\r\n\fpage 4\r\nend");
  EXPECT_EQ(lst_row("RANGE").pages, 4);
}

TEST(PrintJob, EjectPatterns) {
  PrintDir d;
  // Mode 0: every page ends with the single line end before the eject.
  PrintObject zero = disk_list("ZERO", Value(0));
  run_job(zero, [&] { pages_body(zero, 2); });
  EXPECT_EQ(d.contents(d.lists + "ZERO.LST"),
            "<INIT>page 1 line 1\r\npage 1 line 2\r\npage 1 line 3\r\n"
            "page 2 line 1\r\npage 2 line 2\r\npage 2 line 3");
}

TEST(PrintJob, APatternFillsOddPagesAndFeedsEvenOnesAndTheLast) {
  PrintDir d("|cat > " + std::filesystem::temp_directory_path().string() + "/varmolt-pattern.prn");
  PrintObject o = disk_list("PAT", Value(xb::make_array({Value(false), Value(true)})), 5);
  o.array()->items[0] = Value("P");
  run_job(o, [&] { pages_body(o, 3); });
  const std::string file = std::filesystem::temp_directory_path().string() + "/varmolt-pattern.prn";
  EXPECT_EQ(d.contents(file),
            "<INIT>page 1 line 1\r\npage 1 line 2\r\npage 1 line 3\r\n\r\n\r\n"
            "page 2 line 1\r\npage 2 line 2\r\npage 2 line 3\r\n\f"
            "page 3 line 1\r\npage 3 line 2\r\npage 3 line 3\f");
  std::filesystem::remove(file);
}

TEST(PrintJob, NewPageFitTest) {
  PrintDir d;
  PrintObject o = disk_list("FIT", Value(true), 66);
  ASSERT_TRUE(H_BEGPRINT(o));
  H_NEWPG(o, Value(), false, Value(false));
  xb::io::printer().setprc(61, 0);
  EXPECT_FALSE(H_NEWPG(o, Value(3), false, Value(false)));  // 66 - 1 - 1 - 61 = 3
  xb::io::printer().setprc(62, 0);
  EXPECT_TRUE(H_NEWPG(o, Value(3), false, Value(false)));
  EXPECT_EQ(o.page(), 2);
  // Page length 0 is one endless page.
  o.set_page_length(0);
  xb::io::printer().setprc(500, 0);
  EXPECT_FALSE(H_NEWPG(o, Value(3), false, Value(false)));
  H_ENDPRINT(o);
}

TEST(PrintJob, HeaderTitlesAndCaptions) {
  PrintDir d;
  NewPrint p;
  p.destination = Value("D");
  p.code = Value("HDR");
  p.header = Value("Firma");
  p.titles = Value(xb::make_block([](std::span<const Value>) { return Value("TITLU"); }));
  p.left_odd = Value(2);
  p.left_even = Value(0);
  p.columns = Value(xb::make_array({Value(H_NEWPCOLUMN(Value("Cod       "), Value(), Value(), Value())),
                                    Value(H_NEWPCOLUMN(Value("          Suma"), Value(), Value(), Value()))}));
  PrintObject o = H_NEWPRINT(p);
  o.set_eject_mode(Value(true));
  o.set_toggle(0, {false, "[B]", "[b]"});
  run_job(o, [&] { H_NEWPG(o, Value(), true, Value("CP")); });
  // Page 1 is odd: margin 2, the columns shifted by 2; titles and captions
  // in bold.
  EXPECT_EQ(d.contents(d.lists + "HDR.LST"),
            "  Firma        HDR Pag.  1\r\n"
            "  [B]" + ui::H_PADC(Value("TITLU"), 24) + "[b]\r\n"
            "  [B]Cod                 Suma[b]");
}

// A list narrower than the header text and its pieces: the pieces stay
// whole, a blank apart from the cut header text.
TEST(PrintJob, TheHeaderOfANarrowList) {
  PrintDir d;
  NewPrint p;
  p.destination = Value("D");
  p.code = Value("SAJ_02");
  p.header = Value("DEMO CONSTRUCT");
  p.left_odd = Value(0);
  p.left_even = Value(0);
  PrintObject o = H_NEWPRINT(p);
  o.set_width(20);
  run_job(o, [&] { H_NEWPG(o, Value(), false, Value("CP")); });
  EXPECT_EQ(d.contents(d.lists + "SAJ_02.LST"), "DEMO  SAJ_02 Pag.  1");
}

TEST(PrintJob, EscBetweenPagesInterruptsAndTheListIsStillClosedAndCatalogued) {
  PrintDir d;
  PrintObject o = disk_list("ESC", Value(true));
  int pages = 0;
  run_job(o, [&] {
    for (int n = 1; n <= 3; ++n) {
      if (n == 2) {
        xb::keyboard().put(27);
        d.t.terminal->script().key("Enter");  // the key the warning waits for
      }
      H_NEWPG(o, Value(), false, Value(false));
      ++pages;
      H_PDEVOUT(Value("page " + std::to_string(n)));
      xb::io::printer().pos(1, 0);
      H_PDEVOUT(Value("end"));
    }
  });
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(d.contents(d.lists + "ESC.LST"), "<INIT>page 1\r\nend\r\n\r\nListare intrerupta !");
  EXPECT_EQ(lst_row("ESC").pages, 1);
}

TEST(PrintJob, OneJobAtATime) {
  PrintDir d;
  PrintObject first = disk_list("FIRST", Value(true));
  PrintObject second = disk_list("SECOND", Value(true));
  ASSERT_TRUE(H_BEGPRINT(first));
  EXPECT_FALSE(H_BEGPRINT(second));
  EXPECT_EQ(current_print()->array(), first.array());
  H_ENDPRINT(first);
  EXPECT_TRUE(run_job(second, [] {}));
}

// The working directory changed for the lifetime of the guard.
struct InDir {
  explicit InDir(const std::string& dir) : was(std::filesystem::current_path()) { std::filesystem::current_path(dir); }
  ~InDir() { std::filesystem::current_path(was); }
  std::filesystem::path was;
};

TEST(PrintJob, ASpoolListIsWrittenUnderTildesAndRenamed) {
  PrintDir d("", "LSTccc.LST");
  InDir here(d.data);
  PrintObject o = disk_list("BALANTA1", Value(true));
  o.array()->items[0] = Value("P");
  std::string during;
  ASSERT_TRUE(run_job(o, [&] {
    during = xb::io::printer().name();
    H_NEWPG(o, Value(), false, Value(false));
    H_PDEVOUT(Value("x"));
  }));
  EXPECT_EQ(during, "LSTTA1.~~~");
  EXPECT_EQ(d.contents(d.data + "LSTTA1.LST"), "<INIT>x\f");
  EXPECT_FALSE(std::filesystem::exists(d.data + "LSTTA1.~~~"));
}

TEST(PrintJob, ACommandGetsTheSamePagesAsTheDiskList) {
  PrintDir d("|cat > printed.prn");
  InDir here(d.root.path);
  PrintObject disk = disk_list("SAME", Value(true));
  run_job(disk, [&] { pages_body(disk, 2); });
  PrintObject piped = disk_list("SAME", Value(true));
  piped.array()->items[0] = Value("P");
  run_job(piped, [&] { pages_body(piped, 2); });
  // The printer ejects the last page; the disk list does not.
  EXPECT_EQ(d.contents(d.root.path + "/printed.prn"), d.contents(d.lists + "SAME.LST") + "\f");
}

TEST(PrintJob, AMissingSpoolDirectoryStopsTheJobBeforeItBegins) {
  PrintDir d("nowhere", "LIST.PRN");
  d.t.terminal->script().key("Enter");  // the error message waits for a key
  PrintObject o = disk_list("X", Value(true));
  o.array()->items[0] = Value("P");
  bool ran = false;
  EXPECT_FALSE(run_job(o, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(current_print());
  EXPECT_NE(d.t.terminal->dump().find("Cat.spooler inexistent: "), std::string::npos);
}

TEST(PrintJob, AFailingPrintCommandIsReportedAndTheProgramGoesOn) {
  PrintDir d("|cat >/dev/null; exit 1");
  PrintObject o = disk_list("FAIL", Value(true));
  o.array()->items[0] = Value("P");
  EXPECT_TRUE(run_job(o, [&] {
    H_NEWPG(o, Value(), false, Value(false));  // reads (and drops) a key
    d.t.terminal->script().key("Enter");       // for the message after the job
    H_PDEVOUT(Value("x"));
  }));
  EXPECT_NE(d.t.terminal->dump().find("Listare nereusita: cat >/dev/null; exit 1 (cod 1) !"), std::string::npos);
}

}  // namespace
}  // namespace print

namespace print {
namespace {

// The program's error handler: a printer error asks " Imprimanta
// NEOPERATIONALA ! "; for a print command only " Abandon " is offered.
TEST(PrintErrors, ACommandThatStopsReadingAbandonsTheJobAndTheProgramGoesOn) {
  PrintDir d("|exit 0");
  services::install_error_handler();
  PrintObject o = disk_list("EARLY", Value(true));
  o.array()->items[0] = Value("P");
  int lines = 0;
  EXPECT_TRUE(run_job(o, [&] {
    H_NEWPG(o, Value(), false, Value(false));
    d.t.terminal->script().key("Enter");  // Abandon
    const std::string line(200, 'x');
    for (int i = 0; i < 100000; ++i) {
      H_PDEVOUT(Value(line));
      ++lines;
    }
  }));
  EXPECT_LT(lines, 100000);
  EXPECT_FALSE(current_print());
  EXPECT_EQ(H_PRNSTATUS(), 0);
  EXPECT_EQ(xb::rt().settings.device, "SCREEN");
  // The next job runs as usual.
  PrintObject next = disk_list("NEXT", Value(true));
  EXPECT_TRUE(run_job(next, [&] { pages_body(next, 1); }));
  EXPECT_EQ(d.contents(d.lists + "NEXT.LST"), "<INIT>page 1 line 1\r\npage 1 line 2\r\npage 1 line 3");
}

TEST(PrintErrors, EmphasisKeepsThePrintPosition) {
  PrintDir d;
  PrintObject o = disk_list("EMPH", Value(true));
  o.set_toggle(0, {false, "[B]", "[b]"});
  run_job(o, [&] {
    H_NEWPG(o, Value(), false, Value(false));
    xb::io::PrinterDevice& p = xb::io::printer();
    H_ESCSECV(o, "titl_inc");
    EXPECT_EQ(p.pcol(), 0);
    H_PDEVOUT(Value("T"));
    H_ESCSECV(o, "titl_sf");
    EXPECT_EQ(p.pcol(), 1);
    H_STESCSECV(Value("capt"), false);  // plain for one use
    H_ESCSECV(o, "capt_inc");
    H_PDEVOUT(Value("C"));
    H_ESCSECV(o, "capt_sf");
    H_ESCSECV(o, "capt_inc");
    H_TEXTATTR("F");
    H_TEXTATTR("B");
    EXPECT_EQ(p.pcol(), 2);
  });
  EXPECT_EQ(d.contents(d.lists + "EMPH.LST"), "<INIT>[B]T[b]C[B][b]");
}

}  // namespace
}  // namespace print

namespace print {
namespace {

// PRN (no `prn` catalog entry) is tested before the job: while the printer
// is not ready the question; Abandon opens nothing. TEST_LPT1=OFF skips it.
TEST(PrinterTest, ANotReadyPrinterAsksAndAbandonOpensNothing) {
  PrintDir d;
  int probes = 0;
  platform::set_printer_probe([&] {
    ++probes;
    return false;
  });
  PrintObject o = disk_list("PRNJOB", Value(true));
  o.array()->items[0] = Value("P");
  d.t.terminal->script().key("Enter").key("Right").key("Enter");  // Reluare, then Abandon
  bool ran = false;
  EXPECT_FALSE(run_job(o, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(probes, 2);
  EXPECT_FALSE(xb::io::printer().is_open());
  EXPECT_FALSE(current_print());

  ::setenv("TEST_LPT1", "off ", 1);
  detail::job_state().device = "PRN";
  EXPECT_TRUE(H_PRINTTEST(false));
  ::unsetenv("TEST_LPT1");
  EXPECT_EQ(probes, 2);
  // Another device needs no test unless forced; forced, only Abandon.
  detail::job_state().device = "|lp";
  EXPECT_TRUE(H_PRINTTEST(false));
  d.t.terminal->script().key("Enter");
  EXPECT_FALSE(H_PRINTTEST(true));
  detail::job_state().device.reset();
}

}  // namespace
}  // namespace print

namespace print {
namespace {

// The printer question stands one row above the bottom row of the active
// window (the list's monitor while a job runs) when that row lies above the
// screen's last row minus 7; lower down, or with no active window, it is
// centred (25 rows: the 7-row question from row 8).
TEST(PrinterTest, TheQuestionStandsAboveTheActiveWindowsBottomOrInTheMiddle) {
  PrintDir d;
  auto owned = std::make_unique<xb::VirtualClock>();
  xb::VirtualClock* clock = owned.get();
  d.t.runtime.set_clock(std::move(owned));
  struct Case {
    int bottom;  // of the active window; -1: none active
    int top;     // of the question
  };
  const Case cases[] = {{5, 4}, {1, 0}, {16, 15}, {17, 8}, {22, 8}, {-1, 8}};
  for (const Case& c : cases) {
    std::optional<ui::BegunWindow> active;
    if (c.bottom >= 0) {
      active.emplace(ui::H_NEWWINDOW("", Value(0), Value(2), Value(c.bottom), Value(40), Value("Monitor"), Value(),
                                     Value(), Value(), Value()));
    }
    std::string shown;
    clock->after(0.5, [&] { shown = d.t.terminal->dump(); });
    d.t.terminal->script().wait(1).key("Enter");  // Abandon, the only button
    detail::job_state().device = "|lp";
    EXPECT_FALSE(H_PRINTTEST(true));
    detail::job_state().device.reset();
    // The question's frame, then its empty line, then its text.
    std::istringstream rows(shown);
    std::string row;
    int at = -1;
    for (int n = 0; std::getline(rows, row); ++n) {
      if (row.find("Imprimanta NEOPERATIONALA !") != std::string::npos) at = n;
    }
    EXPECT_EQ(at, c.top + 2) << "active window bottom " << c.bottom << "\n" << shown;
  }
}

// The box characters of code page 852 reach a UTF-8 text queue through
// iconv as the Unicode box drawing characters.
TEST(PrintJob, BoxCharactersThroughIconvArriveAsUnicode) {
  const std::string file = std::filesystem::temp_directory_path().string() + "/varmolt-iconv.txt";
  PrintDir d("|iconv -f CP852 -t UTF-8 > " + file);
  PrintObject o = disk_list("ICONV", Value(true));
  o.array()->items[0] = Value("P");
  o.set_init_sequence("");
  run_job(o, [&] {
    H_NEWPG(o, Value(), false, Value(false));
    H_PDEVOUT(Value("\xB3\xB4\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xD9\xDA"));
  });
  EXPECT_EQ(d.contents(file), "\u2502\u2524\u2510\u2514\u2534\u252C\u251C\u2500\u253C\u2518\u250C\f");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace print

namespace print {
namespace {

// A destination that cannot be opened (a directory): the printer question,
// Abandon, no job; the next job runs.
TEST(PrintErrors, ADestinationThatCannotBeOpenedAsksAndTheNextJobRuns) {
  PrintDir d("", "/tmp");
  services::install_error_handler();
  PrintObject o = disk_list("DIR", Value(true));
  o.array()->items[0] = Value("P");
  d.t.terminal->script().key("Enter");  // Abandon, the only button
  bool ran = false;
  EXPECT_FALSE(run_job(o, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(current_print());
  EXPECT_EQ(H_PRNSTATUS(), 0);
  PrintObject next = disk_list("AFTER", Value(true));
  EXPECT_TRUE(run_job(next, [&] { pages_body(next, 1); }));
  EXPECT_TRUE(std::filesystem::exists(d.lists + "AFTER.LST"));
}

}  // namespace
}  // namespace print
