// Calls of registered routines by name. The look-up is made when the call
// runs, so text compiled before its routine was registered still works, and
// kept until the registry changes (its generation) or another registry runs.
#include <memory>

#include "xbase/error.h"
#include "xbase/expr/eval.h"
#include "xbase/expr/macro.h"
#include "xbase/expr/nodes.h"
#include "xbase/runtime.h"

namespace xb::expr {

namespace {

[[noreturn]] void no_function(std::string_view name) {
  Error e = Error::generic(ErrorCode::NoFunc, "BASE", 1001, "Undefined function");
  e.operation = std::string(name);
  raise_fatal(std::move(e));
}

Value invoke(const Function& fn, const std::vector<CodePtr>& arg_codes, const FramePtr& f) {
  ArgValues values(arg_codes.size());
  eval_args(arg_codes, f, values);
  Args args(values.span());
  return fn.fn(args);
}

class Call final : public Code {
 public:
  Call(std::string name, std::vector<CodePtr> args) : name_(std::move(name)), args_(std::move(args)) {}

  Value eval(const FramePtr& f) const override { return invoke(function(), args_, f); }

 private:
  const Function& function() const {
    const std::shared_ptr<Registry>& registry = rt().registry;
    if (registry != registry_ || registry->generation() != generation_) {
      // The cache holds the registry, so a new registry can never be mistaken
      // for the old one at the same address.
      registry_ = registry;
      generation_ = registry->generation();
      function_ = registry->find(name_);
    }
    if (!function_) no_function(name_);
    return *function_;
  }

  std::string name_;
  std::vector<CodePtr> args_;
  mutable std::shared_ptr<Registry> registry_;
  mutable std::uint64_t generation_ = 0;
  mutable const Function* function_ = nullptr;
};

// &name.(args): the routine's name is a macro's text.
class MacroCall final : public Code {
 public:
  MacroCall(MacroText name, std::vector<CodePtr> args) : name_(std::move(name)), args_(std::move(args)) {}

  Value eval(const FramePtr& f) const override {
    const std::string name = macro_text(name_, f);
    const Function* fn = rt().registry->find(name);
    if (!fn) no_function(name);
    return invoke(*fn, args_, f);
  }

 private:
  MacroText name_;
  std::vector<CodePtr> args_;
};

}  // namespace

CodePtr make_call(std::string name, std::vector<CodePtr> args) {
  return std::make_unique<Call>(std::move(name), std::move(args));
}
CodePtr make_macro_call(MacroText name, std::vector<CodePtr> args) {
  return std::make_unique<MacroCall>(std::move(name), std::move(args));
}

}  // namespace xb::expr
