/*
 * Finds the running runtime's expression state, caches compiled macro texts and charges
 * evaluations against the limits. An EvalGuard raises the depth in its constructor and lowers it
 * in its destructor, so the depth follows the C++ scopes, while the steps only add up.
 */
#include "xbase/expr/state.h"

#include <pthread.h>

#include "xbase/error.h"
#include "xbase/runtime.h"

namespace xb::expr {

UnitPtr MacroCache::get(std::string_view text, bool early_macros) {
  // The same text can compile differently in the two modes, so each has its own map and its own
  // size limit.
  Map& units = units_[early_macros ? 1 : 0];
  auto it = units.find(text);
  if (it != units.end()) return it->second;
  ParseOptions options;
  options.early_macros = early_macros;
  // Compiling comes first: if it throws, the cache is unchanged.
  UnitPtr unit = compile_unit(text, options);
  if (units.size() >= kMacroCacheSize) units.clear();
  units.emplace(std::string(text), unit);
  return unit;
}

void MacroCache::clear() {
  units_[0].clear();
  units_[1].clear();
}

ExprState& expr_state() { return rt().state<ExprState>(); }

ExprState& StateRef::get() {
  Runtime& r = rt();
  // A runtime made where an ended one was has a new state: the old token
  // has expired.
  if (&r != runtime_ || token_.expired()) {
    state_ = &r.state<ExprState>();
    runtime_ = &r;
    token_ = state_->token;
  }
  return *state_;
}

namespace {

// The lowest usable address of the calling thread's stack, or 0 when the
// system does not say.
std::uintptr_t thread_stack_low() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* addr = nullptr;
  std::size_t size = 0;
  const int rc = pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  return rc == 0 ? reinterpret_cast<std::uintptr_t>(addr) : 0;
}

[[noreturn]] void too_complex(ExprState& state, const char* what) {
  // Called from the EvalGuard constructor, whose throw keeps the destructor from running, so the
  // level is taken back here.
  --state.depth;
  Error e = Error::generic(ErrorCode::Complexity, "BASE", 1210, "Expression too complex");
  e.operation = what;
  throw_error(std::move(e));
}

}  // namespace

EvalGuard::EvalGuard(bool changes) : EvalGuard(expr_state(), changes) {}

EvalGuard::EvalGuard(ExprState& state, bool changes) : state_(state) {
  ++state_.depth;
  if (changes && state_.type_mode) {
    --state_.depth;
    throw ChangeInType{};
  }
  // With max_depth 100 the 100th nested guard passes and the 101st throws.
  if (state_.depth > state_.limits.max_depth) too_complex(state_, "recursion too deep");
  ++state_.steps;
  // A max_steps of 0 means no limit.
  if (state_.limits.max_steps != 0 && state_.steps > state_.limits.max_steps) too_complex(state_, "too many steps");
  const auto self = static_cast<std::uintptr_t>(pthread_self());
  // The stack bounds are asked for again only when another thread evaluates.
  if (state_.stack_thread != self) {
    state_.stack_thread = self;
    state_.stack_low = thread_stack_low();
  }
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // The stack grows downwards, so the room left is here minus stack_low; an unknown bound of 0
  // skips the check.
  if (state_.stack_low != 0 && here < state_.stack_low + state_.limits.stack_reserve) {
    too_complex(state_, "stack exhausted");
  }
}

void EvalGuard::refuse_changes() const {
  if (state_.type_mode) throw ChangeInType{};
}

}  // namespace xb::expr
