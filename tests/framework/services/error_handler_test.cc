/*
 * Checks what the installed error handler does with each kind of runtime error: substitute a zero,
 * give up quietly with NETERR set, retry, ask the user, or end the program with a message. Errors
 * are raised through raise_retry, whose result tells the caller whether to try again, through
 * raise_fatal, or by evaluating expression text that fails. Where the program ends, run_to_end
 * returns the exit code and the console text. Time runs on a virtual clock, so waits of many
 * seconds take none in the test.
 */
#include "framework/services/error_handler.h"

#include <gtest/gtest.h>

#include "framework/services/catalog_fixture.h"
#include "framework/services/error_site.h"
#include "framework/services/service_fixture.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/key_script.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

// A service runtime with the error handler installed and a clock the test can read.
struct Handled : ServiceRuntime {
  Handled() {
    auto c = std::make_unique<xb::VirtualClock>();
    // The pointer is taken before the clock moves into the runtime, which owns it from then on; it
    // is valid as long as the runtime keeps that clock.
    clock = c.get();
    runtime.set_clock(std::move(c));
    install_error_handler();
  }
  xb::VirtualClock* clock;
};

// Builds a file error as the table layer would raise it. The operating system code is set
// afterwards because table_error takes none, and it is what the handler tells many of the cases
// apart by.
xb::Error error(xb::ErrorCode code, int os, std::string file = "/date/x/grsd.dbf") {
  xb::Error e = xb::table::table_error(code, code == xb::ErrorCode::Create ? 1004 : 1001, std::move(file),
                                       code == xb::ErrorCode::Create ? "Create error" : "Open error");
  e.os_code = os;
  return e;
}

TEST(ErrorHandler, ZeroDivisorsGiveZeroAndTheProgramGoesOn) {
  Handled t;
  for (const char* text : {"1/0", "7 % 0", "MOD(7, 0)", "10 + 5/0"}) {
    SCOPED_TRACE(text);
    const xb::Value v = xb::eval_text(text);
    ASSERT_TRUE(v.is_number());
    // The zero replaces the failed division alone, not the whole expression: 10 + 5/0 is 10 + 0.
    EXPECT_EQ(v.num(), std::string(text) == "10 + 5/0" ? 10 : 0);
  }
}

