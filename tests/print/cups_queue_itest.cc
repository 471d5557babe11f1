// Printing to the queues of a private CUPS scheduler: the dialog's printer
// list with its default, DOS jobs raw and WIN jobs as UTF-8 text in the
// capture files, a disabled queue through the printer question.
#include <gtest/gtest.h>

#include <algorithm>

#include "cups_scheduler.h"
#include "framework/services/error_handler.h"
#include "print/escape_text.h"
#include "print/cups_queue.h"
#include "print/job.h"
#include "print/list_driver.h"
#include "print/print_dialog.h"
#include "xbase/blanks.h"
#include "xbase/io/printer.h"

namespace print {
namespace {

using testing::CupsScheduler;
using testing::ListDir;
using xb::Value;

struct Queues : ::testing::Test {
  void SetUp() override {
    if (!cups.reason.empty()) GTEST_SKIP() << cups.reason;
    ::setenv("CUPS_SERVER", cups.server.c_str(), 1);  // the list fixture pointed it elsewhere
    ASSERT_TRUE(cups.add_queue("Q1"));
    ASSERT_TRUE(cups.add_queue("TEXTQ"));
    ASSERT_TRUE(cups.add_queue("OPRITA"));
    ASSERT_EQ(CupsScheduler::run({"lpadmin", "-d", "Q1"}).status, 0);
    ASSERT_EQ(CupsScheduler::run({"cupsdisable", "OPRITA"}).status, 0);
    services::install_error_handler();
  }

  // A one-page job to a printer with this initialisation string.
  bool print_to(const std::string& sini, const std::string& text) {
    NewPrint p;
    p.destination = Value("P");
    p.code = Value("CUPS");
    p.name = Value("Proba");
    p.page_length = Value(0);
    p.left_odd = Value(0);
    p.left_even = Value(0);
    PrintObject o = H_NEWPRINT(p);
    o.set_init_sequence(X_CVSECV(sini));
    o.set_eject_mode(Value(true));
    return run_job(o, [&] {
      H_NEWPG(o, Value(), false, Value(false));
      H_PDEVOUT(Value(text));
    });
  }

  // A list of the plain-text type (WIN), which needs a queue.
  static PrintObject text_object(const char* destination) {
    NewPrint p;
    p.destination = Value(destination);
    p.code = Value("ART");
    p.page_length = Value(0);
    PrintObject o = H_NEWPRINT(p);
    o.set_width(40);
    o.set_printer_type("TEXT");
    return o;
  }

