// Evaluations per second of typical stored expressions: field arithmetic
// with variables, a routine call, a string comparison, a block with
// parameters, a cached macro, and compiling itself. Then the time a stored
// expression takes to build a 1 MB text a byte at a time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "xbase/compile.h"
#include "xbase/fields.h"
#include "xbase/functions.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

namespace {

// One work area of a few fields, looked up by name as a table layer would.
class BenchFields final : public xb::FieldResolver {
 public:
  BenchFields() {
    fields_["SUMA"] = xb::Value::number(1234.56, 2, 14);
    fields_["CONT"] = xb::Value("4111      ");
    fields_["RULAJ"] = xb::Value::number(10.5, 2, 14);
  }
  bool get(std::string_view alias, std::string_view name, xb::Value& out) override {
    if (!alias.empty() && !xb::iequals(alias, "SITB")) return false;
    auto it = fields_.find(xb::upper_name(name));
    if (it == fields_.end()) return false;
    out = it->second;
    return true;
  }
  bool put(std::string_view, std::string_view, const xb::Value&) override { return false; }
  char type_of(std::string_view, std::string_view name) override {
    return fields_.count(xb::upper_name(name)) ? 'N' : 0;
  }
  int select(std::string_view) override { return 1; }
  void restore(int) override {}

 private:
  std::map<std::string, xb::Value> fields_;
};

void measure(const char* label, const std::function<void()>& step) {
  using clock = std::chrono::steady_clock;
  long n = 0;
  const auto start = clock::now();
  auto now = start;
  do {
    for (int i = 0; i < 1000; ++i) step();
    n += 1000;
    now = clock::now();
  } while (now - start < std::chrono::milliseconds(500));
  const double seconds = std::chrono::duration<double>(now - start).count();
  std::printf("%-48s %12.0f per second\n", label, n / seconds);
}

void measure_text(const char* text) {
  xb::BlockPtr b = xb::compile(text);
  measure(text, [&] { b->call({}); });
}

// Builds a text of `bytes` bytes one byte at a time in the variable S.
void measure_append(xb::Runtime& runtime, const char* step, long bytes) {
  using clock = std::chrono::steady_clock;
  runtime.vars.assign("S", xb::Value(""));
  const std::string text = "AEVAL(ARRAY(" + std::to_string(bytes) + "), {|| " + step + "})";
  const xb::BlockPtr b = xb::compile(text);
  const auto start = clock::now();
  b->call({});
  const double seconds = std::chrono::duration<double>(clock::now() - start).count();
  const bool built = runtime.vars.get("S").str().size() == static_cast<std::size_t>(bytes);
  std::printf("%-48s %12.3f s%s\n", (std::to_string(bytes >> 10) + " KB by " + step).c_str(), seconds,
              built ? "" : "  (WRONG LENGTH)");
}

}  // namespace

int main(int argc, char** argv) {
  // expr_bench KB: only the string building, with a text of KB kilobytes.
  const long append_kb = argc > 1 ? std::atol(argv[1]) : 1024;
  xb::register_runtime_functions(*xb::process_registry());
  xb::process_registry()->add("TWICE", [](xb::Args& a) { return xb::Value(a.num(0) * 2); }, xb::Purity::Pure);
  std::ostringstream sink;
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  runtime.set_out(&sink);
  BenchFields fields;
  runtime.fields = &fields;
  runtime.vars.declare_public("CURS", xb::Value::number(4.9752, 4));
  runtime.vars.declare_public("TOTAL", xb::Value(100));
  runtime.vars.declare_public("NAME", xb::Value("Ionescu"));
  runtime.vars.declare_public("CEXPR", xb::Value("SUMA * CURS"));

  if (argc > 1) {
    measure_append(runtime, "S += \"q\"", append_kb << 10);
    measure_append(runtime, "S := S + \"q\"", append_kb << 10);
    runtime.fields = nullptr;
    return 0;
  }
  measure_text("SUMA * CURS + TOTAL - RULAJ");
  measure_text("SITB->SUMA + SITB->RULAJ");
  measure_text("TWICE(TOTAL) + 1");
  measure_text("CONT = \"411\" .AND. NAME <> \"Pop\"");
  measure_text("IIF(SUMA > 1000, \"mare\", \"mic\")");
  measure_text("&CEXPR");
  measure_text("TYPE(\"SUMA * 2\")");

  const xb::Value block = xb::compile("{|a, b| a * b + CURS}")->call({});
  const xb::Value args[] = {xb::Value(3), xb::Value(4)};
  measure("{|a, b| a * b + CURS} called with 2 arguments", [&] { xb::eval(block, args); });

  measure("compile \"SUMA * CURS + TOTAL - RULAJ\"", [] { xb::compile("SUMA * CURS + TOTAL - RULAJ"); });
  measure_append(runtime, "S += \"q\"", append_kb << 10);
  measure_append(runtime, "S := S + \"q\"", append_kb << 10);
  runtime.fields = nullptr;
  return 0;
}