TEST(ErrorHandler, RefusedOpensAndAppendsFailQuietlyWithNeterr) {
  struct Case {
    const char* what;
    xb::ErrorCode code;
    int os;
  };
  const Case cases[] = {{"access denied", xb::ErrorCode::Open, xb::os_code::kAccessDenied},
                        {"sharing violation", xb::ErrorCode::Open, xb::os_code::kSharingViolation},
                        {"network access denied", xb::ErrorCode::Open, 65},
                        {"append lock", xb::ErrorCode::AppendLock, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Handled t;
    // Cleared first, so that finding it set afterwards proves the handler set it.
    xb::table::work_areas().neterr = false;
    EXPECT_FALSE(xb::raise_retry(error(k.code, k.os)));
    EXPECT_TRUE(xb::table::work_areas().neterr);
  }
  // With NETERR already set any open that may be given up fails quietly.
  Handled t;
  // A missing file normally ends the program, as a later test shows; with NETERR set beforehand
  // the same error just returns false.
  xb::table::work_areas().neterr = true;
  EXPECT_FALSE(xb::raise_retry(error(xb::ErrorCode::Open, xb::os_code::kFileNotFound)));
}

TEST(ErrorHandler, AnOpenAnotherStationHoldsFailsQuietly) {
  xb::testing::TempDir dir;
  // Keeps the table open exclusively for the whole test. The runtime made further down has work
  // areas of its own and so acts as a second station.
  ServiceRuntime holder;
  testing::make_coded_table(dir.file("GRSD"), "", {"A"});
  xb::table::UseSpec spec;
  spec.path = dir.file("GRSD");
  ASSERT_TRUE(xb::table::work_areas().use(spec));  // exclusively
  {
    Handled t;
    xb::table::UseSpec shared = spec;
    shared.mode.shared = true;
    EXPECT_FALSE(xb::table::work_areas().use(shared));
    EXPECT_TRUE(xb::table::work_areas().neterr);
  }
}

TEST(ErrorHandler, MissingFilesAndRefusedAccessEndTheProgramWithTheirMessage) {
  struct Case {
    xb::ErrorCode code;
    int os;
    // True raises through raise_retry, false through raise_fatal. A denied open needs raise_fatal
    // to get its message, as raise_retry would fail quietly; a denied create ends the program even
    // through raise_retry.
    bool may_default;
    const char* message;
  };
  // The "NU exista" messages show the path in capitals, while the access message keeps it as it
  // was given.
  const Case cases[] = {
      {xb::ErrorCode::Open, xb::os_code::kFileNotFound, true, "Fisierul /DATE/X/GRSD.DBF NU exista !"},
      {xb::ErrorCode::Create, xb::os_code::kFileNotFound, true, "Fisierul /DATE/X/GRSD.DBF NU exista !"},
      {xb::ErrorCode::Open, xb::os_code::kPathNotFound, true, "Subdirectorul /DATE/X/GRSD.DBF NU exista !"},
      {xb::ErrorCode::Open, xb::os_code::kTooManyOpenFiles, true, "SET XBRT=Fnn sau FILES=nn insuficient !"},
      {xb::ErrorCode::Create, xb::os_code::kAccessDenied, true, "Acces nepermis in retea. (/date/x/grsd.dbf)"},
      {xb::ErrorCode::Open, xb::os_code::kAccessDenied, false, "Acces nepermis in retea. (/date/x/grsd.dbf)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    Handled t;
    const testing::Ending e = run_to_end(t, [&] {
      if (k.may_default) {
        xb::raise_retry(error(k.code, k.os));
      } else {
        xb::raise_fatal(error(k.code, k.os));
      }
    });
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.console, std::string("\n\nEROARE: ") + k.message + "\n");
  }
}

TEST(ErrorHandler, FatalTextNamesThePartsThatArePresent) {
  struct Case {
    xb::Error error;
    const char* text;
  };
  xb::Error undefined = xb::Error::generic(xb::ErrorCode::NoFunc, "BASE", 1001, "Undefined function");
  // The operation follows the description after a colon, in the place where a file error shows its
  // file.
  undefined.operation = "X_NECUNOSCUT";
  // A non-zero system code adds the "(Eroare DOS 31)" part; the damaged-file error below has code
  // 0 and gets none.
  xb::Error open = error(xb::ErrorCode::Open, 31, "/a/b.dbf");
  xb::Error bare;
  // With the subsystem cleared and nothing else set, the text is empty, without even its leading
  // blank.
  bare.subsystem.clear();
  // What a damaged file puts in the description reaches no terminal raw; the
  // file is named as on disk (a UTF-8 name too), its control bytes escaped.
  xb::Error damaged = error(xb::ErrorCode::Corruption, 0, "/date/Firmă/files.dbf\x1B");
  // In the description every byte outside plain printable ASCII here is escaped, \xC4 included,
  // whereas the file name keeps its valid UTF-8 letter and has just the control byte escaped.
  damaged.description = "Corruption detected: field \x1B[2J\x9B\xC4\x7F";
  const Case cases[] = {
      {undefined, " BASE/1001  Undefined function: X_NECUNOSCUT"},
      {open, " DBF/1001  Open error: /a/b.dbf  (Eroare DOS 31)"},
      {damaged, " DBF/1001  Corruption detected: field \\x1B[2J\\x9B\\xC4\\x7F: /date/Firmă/files.dbf\\x1B"},
      {bare, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(fatal_error_text(k.error), k.text);
}

TEST(ErrorHandler, AnythingElseEndsWithCodeThreeAndTheRoutinesFromWhereItArose) {
  Handled t;
  const testing::Ending e = run_to_end(t, [] {
    xb::CallFrame outer("PRIMA", 10);
    xb::CallFrame inner("A_DOUA", 20);
    xb::eval_text("X_NECUNOSCUT(1)");
  });
  EXPECT_EQ(e.code, 3);
  // Two blanks follow "EROARE:" because the fatal text itself starts with one. The routines begin
  // with A_DOUA, where the expression was evaluated; the handler's own calls do not appear.
  EXPECT_EQ(e.console,
            "\n\nEROARE:  BASE/1001  Undefined function: X_NECUNOSCUT\nApelat din A_DOUA(20)  \nApelat din PRIMA(10)  \n");
}

// A stored text running at a site (a catalogue row, a field, a general
// command): the fatal end names the innermost site after the error; outside
// every site nothing is added.
TEST(ErrorHandler, TheEndNamesTheSiteOfTheStoredTextThatFailed) {
  Handled t;
  const testing::Ending named = run_to_end(t, [] {
    const ErrorSite outer("Comanda generala J_INCR");
    // Declared last, so it is the innermost site and the one named; the outer site does not show
    // up in the line.
    const ErrorSite inner("J_ FISIER 02 FILV");
    xb::eval_text("X_NECUNOSCUT(1)");
  });
  EXPECT_EQ(named.code, 3);
  EXPECT_NE(named.console.find("Undefined function: X_NECUNOSCUT (J_ FISIER 02 FILV)\n"), std::string::npos)
      << named.console;
  {
    // The site ends with this block, so the next failure must carry no name. The newline directly
    // after X_NECUNOSCUT in the last check proves that nothing was added.
    const ErrorSite gone("Cimpul J_A1 FVAL");
  }
  EXPECT_EQ(current_error_site(), "");
  const testing::Ending plain = run_to_end(t, [] { xb::eval_text("X_NECUNOSCUT(2)"); });
  EXPECT_NE(plain.console.find("Undefined function: X_NECUNOSCUT\n"), std::string::npos) << plain.console;
}

TEST(ErrorHandler, LockFailuresAreRetriedForTenSecondsThenAskedAbout) {
  struct Case {
    const char* keys;  // answers to the questions, one key a line
    int attempts;
    bool gives_up_quietly;
  };
  // Reluare is highlighted: Enter takes it; Right then Enter takes Abandon.
  // The answers come once the question is up (a key typed meanwhile would
  // only cut a wait short).
  const Case cases[] = {{"at 10.2\nRight\nEnter", 21, true}, {"at 10.2\nEnter\nat 20.4\nRight\nEnter", 42, true}};
  // Each attempt but the last of a round waits about half a second: 20 waits fill ten seconds and
  // attempt 21 brings the question. Choosing to retry starts a new round, hence 42 attempts for
  // two.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    Handled t;
    t.terminal->script() = xb::parse_key_script(k.keys);
    const xb::Error lock = xb::table::table_error(xb::ErrorCode::Lock, 1038, "/date/GRSD.DBF", "Lock failure");
    const double start = t.clock->monotonic();
    int attempts = 0;
    bool retried = true;
    // Plays the part of the caller, which repeats its lock for as long as it is told to. The limit
    // of 100 turns an endless retry into a failed test instead of a hang.
    while (retried && attempts < 100) {
      ++attempts;
      retried = xb::raise_retry(lock);
    }
    EXPECT_EQ(attempts, k.attempts);
    const double waited = t.clock->monotonic() - start;
    // Integer division gives the number of rounds: 21/21 is 1 and 42/21 is 2, so the bounds are 10
    // to 11 and 20 to 21 seconds.
    EXPECT_GE(waited, 10.0 * (k.attempts / 21));
    EXPECT_LT(waited, 10.0 * (k.attempts / 21) + 1);
    EXPECT_EQ(xb::table::work_areas().neterr, k.gives_up_quietly);
  }
}

TEST(ErrorHandler, PrinterErrorsAskWhetherToTryAgain) {
  xb::Error printer = xb::Error::generic(xb::ErrorCode::Print, "TERM", 1001, "Printer error");
  {
    Handled t;
    t.terminal->script().key("Enter");
    EXPECT_TRUE(xb::raise_retry(printer));
  }
  {
    Handled t;
    t.terminal->script().key("Right").key("Enter");
    // Refusing a printer retry throws Break, unlike an abandoned lock, which returns false and
    // sets NETERR.
    EXPECT_THROW(xb::raise_retry(printer), xb::Break);
  }
  {
    Handled t;
    int asked = 0;
    // The function answers in place of the question on screen; no key is scripted, so the result
    // can come from nowhere else.
    set_printer_error_answer([&](const xb::Error&) {
      ++asked;
      return true;
    });
    EXPECT_TRUE(xb::raise_retry(printer));
    EXPECT_EQ(asked, 1);
  }
}

}  // namespace
}  // namespace services
