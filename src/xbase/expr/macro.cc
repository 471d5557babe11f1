/*
 * Runs text as code: the text is put together, compiled through the cache in the expression state,
 * and its root node is evaluated or assigned to. Macro joins literal parts with the text of
 * variables, MacroExpr computes the text from an expression, and both then go through eval_macro
 * or assign_macro. Text that does not compile turns from a CompileError into a run-time syntax
 * error.
 */
#include "xbase/expr/macro.h"

#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/expr/eval.h"
#include "xbase/expr/state.h"
#include "xbase/runtime.h"

namespace xb::expr {

namespace {

[[noreturn]] void syntax_error(std::string_view text, std::string_view what) {
  Error e = Error::generic(ErrorCode::Syntax, "BASE", 1449, "Syntax error");
  e.operation = "&";
  e.args = make_array({Value(text), Value(what)});
  raise_fatal(std::move(e));
}

// The text a macro's operand gives: a string, or the substitute of the
// argument error of "&" when it is anything else.
std::string text_of(const Value& vv) {
  const Value& v = vv.deref();
  if (v.is_string()) return v.str();
  // The error handler may supply a substitute. A substitute that is not a string either ends in a
  // second error, which is thrown, so the function returns only with a string.
  const Value s = argument_error(1065, "&", {v});
  if (!s.deref().is_string()) {
    Error e = Error::generic(ErrorCode::Arg, "BASE", 1065, "Argument error");
    e.operation = "&";
    throw_error(std::move(e));
  }
  return s.deref().str();
}

// The text gets a frame of its own, not the caller's, and none at all when the unit does not need
// one.
FramePtr top_frame(const Unit& unit) { return unit.needs_frame ? std::make_shared<Frame>() : nullptr; }

}  // namespace

std::string macro_text(const MacroText& text, const FramePtr& f) {
  std::string out;
  for (const MacroPart& part : text) {
    if (!part.variable) {
      out += part.literal;
    } else if (part.depth >= 0) {
      out += text_of(frame_at(f, part.depth)->items[static_cast<std::size_t>(part.index)]);
    } else {
      out += text_of(read_name(part.name));
    }
  }
  return out;
}

UnitPtr macro_unit(std::string_view text, bool early_macros) {
  try {
    return expr_state().macros.get(text, early_macros);
  } catch (const CompileError& e) {
    syntax_error(text, e.message);
  }
}

// The guard comes first: compiling needs stack too.
Value eval_macro(std::string_view text) {
  EvalGuard guard;
  const UnitPtr unit = macro_unit(text);
  // The effects are known from compiling, so this happens before any of the text has run.
  if (unit->effects.changes) guard.refuse_changes();
  return unit->root->eval(top_frame(*unit));
}

Value assign_macro(std::string_view text, const AssignSpec& spec) {
  EvalGuard guard;
  const UnitPtr unit = macro_unit(text);
  // Text such as "a+1" compiles but cannot be a target. It is refused before assign is called.
  if (!unit->assignable) syntax_error(text, "invalid assignment target");
  return unit->root->assign(top_frame(*unit), spec);
}

namespace {

// &name, &name.suffix, prefix&name. ...: the text is found when evaluated.
class Macro final : public Code {
 public:
  explicit Macro(MacroText text) : text_(std::move(text)) {}
  Value eval(const FramePtr& f) const override { return eval_macro(macro_text(text_, f)); }
  Value assign(const FramePtr& f, const AssignSpec& spec) const override {
    return assign_macro(macro_text(text_, f), spec);
  }

 private:
  MacroText text_;
};

// &(expression)
class MacroExpr final : public Code {
 public:
  explicit MacroExpr(CodePtr text) : text_(std::move(text)) {}
  // The operand runs in the caller's frame f; only the text it yields runs in a fresh one.
  Value eval(const FramePtr& f) const override { return eval_macro(text_of(text_->eval(f))); }
  Value assign(const FramePtr& f, const AssignSpec& spec) const override {
    return assign_macro(text_of(text_->eval(f)), spec);
  }

 private:
  CodePtr text_;
};

}  // namespace

CodePtr make_macro(MacroText text) { return std::make_unique<Macro>(std::move(text)); }
CodePtr make_macro_expr(CodePtr text) { return std::make_unique<MacroExpr>(std::move(text)); }

}  // namespace xb::expr

namespace xb {

Value eval_text(std::string_view text) { return expr::eval_macro(text); }

}  // namespace xb
