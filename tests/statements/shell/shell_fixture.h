// Fixtures for the shell's tests: every routine of the program registered
// once, a headless console with a virtual clock, and the framework started
// on a data directory as MAIN has it after its records are read.
#pragma once

#include <stdlib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "framework/services/app_records.h"
#include "framework/services/begin.h"
#include "framework/services/startup_fixture.h"
#include "statements/shell/main_menu.h"
#include "statements/shell/program.h"
#include "support/test_runtime.h"
#include "xbase/runtime.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/key_script.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace shell::testing {

inline void register_program_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_program_functions(*xb::process_registry()); });
}

struct Console {
  explicit Console(int rows = 25, int cols = 80)
      : terminal((register_program_once(), xb::use_headless(rows, cols))) {
    auto c = std::make_unique<xb::VirtualClock>();
    clock = c.get();
    t.runtime.set_clock(std::move(c));
  }
  void keys(const char* script) { terminal.script() = xb::parse_key_script(script); }
  // The screen as it stands when `body` waits for a key the script does not
  // hold.
  std::string screen_when_waiting(const std::function<void()>& body) {
    try {
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return "(nothing waited for a key)";
  }
  int tones(double frequency) const {
    int n = 0;
    for (const auto& tone : terminal.tones()) n += tone.frequency == frequency ? 1 : 0;
    return n;
  }
  xb::testing::TestRuntime t;
  xb::HeadlessTerminal& terminal;
  xb::VirtualClock* clock = nullptr;
};

// The framework started and the records read on a data directory.
struct Started : Console {
  explicit Started(const services::testing::DataDir& d = {}) {
    ::unsetenv("H_FIL0");
    declare_program_state(program);
    services::testing::make_data_dir(dir.path, d);
    services::H_BEGIN(dir.path);
    services::X_CITESTE();
  }
  xb::testing::TempDir dir;
  xb::PrivateFrame program;
};

}  // namespace shell::testing
