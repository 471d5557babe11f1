// The printer test (H_PRINTTEST) and its question " Imprimanta
// NEOPERATIONALA ! ".
//
// Not forced, only PRN and LPT1 are tested: unless TEST_LPT1 says "OFF",
// the question is asked while the platform's readiness probe says the
// printer is not ready (Reluare tests again, Abandon or Esc gives false).
// Another LPT port: the question once, true only for Reluare. Any other
// device, forced (a write error of the job): the question with Abandon
// only, false.
//
// Forced on PRN or LPT1 the question is always asked once, even when the
// probe says ready: a write that failed on a ready printer must not be
// tried again without the user (it would fail for ever).
//
// The question stands one row above the bottom row of the active window
// (the list's monitor while a job runs) when that row lies above the
// screen's last row minus 7; otherwise, or with no active window, it is
// centred.
#include <algorithm>

#include "print/cups_queue.h"
#include "framework/services/blanks.h"
#include "framework/ui/drivers.h"
#include "framework/ui/options.h"
#include "framework/ui/window.h"
#include "platform/printers.h"
#include "platform/workstation.h"
#include "print/job.h"
#include "print/job_state.h"
#include "xbase/io/printer.h"
#include "xbase/names.h"

namespace print {

using xb::Value;

namespace {

bool ask(bool with_retry);

// The question's top row; NIL centres it.
Value question_top() {
  const Value active = ui::active_window();
  if (!active.is_array()) return Value();
  const int bottom = ui::Window(active).bottom();
  if (bottom >= xb::screen().max_row() - 7) return Value();
  return Value(std::max(bottom - 1, 0));
}

}  // namespace

bool detail::ask_printer(bool with_retry) { return ask(with_retry); }

namespace {

// The question; true for " Reluare ". Output goes to the screen meanwhile.
bool ask(bool with_retry) {
  xb::Settings& s = xb::rt().settings;
  const std::string device = s.device;
  s.device = "SCREEN";
  std::vector<Value> labels;
  if (with_retry) labels.emplace_back(" Reluare ");
  labels.emplace_back(" Abandon ");
  const Value lines(xb::make_array({Value(""), Value(" Imprimanta NEOPERATIONALA ! ")}));
  const Value state(xb::make_array({Value(1)}));
  const Value w = ui::H_NEWOPTIONS("", question_top(), {}, {}, {}, {}, Value("ERROR"),
                                   Value(xb::make_array({lines, Value(xb::make_array(labels))})), state);
  const Value result = ui::H_POPUPWINDOW(w);
  s.device = device;
  return with_retry && result.logical_or(false) && state.arr().at1(1).num_or(0) == 1;
}

bool test_off() {
  const std::string v = xb::upper_name(services::rtrim(platform::env_or_empty("TEST_LPT1")));
  return v.rfind("OFF", 0) == 0;
}

}  // namespace

bool H_PRINTTEST(bool forced) {
  xb::io::PrinterDevice& p = xb::io::printer();
  const std::string name =
      xb::upper_name(p.is_open() ? p.name() : detail::job_state().device.value_or(""));
  const bool local = name.rfind("PRN", 0) == 0 || name.rfind("LPT1", 0) == 0;
  if (!forced && !local) return true;
  if (local) {
    if (forced) {
      while (ask(true)) {
        if (test_off() || platform::printer_ready()) return true;
      }
      return false;
    }
    if (test_off()) return true;
    while (!platform::printer_ready()) {
      if (!ask(true)) return false;
    }
    return true;
  }
  if (name.rfind("LPT", 0) == 0) return ask(true);
  ask(false);
  return false;
}

}  // namespace print
