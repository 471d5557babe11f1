// Fixtures for the service tests: a runtime with every routine registered
// and a headless screen, and a helper that runs code expected to end the
// program and tells how it ended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include "framework/services/end.h"
#include "framework/services/netuse.h"
#include "framework/services/register.h"
#include "framework/ui/register.h"
#include "support/test_runtime.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace services::testing {

inline void register_services_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    xb::Registry& r = *xb::process_registry();
    ui::register_ui_functions(r);
    register_service_functions(r);
  });
}

struct ServiceRuntime : xb::testing::TestRuntime {
  ServiceRuntime() {
    register_services_once();
    terminal = &xb::use_headless();
  }
  xb::HeadlessTerminal* terminal;
};

struct Ending {
  bool ended = false;
  int code = -1;
  std::string console;  // what the end wrote to the console
};

// Runs code that should end the program. It runs as a batch call (APELBAT),
// so the end writes its console lines without showing the message and
// waiting for a key.
inline Ending run_to_end(xb::testing::TestRuntime& t, const std::function<void()>& body) {
  Ending e;
  const std::size_t before = t.console.str().size();
  try {
    xb::PrivateFrame batch;
    batch.declare("APELBAT", xb::Value(true));
    body();
  } catch (const xb::ProgramEnd& end) {
    e.ended = true;
    e.code = end.code;
  }
  e.console = t.console.str().substr(before);
  return e;
}

}  // namespace services::testing
