// TYPE(text): the type of an expression's value, found without changing
// anything. The text is compiled (through the macro cache); a text that
// assigns, or calls a routine that is not pure, answers "UI" unevaluated.
// Otherwise it is evaluated with no error block, with a registry of the pure
// routines only, and with every change refused (macros and blocks met on the
// way are checked as they run).
#include <memory>

#include "xbase/compile.h"
#include "xbase/expr/state.h"
#include "xbase/runtime.h"

namespace xb::expr {

namespace {

// The pure routines of a registry, rebuilt when it changes.
struct PureRegistry {
  std::shared_ptr<Registry> source;
  std::uint64_t generation = 0;
  std::shared_ptr<Registry> pure;
};

std::shared_ptr<Registry> pure_registry(const std::shared_ptr<Registry>& source) {
  PureRegistry& cache = rt().state<PureRegistry>();
  if (cache.source != source || cache.generation != source->generation() || !cache.pure) {
    auto pure = std::make_shared<Registry>();
    for (const Function* f : source->all()) {
      if (f->pure) pure->add(f->name, f->fn, Purity::Pure);
    }
    cache.source = source;
    cache.generation = source->generation();
    cache.pure = std::move(pure);
  }
  return cache.pure;
}

// While TYPE() evaluates: no error block, only pure routines, no changes.
// Nested TYPE() calls keep the outermost one's arrangement.
class TypeMode {
 public:
  explicit TypeMode(Runtime& r) : r_(r), state_(r.state<ExprState>()), outermost_(!state_.type_mode) {
    if (!outermost_) return;
    saved_block_ = std::move(r_.error_block);
    r_.error_block = Value();
    saved_registry_ = r_.registry;
    r_.registry = pure_registry(saved_registry_);
    state_.type_mode = true;
  }
  ~TypeMode() {
    if (!outermost_) return;
    state_.type_mode = false;
    r_.registry = std::move(saved_registry_);
    r_.error_block = std::move(saved_block_);
  }
  TypeMode(const TypeMode&) = delete;
  TypeMode& operator=(const TypeMode&) = delete;

 private:
  Runtime& r_;
  ExprState& state_;
  bool outermost_;
  Value saved_block_;
  std::shared_ptr<Registry> saved_registry_;
};

}  // namespace

}  // namespace xb::expr

namespace xb {

std::string type_of_text(std::string_view text) {
  using namespace expr;
  Runtime& r = rt();
  ExprState& state = r.state<ExprState>();
  UnitPtr unit;
  try {
    unit = state.macros.get(text, true);
  } catch (const CompileError&) {
    return "UE";
  }
  if (unit->effects.changes) return "UI";
  for (const std::string& name : unit->effects.calls) {
    const Function* f = r.registry->find(name);
    if (!f || !f->pure) return "UI";
  }
  if (unit->bare_name && r.fields && r.fields->type_of(unit->alias, unit->name) == 'M') return "M";

  TypeMode mode(r);
  try {
    EvalGuard guard(state);
    FramePtr f = unit->needs_frame ? std::make_shared<Frame>() : nullptr;
    const Value v = unit->root->eval(f);
    return std::string(1, v.type_letter());
  } catch (const ErrorException& e) {
    switch (e.error.gen_code) {
      case ErrorCode::NoVar:
      case ErrorCode::NoAlias: return "U";
      case ErrorCode::NoFunc: return "UI";
      default: return "UE";
    }
  } catch (const Break&) {
    return "UE";
  } catch (const ChangeInType&) {
    return "UI";
  }
}

}  // namespace xb
