// Reads arbitrary bytes as parameter text: the first line names the section
// (none when empty), the rest is the text. Values are evaluated in a
// runtime whose registry holds only the pure routines, within evaluation
// limits. Any outcome but a crash, a hang or unbounded memory is fine.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "framework/services/params.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/expr/state.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"

namespace {

std::shared_ptr<xb::Registry> pure_routines() {
  static std::once_flag once;
  static std::shared_ptr<xb::Registry> pure;
  std::call_once(once, [] {
    xb::register_runtime_functions(*xb::process_registry());
    pure = std::make_shared<xb::Registry>();
    for (const xb::Function* f : xb::process_registry()->all()) {
      if (f->pure) pure->add(f->name, f->fn, xb::Purity::Pure);
    }
  });
  return pure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ostringstream sink;
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  runtime.registry = pure_routines();
  runtime.set_out(&sink);
  xb::expr::EvalLimits& limits = runtime.state<xb::expr::ExprState>().limits;
  limits.max_depth = 200;
  limits.max_steps = 5000;
  limits.max_string = 64 * 1024;

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  std::optional<std::string> section;
  if (nl != std::string::npos && nl > 0) section = input.substr(0, nl);
  const std::string text = nl == std::string::npos ? input : input.substr(nl + 1);
  xb::ArrayPtr pairs = xb::make_array({xb::Value(xb::make_array({xb::Value("Q"), xb::Value(1)}))});
  try {
    services::XPARAM_SSCT(section, *pairs, text);
  } catch (const xb::ErrorException&) {
  } catch (const xb::Break&) {
  }
  return 0;
}
