// A runtime for tests: the process registry filled once (the runtime's
// routines and the HTTP client), a fake clock, and console output captured
// in a string.
#pragma once

#include <memory>
#include <mutex>
#include <sstream>

#include "xbase/clock.h"
#include "xbase/functions.h"
#include "xbase/net/functions.h"
#include "xbase/runtime.h"

namespace xb::testing {

inline void register_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_runtime_functions(*process_registry());
    net::register_net_functions(*process_registry());
  });
}

struct TestRuntime {
  TestRuntime() : scope((register_once(), runtime)) {
    auto c = std::make_unique<FakeClock>();
    clock = c.get();
    runtime.set_clock(std::move(c));
    runtime.set_out(&console);
  }

  std::ostringstream console;  // first in, last out: the runtime may write while it ends
  Runtime runtime;
  RuntimeScope scope;
  FakeClock* clock;
};

}  // namespace xb::testing
