// Printing through CUPS `lp` when no scheduler can be reached (CUPS_SERVER
// names a port of this machine where nothing listens): lp fails, the job
// ends through the printer question or with "Listare nereusita: ...", and
// the program goes on to print the next list.

#include <cstdlib>

#include "framework/services/error_handler.h"
#include "print/job.h"
#include "print_fixture.h"
#include "support/loopback.h"
#include "xbase/io/printer.h"
#include "xbase/table/table_fixtures.h"

namespace print {
namespace {

using testing::PrintDir;
using xb::Value;

using testing_support::unused_port;

TEST(Cups, LpWithoutASchedulerEndsTheJobAndTheProgramGoesOn) {
  if (xb::testing::run_command("command -v lp").empty()) GTEST_SKIP() << "cups-client missing";
  const std::string server = "127.0.0.1:" + std::to_string(unused_port());
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  PrintDir d("|lp -d VARMOLT_TEST -o raw");
  services::install_error_handler();
  NewPrint p;
  p.destination = Value("P");
  p.code = Value("LP");
  p.page_length = Value(66);
  PrintObject o = H_NEWPRINT(p);
  o.set_eject_mode(Value(true));
  // Whichever comes, the question (only " Abandon ") or the message after
  // the job, one key answers it.
  d.t.terminal->script().key("Enter").key("Enter");
  EXPECT_TRUE(run_job(o, [&] {
    d.t.terminal->script().key("Enter");
    H_NEWPG(o, Value(), false, Value(false));
    for (int i = 0; i < 2000; ++i) H_PDEVOUT(Value(std::string(100, 'x')));
  }));
  ::unsetenv("CUPS_SERVER");
  EXPECT_FALSE(current_print());
  EXPECT_EQ(H_PRNSTATUS(), 0);
  const std::string screen = d.t.terminal->dump();
  const bool asked = screen.find("Imprimanta NEOPERATIONALA") != std::string::npos;
  const bool told = screen.find("Listare nereusita: lp -d VARMOLT_TEST -o raw (cod 1) !") != std::string::npos;
  EXPECT_TRUE(asked || told) << screen;
  // The next list prints.
  NewPrint q;
  q.destination = Value("D");
  q.code = Value("NEXT");
  PrintObject next = H_NEWPRINT(q);
  EXPECT_TRUE(run_job(next, [&] {
    H_NEWPG(next, Value(), false, Value(false));
    H_PDEVOUT(Value("ok"));
  }));
  EXPECT_EQ(d.contents(d.lists + "NEXT.LST"), std::string(10, ' ') + "ok");  // at the left margin
}

}  // namespace
}  // namespace print
