// A demo directory opened for printing statements as the program does at
// start: every routine of the program registered, its catalog loaded, the
// print hooks installed, the company and the program owner read, the
// statement tables open shared, on a headless screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include "framework/services/app_records.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/table_access.h"
#include "framework/ui/ui_support.h"
#include "print/job.h"
#include "statements/shell/program.h"
#include "xbase/runtime.h"

namespace statements::print::testing {

inline void register_program_once() {
  static std::once_flag once;
  std::call_once(once, [] { shell::register_program_functions(*xb::process_registry()); });
}

struct DemoSession {
  // `data`: the demo directory, ending in "/"; `make` runs first, in the
  // session's runtime (making the directory, when the test makes it).
  explicit DemoSession(const std::string& data, const std::function<void()>& make = {}) {
    register_program_once();
    if (make) make();
    ::unsetenv("STATION");
    xb::rt().settings.deleted = true;
    services::load_catalog(data, "B");
    ::print::install_print_hooks();
    shell::declare_identity(frame, shell::varmolt_identity());
    EXPECT_TRUE(services::X_CITESTE());  // the company and the program owner, as at start
    EXPECT_TRUE(tables.open(xb::Value(xb::make_array({xb::Value("grsd"), xb::Value("grsi"), xb::Value("sitb"),
                                                      xb::Value("drdb"), xb::Value("rndb"), xb::Value("corb")})),
                            "SW"));
  }

  ui::testing::Console console;
  xb::PrivateFrame frame;
  services::TableUse tables;
};

}  // namespace statements::print::testing
