// The expression evaluator's state in the runtime (rt().state<ExprState>()):
// its limits, the nesting of evaluations, the cache of compiled macro texts
// and whether TYPE() is evaluating.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xbase/expr/code.h"
#include "xbase/expr/limits.h"

namespace xb::expr {

// Compiled texts of macros, by text. Bounded: it starts afresh when full.
// Units in use stay alive through their own references.
class MacroCache {
 public:
  // The unit of a text, compiled on first use. Throws CompileError.
  UnitPtr get(std::string_view text, bool early_macros);
  void clear();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using Map = std::unordered_map<std::string, UnitPtr, Hash, std::equal_to<>>;
  Map units_[2];  // [early_macros]
};

struct ExprState {
  // Lives as long as the state, so a cached pointer can tell whether the
  // state it points at still exists.
  std::shared_ptr<const int> token = std::make_shared<const int>(0);
  EvalLimits limits;
  int depth = 0;
  std::uint64_t steps = 0;
  bool type_mode = false;  // within TYPE(): nothing may change
  MacroCache macros;
  // The lowest address of this thread's stack, and the thread.
  std::uintptr_t stack_low = 0;
  std::uintptr_t stack_thread = 0;
};

ExprState& expr_state();

// The running runtime's ExprState, found once and kept while the same
// runtime runs: blocks evaluated per record need no look-up per call.
class StateRef {
 public:
  ExprState& get();

 private:
  const void* runtime_ = nullptr;
  ExprState* state_ = nullptr;
  std::weak_ptr<const int> token_;
};

// Thrown inside TYPE() when evaluation would change something. Only
// type_of_text catches it.
struct ChangeInType {};

// One level of evaluation (a block call, a macro): counts the nesting and
// the steps, checks the free stack, and refuses code that changes things
// while TYPE() evaluates. Past a limit it throws the "too complex" error
// without consulting the error block, which would only nest deeper.
class EvalGuard {
 public:
  explicit EvalGuard(bool changes = false);
  explicit EvalGuard(ExprState& state, bool changes = false);
  ~EvalGuard() { --state_.depth; }
  // For code found to change things after the guard was made: refused
  // while TYPE() evaluates.
  void refuse_changes() const;
  EvalGuard(const EvalGuard&) = delete;
  EvalGuard& operator=(const EvalGuard&) = delete;

 private:
  ExprState& state_;
};

}  // namespace xb::expr
