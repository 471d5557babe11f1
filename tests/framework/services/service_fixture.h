// Fixtures for the service tests: a runtime with every routine registered
// and a headless screen, and a helper that runs code expected to end the
// program and tells how it ended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include "framework/services/register.h"
#include "support/test_runtime.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace services::testing {

// H_END's work as far as the console shows it, for as long as the window
// framework's H_END is not linked into the tests: the message line and the
// exit code.
inline xb::Value end_stand_in(xb::Args& a) {
  const int code = static_cast<int>(a.integer(0, 0));
  const std::string message = a.str(1);
  if (!message.empty()) xb::rt().out() << "\n" << (code == 0 ? message : "EROARE: " + message) << "\n";
  throw xb::ProgramEnd{code};
}

inline void register_services_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    xb::Registry& r = *xb::process_registry();
    register_service_functions(r);
    if (!r.find("H_END")) r.add("H_END", end_stand_in);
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

// Runs code that should end the program.
inline Ending run_to_end(xb::testing::TestRuntime& t, const std::function<void()>& body) {
  Ending e;
  const std::size_t before = t.console.str().size();
  try {
    body();
  } catch (const xb::ProgramEnd& end) {
    e.ended = true;
    e.code = end.code;
  }
  e.console = t.console.str().substr(before);
  return e;
}

}  // namespace services::testing
