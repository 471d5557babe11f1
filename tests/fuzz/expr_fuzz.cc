// Compiles and evaluates arbitrary bytes as an expression, then asks TYPE()
// of them, in a runtime whose registry holds only the pure routines of the
// process registry (nothing that touches files, the screen or the program's
// state), with two work areas of fields and a few variables to reach. Any
// outcome but a crash, a hang or unbounded memory is fine.
#include <cstdint>
#include <string>

#include "fuzz/pure_runtime.h"
#include "xbase/compile.h"
#include "xbase/expr/expr_support.h"
#include "xbase/expr/state.h"
#include "xbase/runtime.h"

namespace {

void evaluate(const std::string& text) {
  try {
    xb::BlockPtr block = xb::compile(text);
    xb::Value v = block->call({});
    // A block made by the text is called too, with itself as argument.
    if (v.is_block()) xb::eval(v, {v, xb::Value(1)});
  } catch (const xb::CompileError&) {
  } catch (const xb::ErrorException&) {
  } catch (const xb::Break&) {
  }
  xb::type_of_text(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::PureRuntime pure;
  xb::Runtime& runtime = pure.runtime;

  xb::testing::FakeFields fields;
  fields.add_area("SITB");
  fields.add_area("CONT");
  fields.add_field("SITB", "SUMA", 'N', xb::Value::number(12.5, 2, 12));
  fields.add_field("SITB", "NOTE", 'M', xb::Value("memo"));
  fields.add_field("CONT", "CONT", 'C', xb::Value("4111"));
  fields.set_current(1);
  runtime.vars.declare_public("X", xb::Value(1));
  runtime.vars.declare_public("S", xb::Value("X + 1"));
  runtime.vars.declare_public("A", xb::Value(xb::make_array({xb::Value(1), xb::Value("a")})));

  const std::string text(reinterpret_cast<const char*>(data), size);
  evaluate(text);
  // Again with an error block that substitutes NIL, so evaluation goes on
  // past each error.
  runtime.error_block = xb::Value(xb::make_block([](std::span<const xb::Value>) { return xb::Value(); }));
  evaluate(text);
  return 0;
}
