// Opening a table with bounded retries (H_NETUSE), the retry discipline that
// every contended operation shares, and the Reluare/Abandon question
// (WAIT_FOR_LAN).
//
// The "wait" argument of the retrying routines (NIL means 10):
//   - a positive wait (or NIL) tries, and while the count lasts waits a step
//     with a message on the help row and tries again; with the count used up
//     it asks Reluare (a new full count) or Abandon (false);
//   - 0 or a negative wait tries once and answers false at once, without
//     asking.
// Opens count down by 1 and wait 1 s between tries (11 tries for 10);
// locks, appends and erasures count down by 0.5 and wait 0.5 s (21 tries).
// A key ends a wait early. Every wait goes through the runtime's clock. The
// bottom row is put back on every way out.
//
// The global regime ('W', or 'R' for a run in consultation only) lives
// here because H_NETUSE is its first reader; H_SETACCESMODE of the catalog
// reads and sets it through access_regime() / set_access_regime().
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace services {

char access_regime();
void set_access_regime(char regime);

// How a retrying routine paces itself.
struct RetryPace {
  double step = 1.0;                // what a failed try takes off the count, and the wait
  bool through_key_reader = false;  // wait with H_INKEY (function and global keys run)
};
inline constexpr RetryPace kOpenPace{1.0, false};
inline constexpr RetryPace kLockPace{0.5, false};

// Runs `attempt` until it succeeds, under the rules above. `message` is shown
// on the help row while waiting and in the question. Returns whether the
// attempt finally succeeded.
bool retry(const std::function<bool()>& attempt, const std::string& message, const xb::Value& wait,
           RetryPace pace = kOpenPace);

// WAIT_FOR_LAN: asks whether to try again. Once the framework has started:
// an options window in the error palette with the lines "" and the message
// and the buttons " Reluare " / " Abandon "; before: the runtime's alert box.
// true = Reluare.
bool WAIT_FOR_LAN(const std::string& message);

// The open flags a mode text stands for: "E" exclusive, "S" shared, "R"
// read-only; without E or S the runtime's exclusive setting decides.
xb::table::OpenMode open_mode(std::string_view modes);

// H_NETUSE: opens `file` (without extension) in the current work area under
// `alias` (empty: the file's name). Modes without "W" or "R" take the global
// regime letter. The help row names `user_name` while it retries.
bool H_NETUSE(const std::string& file, std::string modes, const xb::Value& wait, const std::string& user_name,
              const std::string& alias = {});

// H_NETUSE and WAIT_FOR_LAN for stored expressions.
void register_netuse_functions(xb::Registry& r);

}  // namespace services
