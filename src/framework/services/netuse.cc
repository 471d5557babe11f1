/*
 * Opens tables under a bounded retry loop that other contended operations use as well. The loop
 * alternates attempts and short waits until the count is used up, then asks the user whether to
 * begin a new count. The question is a framework window or a plain alert, depending on whether the
 * framework has started. A regime letter kept in the runtime's state completes open modes that
 * name neither reading nor writing.
 */
#include "framework/services/netuse.h"

#include "framework/services/end.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/alert.h"
#include "xbase/term/term.h"

namespace services {

namespace {

struct AccessState {
  char regime = 'W';
};

// One wait between tries: a key ends it early.
void pause(RetryPace pace) {
  if (pace.through_key_reader) {
    ui::H_INKEY(pace.step);
    return;
  }
  // The two H_IDLE calls bracket the wait and must stay paired.
  ui::H_IDLE("<");
  xb::keyboard().inkey(pace.step);
  ui::H_IDLE(">");
}

bool has_letter(std::string_view modes, char letter) {
  for (char c : modes) {
    if (xb::ascii_upper(c) == letter) return true;
  }
  return false;
}

bool alert_says_retry(const std::string& message) {
  // Only the first button means another try; leaving the box with Esc counts as Abandon.
  return xb::alert(";" + message + ";", {" Reluare ", " Abandon "}, "W+/N") == 1;
}

bool options_say_retry(const std::string& message) {
  const xb::Value lines(xb::make_array({xb::Value(""), xb::Value(message)}));
  const xb::Value buttons(xb::make_array({xb::Value(" Reluare "), xb::Value(" Abandon ")}));
  // The window writes the chosen button into this array, which is read again once it closes.
  const xb::Value state(xb::make_array({xb::Value(1)}));
  const xb::Value w = ui::H_NEWOPTIONS("", {}, {}, {}, {}, {}, xb::Value("ERROR"),
                                       xb::Value(xb::make_array({lines, buttons})), state);
  const xb::Value result = ui::H_POPUPWINDOW(w);
  // The array starts at 1, so the window's own result must be true as well, or an abandoned window
  // would read as Reluare.
  return result.logical_or(false) && state.arr().at1(1).num_or(0) == 1;
}

}  // namespace

char access_regime() { return xb::rt().state<AccessState>().regime; }

// Anything but a capital 'R' sets 'W'.
void set_access_regime(char regime) { xb::rt().state<AccessState>().regime = regime == 'R' ? 'R' : 'W'; }

bool retry(const std::function<bool()>& attempt, const std::string& message, const xb::Value& wait, RetryPace pace) {
  const double full = wait.is_number() ? wait.num() : 10.0;
  const bool may_ask = full > 0;
  ui::BottomRowKeeper bottom_row;
  double count = full;
  // With a wait of 10 and a step of 0.5 the count reaches 0 after 20 waits, so the 21st failed try
  // leads to the question. A wait of 0 goes straight to the return after one try.
  for (;;) {
    if (attempt()) return true;
    if (count > 0) {
      count -= pace.step;
      ui::H_MESHLP(message);
      pause(pace);
      continue;
    }
    if (!may_ask || !WAIT_FOR_LAN(message)) return false;
    count = full;
  }
}

bool WAIT_FOR_LAN(const std::string& message) {
  return framework_started() ? options_say_retry(message) : alert_says_retry(message);
}

xb::table::OpenMode open_mode(std::string_view modes) {
  xb::table::OpenMode mode;
  mode.readonly = has_letter(modes, 'R');
  // "E" wins when both "E" and "S" are given.
  if (has_letter(modes, 'E')) {
    mode.shared = false;
  } else if (has_letter(modes, 'S')) {
    mode.shared = true;
  } else {
    mode.shared = !xb::rt().settings.exclusive;
  }
  return mode;
}

bool H_NETUSE(const std::string& file, std::string modes, const xb::Value& wait, const std::string& user_name,
              const std::string& alias) {
  xb::CallFrame frame("H_NETUSE");
  // Under regime 'R' the modes "S" become "SR" and open read-only, while an explicit "W" keeps the
  // regime out.
  if (!has_letter(modes, 'W') && !has_letter(modes, 'R')) modes += access_regime();
  xb::table::UseSpec spec;
  spec.path = file;
  spec.alias = alias;
  spec.mode = open_mode(modes);
  // This repeats the choice made in open_mode(), so the two must change together or the message
  // names the wrong mode.
  const bool exclusive = has_letter(modes, 'E') || (!has_letter(modes, 'S') && xb::rt().settings.exclusive);
  const std::string message =
      std::string(exclusive ? "Incerc sa deschid EXCLUSIV fisierul " : "Incerc sa deschid PARTAJAT fisierul ") + user_name;
  return retry([&] { return xb::table::work_areas().use(spec); }, message, wait, kOpenPace);
}

void register_netuse_functions(xb::Registry& r) {
  r.add("H_NETUSE", [](xb::Args& a) {
    return xb::Value(H_NETUSE(a.str(0), a.str(1), a[2], a.str(3), a.str(4)));
  });
  r.add("WAIT_FOR_LAN", [](xb::Args& a) { return xb::Value(WAIT_FOR_LAN(a.str(0))); });
}

}  // namespace services
