#include "xbase/expr/block.h"

#include <algorithm>

#include "xbase/expr/macro.h"
#include "xbase/expr/nodes.h"
#include "xbase/expr/state.h"

namespace xb::expr {

namespace {

class CompiledBlock final : public Block {
 public:
  explicit CompiledBlock(UnitPtr unit) : unit_(std::move(unit)) {}

  Value call(std::span<const Value> args) override {
    EvalGuard guard(state_.get(), unit_->effects.changes);
    FramePtr f;
    if (unit_->needs_frame) {
      f = std::make_shared<Frame>();
      f->argc = args.size();
    }
    return unit_->root->eval(f);
  }
  std::string text() const override { return unit_->text; }

 private:
  UnitPtr unit_;
  StateRef state_;
};

// The block a block literal makes: its body, and the frame it was made in.
class LiteralBlock final : public Block {
 public:
  LiteralBlock(std::shared_ptr<const BlockBody> body, FramePtr outer)
      : body_(std::move(body)), outer_(std::move(outer)) {}

  Value call(std::span<const Value> args) override {
    EvalGuard guard(state_.get(), body_->changes);
    if (!body_->has_frame) return body_->code->eval(outer_);
    auto f = std::make_shared<Frame>();
    f->outer = outer_;
    f->argc = args.size();
    f->items.resize(body_->params);
    const std::size_t n = std::min(args.size(), body_->params);
    for (std::size_t i = 0; i < n; ++i) f->items[i] = args[i];
    return body_->code->eval(f);
  }
  std::string text() const override { return body_->text; }

 private:
  std::shared_ptr<const BlockBody> body_;
  FramePtr outer_;
  StateRef state_;
};

class BlockLiteral final : public Code {
 public:
  explicit BlockLiteral(std::shared_ptr<const BlockBody> body) : body_(std::move(body)) {}
  Value eval(const FramePtr& f) const override {
    return Value(BlockPtr(std::make_shared<LiteralBlock>(body_, body_->captures ? f : nullptr)));
  }

 private:
  std::shared_ptr<const BlockBody> body_;
};

// A block literal with macro variables in it: each time it is evaluated the
// variables' texts are put in place and the resulting text is compiled
// (through the macro cache) and evaluated, so the block keeps the texts the
// variables had when it was made.
class EarlyBlock final : public Code {
 public:
  EarlyBlock(std::string text, std::vector<EarlyMacro> early) : text_(std::move(text)), early_(std::move(early)) {}

  Value eval(const FramePtr& f) const override {
    std::string expanded;
    std::size_t at = 0;
    for (const EarlyMacro& m : early_) {
      expanded.append(text_, at, m.begin - at);
      MacroText part(1);
      part[0].variable = true;
      part[0].name = m.variable;
      expanded += macro_text(part, f);
      at = m.end;
    }
    expanded.append(text_, at, std::string::npos);
    UnitPtr unit = macro_unit(expanded, /*early_macros=*/false);
    return unit->root->eval(f);
  }

 private:
  std::string text_;
  std::vector<EarlyMacro> early_;
};

}  // namespace

BlockPtr make_compiled_block(UnitPtr unit) { return std::make_shared<CompiledBlock>(std::move(unit)); }

CodePtr make_block_literal(std::shared_ptr<const BlockBody> body) {
  return std::make_unique<BlockLiteral>(std::move(body));
}

CodePtr make_early_block(std::string text, std::vector<EarlyMacro> early) {
  return std::make_unique<EarlyBlock>(std::move(text), std::move(early));
}

}  // namespace xb::expr
