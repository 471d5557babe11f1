// Operator nodes: chains of binary operators, the short-circuit logic,
// unary operators and assignments.
#include "xbase/expr/eval.h"
#include "xbase/expr/nodes.h"

namespace xb::expr {

namespace {

// a op1 b op2 c ... evaluated left to right in one loop.
class Binary final : public Code {
 public:
  // Needs exactly one more operand than operators, and at least one operand: eval reads
  // operands_[0] unconditionally and pairs ops_[i] with operands_[i + 1].
  Binary(std::vector<CodePtr> operands, std::vector<BinOp> ops)
      : operands_(std::move(operands)), ops_(std::move(ops)) {}
  Value eval(const FramePtr& f) const override {
    Value acc = operands_[0]->eval(f);
    // The loop knows no precedence, so a tighter-binding operation must already be nested inside
    // an operand. For 10 - 3 - 2, acc goes 10, 7, 5.
    for (std::size_t i = 0; i < ops_.size(); ++i) apply_binary(ops_[i], acc, operands_[i + 1]->eval(f));
    return acc;
  }

 private:
  std::vector<CodePtr> operands_;
  std::vector<BinOp> ops_;
};

class And final : public Code {
 public:
  explicit And(std::vector<CodePtr> operands) : operands_(std::move(operands)) {}
  Value eval(const FramePtr& f) const override {
    for (const CodePtr& c : operands_) {
      // The first false operand ends the loop, so later operands and their side effects are
      // skipped. An operand that is not logical raises error 1078 inside truth.
      if (!truth(c->eval(f), 1078, ".AND.")) return Value(false);
    }
    return Value(true);
  }

 private:
  std::vector<CodePtr> operands_;
};

class Or final : public Code {
 public:
  explicit Or(std::vector<CodePtr> operands) : operands_(std::move(operands)) {}
  Value eval(const FramePtr& f) const override {
    for (const CodePtr& c : operands_) {
      // When the substitute for a non-logical operand counts as false, the loop simply goes on to
      // the next operand.
      if (truth(c->eval(f), 1079, ".OR.")) return Value(true);
    }
    return Value(false);
  }

 private:
  std::vector<CodePtr> operands_;
};

template <Value (*Op)(const Value&)>
class Unary final : public Code {
 public:
  explicit Unary(CodePtr operand) : operand_(std::move(operand)) {}
  Value eval(const FramePtr& f) const override { return Op(operand_->eval(f)); }

 private:
  CodePtr operand_;
};

class Assign final : public Code {
 public:
  Assign(CodePtr target, AssignKind kind, BinOp op, bool post, CodePtr rhs)
      : target_(std::move(target)), rhs_(std::move(rhs)) {
    spec_.kind = kind;
    spec_.op = op;
    spec_.post = post;
    // A borrowed pointer: rhs_ keeps ownership, so the spec must not outlive this node.
    spec_.rhs = rhs_.get();
  }
  Value eval(const FramePtr& f) const override {
    // Copied per call because the node is const and a recursive block can enter it again while it
    // runs; rhs_frame belongs to this call alone. The right side is handed to the target
    // unevaluated.
    AssignSpec spec = spec_;
    spec.rhs_frame = &f;
    return target_->assign(f, spec);
  }

 private:
  CodePtr target_;
  CodePtr rhs_;
  AssignSpec spec_;
};

}  // namespace

CodePtr make_binary(std::vector<CodePtr> operands, std::vector<BinOp> ops) {
  return std::make_unique<Binary>(std::move(operands), std::move(ops));
}
CodePtr make_and(std::vector<CodePtr> operands) { return std::make_unique<And>(std::move(operands)); }
CodePtr make_or(std::vector<CodePtr> operands) { return std::make_unique<Or>(std::move(operands)); }
CodePtr make_not(CodePtr operand) { return std::make_unique<Unary<logical_not>>(std::move(operand)); }
CodePtr make_negate(CodePtr operand) { return std::make_unique<Unary<negate>>(std::move(operand)); }
CodePtr make_positive(CodePtr operand) { return std::make_unique<Unary<positive>>(std::move(operand)); }
CodePtr make_assign(CodePtr target, AssignKind kind, BinOp op, bool post, CodePtr rhs) {
  return std::make_unique<Assign>(std::move(target), kind, op, post, std::move(rhs));
}

}  // namespace xb::expr
