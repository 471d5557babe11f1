// Reads arbitrary bytes as parameter text: the first line names the section
// (none when empty), the rest is the text. Values are evaluated in a
// runtime whose registry holds only the pure routines, within evaluation
// limits. Any outcome but a crash, a hang or unbounded memory is fine.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/pure_runtime.h"
#include "framework/services/params.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::PureRuntime pure;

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
