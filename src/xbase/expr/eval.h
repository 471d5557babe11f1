// Helpers the evaluating nodes share: names, frames, argument buffers and
// the common shape of an assignment.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "xbase/expr/code.h"
#include "xbase/expr/operators.h"

namespace xb::expr {

// An unaliased name: a field of the current work area, else a variable,
// else the "Variable does not exist" error (BASE/1003), whose substitute is
// the value.
Value read_name(std::string_view name);
// Assignment to an unaliased name: a field of the current work area, else
// the visible variable, else a new PRIVATE in the innermost frame.
void write_name(std::string_view name, Value v);
// M->name: variables only.
Value read_variable(std::string_view name);
// Raises "Variable does not exist" for the name; returns the substitute.
Value no_variable(std::string_view name);

// The frame `depth` levels out from f (0: f itself).
inline const FramePtr& frame_at(const FramePtr& f, int depth) {
  const FramePtr* p = &f;
  for (int i = 0; i < depth; ++i) p = &(*p)->outer;
  return *p;
}

// The values of a call's arguments, on the stack when there are few.
class ArgValues {
 public:
  explicit ArgValues(std::size_t n) : size_(n) {
    if (n > kInline) heap_.resize(n);
  }
  Value& operator[](std::size_t i) { return size_ > kInline ? heap_[i] : inline_[i]; }
  std::span<const Value> span() const {
    return {size_ > kInline ? heap_.data() : inline_.data(), size_};
  }

 private:
  static constexpr std::size_t kInline = 4;
  std::size_t size_;
  std::array<Value, kInline> inline_;
  std::vector<Value> heap_;
};

// Evaluates argument codes into `out` (an @argument gives its reference).
void eval_args(const std::vector<CodePtr>& codes, const FramePtr& f, ArgValues& out);

// The common shape of every assignment: `read` gives the target's current
// value (only for compound forms and ++ --), `write` stores a new one. The
// target's place is evaluated before the right side.
//
// `cell`, for a target that is a value cell of its own (a variable, a block
// parameter), gives that cell (else nullptr): `x += text` then appends to
// the cell's text in place when nothing changed x since it was read, so a
// long text built piece by piece is never copied. A text shared with another
// value is copied first, so that one never changes.
template <class Read, class Write, class Cell>
Value apply_assign(const AssignSpec& spec, Read&& read, Write&& write, Cell&& cell) {
  switch (spec.kind) {
    case AssignKind::Plain: {
      Value v = spec.rhs->eval(*spec.rhs_frame);
      if (v.is_ref()) v = Value(v.deref());
      write(v);
      return v;
    }
    case AssignKind::Compound: {
      Value acc = read();
      Value rhs = spec.rhs->eval(*spec.rhs_frame);
      if (spec.op == BinOp::Add && acc.is_string() && rhs.deref().is_string()) {
        if (const std::shared_ptr<Value> own = cell(); own && own->same_text(acc)) {
          acc = Value();  // the cell's text is no longer shared by this read
          apply_binary(spec.op, *own, rhs);
          if (own->is_ref()) *own = Value(own->deref());
          return *own;
        }
      }
      apply_binary(spec.op, acc, rhs);
      if (acc.is_ref()) acc = Value(acc.deref());
      write(acc);
      return acc;
    }
    case AssignKind::Inc:
    case AssignKind::Dec: {
      Value old = read();
      Value now = step(old, spec.kind == AssignKind::Inc);
      write(now);
      return spec.post ? old : now;
    }
  }
  return Value();
}

// An assignment to a target that is no value cell of its own.
template <class Read, class Write>
Value apply_assign(const AssignSpec& spec, Read&& read, Write&& write) {
  return apply_assign(spec, read, write, [] { return std::shared_ptr<Value>(); });
}

}  // namespace xb::expr
