// Runs arbitrary bytes as a script, and checks them with the structure
// checker. Expressions reach only the pure routines and the script
// language's own (PRG_EXEC, ABANDON, the message window...), within the
// evaluation limits, which also cap the rounds of any loop (each round
// evaluates its condition). Structural faults end the "program" as a batch
// run does, with its console lines. Any outcome but a crash, a hang or
// unbounded memory is fine.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/services/script/checker.h"
#include "framework/services/script/prg_exec.h"
#include "fuzz/pure_runtime.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace {

std::shared_ptr<xb::Registry> script_routines() {
  static std::once_flag once;
  static std::shared_ptr<xb::Registry> routines;
  std::call_once(once, [] {
    routines = std::make_shared<xb::Registry>();
    for (const xb::Function* f : fuzz::pure_routines()->all()) routines->add(f->name, f->fn, xb::Purity::Pure);
    services::script::register_script_functions(*routines);
  });
  return routines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::PureRuntime pure;
  pure.runtime.registry = script_routines();
  xb::use_headless();
  xb::PrivateFrame batch;
  batch.declare("APELBAT", xb::Value(true));

  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    services::script::script_fault(text);
  } catch (const xb::ErrorException&) {
  }
  try {
    std::string status;
    const bool result = services::script::PRG_EXEC(text, status);
    if (result && status != "R") __builtin_trap();
  } catch (const xb::ProgramEnd&) {
  } catch (const xb::ScriptExhausted&) {
  }
  return 0;
}
