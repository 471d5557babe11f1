// Fixtures for the script language's tests: a runtime with every routine,
// a headless screen, the error messages collected (batch mode) instead of
// waiting for a key, and a helper that runs a script given as lines.
#pragma once

#include <string>
#include <vector>

#include "framework/services/script/prg_exec.h"
#include "framework/services/service_fixture.h"
#include "framework/ui/messages.h"
#include "xbase/runtime.h"

namespace services::script::testing {

struct ScriptRuntime : services::testing::ServiceRuntime {
  ScriptRuntime() {
    batch.declare("APELBAT", xb::Value(true));
    ui::H_SETBAT({}, {}, xb::Value(xb::make_block([this](std::span<const xb::Value> a) {
                   messages.push_back(a.empty() ? std::string() : a[0].str_or());
                   return xb::Value();
                 })));
  }
  xb::PrivateFrame batch;
  std::vector<std::string> messages;  // the error messages shown
};

// Lines joined with CR LF.
inline std::string script_text(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

struct Outcome {
  bool result = false;
  std::string status;
};

inline Outcome run_script(const std::vector<std::string>& lines) {
  Outcome o;
  o.status = "x";
  o.result = PRG_EXEC(script_text(lines), o.status);
  return o;
}

}  // namespace services::script::testing
