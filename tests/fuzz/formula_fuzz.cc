// Arbitrary bytes through the formula scanner, parser, checks and translator.
// The first byte picks the dialect and how many routine calls run before one
// throws (0: none throws); the rest is the formula text. Besides crashes,
// hangs and runaway memory, it traps when the checking and translating
// compilations disagree or a result is out of range.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "formula/language.h"
#include "formula/syntax_check.h"
#include "formula/translator.h"

namespace {

struct Stop : std::exception {};

// Counts the calls and throws at the chosen one, as an evaluator's errors do.
class Counting : public formula::Semantics {
 public:
  explicit Counting(unsigned throw_at) : throw_at_(throw_at) {}
  unsigned calls = 0;

  std::string current_statement() override { return statement_; }
  void P_CNT(std::string_view) override { tick(); }
  void P_CTOP(std::string_view) override { tick(); }
  void P_SCT(std::string_view code) override { text(code); }
  void P_RUL(std::string_view, std::string_view d, std::string_view c) override { text(d), text(c); }
  void P_SCTR() override { tick(); }
  void P_DACA(std::string_view, double) override { tick(); }
  void P_NR(std::string_view n) override { text(n); }
  void P_ST(std::string_view code) override {
    text(code);
    statement_ = std::string(code);
  }
  void P_RC(std::string_view code) override { text(code); }
  void P_TP_EE() override { tick(); }
  void P_TP_LR(std::string_view, std::string_view code) override { text(code); }
  void P_TP_SI(std::string_view code) override { text(code); }
  void P_VSI(std::string_view code) override { text(code); }
  void P_VSI_EE() override { tick(); }
  void P_COLE_EE() override { tick(); }
  void P_COLE(std::string_view) override { tick(); }
  void P_EP() override { tick(); }
  void P_RCV0() override { tick(); }
  void P_CEPP() override { tick(); }
  void P_STOP(std::string_view, int) override { tick(); }
  void P_SST() override { tick(); }

 private:
  void tick() {
    if (++calls == throw_at_) throw Stop();
  }
  // A code or number is a non-empty token without blanks.
  void text(std::string_view t) {
    if (t.empty() || t.find(' ') != std::string_view::npos) __builtin_trap();
    tick();
  }
  unsigned throw_at_;
  std::string statement_ = "S";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto dialect = static_cast<formula::Dialect>(data[0] % 4);
  const unsigned throw_at = data[0] / 4 % 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  char derived = 0;
  const formula::ll1::CompileResult cell = formula::VERSYNTSIT(text, derived);
  if (derived != '0' && derived != '1') __builtin_trap();
  formula::VERSYNTCOR(text, derived);
  if (cell.lexical_error() && cell.error_position > text.size()) __builtin_trap();

  formula::ll1::Workspace workspace;
  const formula::ll1::CompileResult checked = formula::ll1::COMPILE(
      text, formula::formula_language(), formula::vocabulary(dialect), {}, &workspace);
  if (checked.syntax_error() &&
      (checked.matched_tokens < 0 || static_cast<std::size_t>(checked.matched_tokens) >= workspace.tokens.size() + 1)) {
    __builtin_trap();
  }
  if (dialect == formula::Dialect::cell_check && !(checked == cell)) __builtin_trap();

  Counting counting(throw_at);
  try {
    const formula::ll1::CompileResult translated = formula::compile_formula(text, dialect, counting, &workspace);
    if (!(translated == checked)) __builtin_trap();
    if (translated.accepted() && counting.calls == 0) __builtin_trap();
  } catch (const Stop&) {
    if (!checked.accepted()) __builtin_trap();  // nothing may run for a formula that does not parse
  }
  return 0;
}