  ListDir list;  // before the scheduler: its CUPS_SERVER is replaced in SetUp
  CupsScheduler cups;
};

TEST_F(Queues, ThePrinterListMarksTheDefault) {
  const std::vector<platform::SystemPrinter> printers = dialog_printers();
  ASSERT_EQ(printers.size(), 4u);
  EXPECT_EQ(printers[0].name, std::string(50, ' '));
  int defaults = 0;
  for (const platform::SystemPrinter& p : printers) {
    EXPECT_EQ(p.name.size(), 50u);
    if (p.is_default) {
      ++defaults;
      EXPECT_EQ(xb::trim(p.name), "Q1");
    }
  }
  EXPECT_EQ(defaults, 1);
  EXPECT_TRUE(platform::cups_queue_ready("Q1"));
  EXPECT_FALSE(platform::cups_queue_ready("OPRITA"));
  EXPECT_FALSE(platform::cups_queue_ready("NUEXISTA"));
}

TEST_F(Queues, DosJobsGoRawWithoutPrefixAndName) {
  // DOS, ESC p "Q1" 0, then ESC @.
  ASSERT_TRUE(print_to("1B,44,4F,53,1B,70,51,31,00,1B,40", "lista pe Q1"));
  const std::string got = cups.captured("Q1", 14);
  EXPECT_EQ(got, std::string("\x1B@lista pe Q1\f")) << got;
}

TEST_F(Queues, WinJobsGoAsUtf8Text) {
  // WIN, ESC p "TEXTQ" 0, no sequence; CP852 A0 is a-acute.
  ASSERT_TRUE(print_to("1B,57,49,4E,1B,70,54,45,58,54,51,00", "pl\xA0tit"));
  const std::string got = cups.captured("TEXTQ", 7);
  EXPECT_EQ(got, "pl\xC3\xA1tit\f") << got;
}

// A text job carries the layout the dialog chose as job options for the
// queue's text filter: 17 cpi (16.67), 8 lpi, the paper's orientation, no
// margins of the filter's own, long lines cut. A raw (DOS) job carries none.
TEST_F(Queues, TextJobsCarryTheirPageLayout) {
  struct Case {
    const char* queue;
    const char* sini;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"TEXTQ", "1B,57,49,4E,1B,70,54,45,58,54,51,00",
       {"cpi=16.67", "lpi=8", "orientation-requested=3", "page-left=0", "page-right=0", "page-top=0",
        "page-bottom=0", "nowrap"}},  // wrap=false as the queue relays it
      {"Q1", "1B,44,4F,53,1B,70,51,31,00", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    NewPrint p;
    p.destination = Value("P");
    p.code = Value("CUPS");
    p.name = Value("Proba");
    p.page_length = Value(0);
    PrintObject o = H_NEWPRINT(p);
    o.set_init_sequence(X_CVSECV(c.sini));
    o.set_paper_type("A4");  // 80 characters by 70 lines: portrait
    o.set_char_density(17, "");
    o.set_line_density(8, "");
    o.set_eject_mode(Value(true));
    ASSERT_TRUE(run_job(o, [&] {
      H_NEWPG(o, Value(), false, Value(false));
      H_PDEVOUT(Value("o linie"));
    }));
    ASSERT_FALSE(cups.captured(c.queue, 7).empty());
    const std::string line = cups.options(c.queue);
    for (const std::string& option : c.options) {
      EXPECT_NE((" " + line).find(" " + option), std::string::npos) << option << " in " << line;
    }
    if (c.options.empty()) {
      EXPECT_EQ(line.find("cpi="), std::string::npos) << line;
      EXPECT_EQ(line.find("wrap"), std::string::npos) << line;
    }
  }
}

// The orientation follows the paper's shape: landscape when the sheet is
// wider than long, none for continuous paper.
TEST(TextJobOptions, TheOrientationFollowsThePaper) {
  struct Case {
    PaperSize paper;
    const char* orientation;  // "" for none
  };
  const Case cases[] = {{{70, 80, false}, "orientation-requested=3"},
                        {{48, 113, false}, "orientation-requested=4"},
                        {{kContinuous, 136, false}, ""}};
  for (const Case& c : cases) {
    const std::vector<std::string> o = detail::text_job_options(10, 6, c.paper);
    const bool has = std::find(o.begin(), o.end(), std::string(c.orientation)) != o.end();
    EXPECT_TRUE(*c.orientation ? has : std::none_of(o.begin(), o.end(), [](const std::string& s) {
      return s.starts_with("orientation");
    })) << c.paper.width << "x" << c.paper.len;
    EXPECT_EQ(o.front(), "cpi=10");
  }
}

TEST_F(Queues, ADisabledQueueAsksTheQuestion) {
  list.d.t.terminal->script().key("Right").key("Enter");  // " Abandon "
  EXPECT_FALSE(print_to("1B,44,4F,53,1B,70,4F,50,52,49,54,41,00", "nimic"));
  EXPECT_NE(list.d.t.terminal->dump().find("Imprimanta NEOPERATIONALA"), std::string::npos);
  EXPECT_FALSE(current_print());
}

TEST_F(Queues, TheDialogOffersTheDefaultQueue) {
  // The plain-text type (WIN) needs a queue: F1 on "Imprimanta:" starts on
  // the default, Enter takes it; Esc leaves the dialog.
  PrintObject o = text_object("P");
  list.d.t.terminal->script().key("Up").key("F1").key("Enter").key("Esc");
  EXPECT_FALSE(X_LIST(o.value(), Value(), Value(), Value()));
  EXPECT_EQ(xb::trim(dialog_state().printer_name), "Q1");
}

TEST_F(Queues, ThePdfDestinationTakesTheFirstPdfQueue) {
  // The plain-text type (WIN) needs a queue, so the destination list ends
  // with "PDF"; choosing it types "IMPRIMANTA" and puts in the first queue
  // whose name holds "pdf" (case ignored); the choice accepts the dialog
  // and the list goes to that queue.
  ASSERT_TRUE(cups.add_queue("Tipar-Pdf"));
  PrintObject o = text_object("D");
  list.d.t.terminal->script().key("F1").key("Down").key("Down").key("Down").key("Enter");
  EXPECT_TRUE(X_LIST(o.value(), Value(), Value(), Value()));
  EXPECT_EQ(xb::trim(dialog_state().destination), "IMPRIMANTA");
  EXPECT_EQ(xb::trim(dialog_state().printer_name), "Tipar-Pdf");
  EXPECT_NE(cups.captured("Tipar-Pdf"), "");
}

}  // namespace
}  // namespace print
