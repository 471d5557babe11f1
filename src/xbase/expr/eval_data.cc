// Data: constants, array literals, lists, subscripts of arrays and hashes,
// messages to objects, IIF and PCOUNT().
#include "xbase/error.h"
#include "xbase/expr/eval.h"
#include "xbase/expr/nodes.h"
#include "xbase/runtime.h"

namespace xb::expr {

namespace {

// Evaluates the nodes that build, pick or pass on values, and supplies the defaults by which a
// node refuses assignment and @reference. Nodes own their child codes and pass the caller's frame
// down to them, keeping no state between runs. Operands run left to right and are dereferenced
// before their kind is tested. Index and Send fix their object first, then give apply_assign() a
// read and a write lambda, and it decides which of them run and when.
[[noreturn]] void not_assignable() {
  Error e = Error::generic(ErrorCode::Syntax, "BASE", 1449, "Syntax error");
  e.operation = ":=";
  raise_fatal(std::move(e));
}

}  // namespace

// Send overrides only assign(), so @obj:slot ends here, as does assigning to a constant or an IIF.
Value Code::assign(const FramePtr&, const AssignSpec&) const { not_assignable(); }
Value Code::reference(const FramePtr&) const { not_assignable(); }

// `out` must be built for at least codes.size() values, as its operator[] checks no bounds.
void eval_args(const std::vector<CodePtr>& codes, const FramePtr& f, ArgValues& out) {
  for (std::size_t i = 0; i < codes.size(); ++i) out[i] = codes[i]->eval(f);
}

namespace {

class Constant final : public Code {
 public:
  explicit Constant(Value v) : value_(std::move(v)) {}
  Value eval(const FramePtr&) const override { return value_; }

 private:
  Value value_;
};

class ArrayLiteral final : public Code {
 public:
  explicit ArrayLiteral(std::vector<CodePtr> items) : items_(std::move(items)) {}
  Value eval(const FramePtr& f) const override {
    auto a = std::make_shared<Array>();
    a->items.reserve(items_.size());
    for (const CodePtr& c : items_) {
      Value v = c->eval(f);
      // Without this, an item given as @x would stay linked to x.
      if (v.is_ref()) v = Value(v.deref());
      a->items.push_back(std::move(v));
    }
    return Value(std::move(a));
  }

 private:
  std::vector<CodePtr> items_;
};

class List final : public Code {
 public:
  explicit List(std::vector<CodePtr> items) : items_(std::move(items)) {}
  Value eval(const FramePtr& f) const override {
    // Earlier items run only for their effects; back() below needs at least one item.
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i]->eval(f);
    return items_.back()->eval(f);
  }

 private:
  std::vector<CodePtr> items_;
};

// The 1-based position a subscript names in an array of `size`, or 0.
std::size_t position(const Value& index, std::size_t size) {
  if (!index.is_number()) return 0;
  const double d = index.num();
  // For size 3, 3.9 gives 3, while 0.5 and 4 give 0. The negated test also turns away NaN, and
  // both tests come before the cast because converting an out-of-range double is undefined.
  if (!(d >= 1) || d >= static_cast<double>(size) + 1) return 0;
  return static_cast<std::size_t>(d);
}

// Returns the substitute raise_value() yields, which a read then uses as the element's value. 1132
// marks a read, 1133 a write.
Value bound_error(int sub_code, const Value& object, const Value& index) {
  Error e = Error::generic(ErrorCode::Bound, "BASE", sub_code, "Bound error");
  e.operation = sub_code == 1132 ? "array access" : "array assign";
  e.args = make_array({object, index});
  return raise_value(std::move(e));
}

class Index final : public Code {
 public:
  Index(CodePtr object, CodePtr index) : object_(std::move(object)), index_(std::move(index)) {}

  Value eval(const FramePtr& f) const override {
    const Value object = object_->eval(f);
    const Value index = index_->eval(f);
    const Value& o = object.deref();
    const Value& i = index.deref();
    if (o.is_array()) {
      const Array& a = o.arr();
      const std::size_t p = position(i, a.size());
      if (p == 0) return bound_error(1132, o, i);
      return a.items[p - 1];
    }
    if (o.is_hash()) {
      Hash& h = o.hsh();
      if (Value* v = h.get(i)) return *v;
      if (!h.default_value.is_nil()) {
        // With auto_add a mere read stores the default under the missing key, so reading can grow
        // the hash.
        if (h.auto_add) h.set(i, h.default_value);
        return h.default_value;
      }
      return bound_error(1132, o, i);
    }
    return argument_error(1068, "array access", {o, i});
  }

  Value assign(const FramePtr& f, const AssignSpec& spec) const override {
    const Value object = object_->eval(f);
    const Value index = index_->eval(f);
    const Value& o = object.deref();
    const Value& i = index.deref();
    if (o.is_array()) {
      // Holding the array itself keeps it alive, and keeps the write on it, even if the right side
      // puts something else in the variable it came from.
      const ArrayPtr a = o.array();
      return apply_assign(
          spec,
          [&]() -> Value {
            // Runs only for compound forms, ++ and --. With 3 items, a[5] += 1 raises 1132 here
            // and, if a substitute comes back, 1133 in the write.
            const std::size_t p = position(i, a->size());
            return p == 0 ? bound_error(1132, o, i) : a->items[p - 1];
          },
          [&](const Value& v) {
            // The right side may have resized the array: look again.
            const std::size_t p = position(i, a->size());
            if (p == 0) {
              bound_error(1133, o, i);
            } else {
              a->items[p - 1] = v;
            }
          });
    }
    if (o.is_hash()) {
      const HashPtr h = o.hash();
      return apply_assign(
          spec,
          [&]() -> Value {
            if (Value* v = h->get(i)) return *v;
            // Unlike eval(), this stores nothing. With a default of 0, a missing key and += 1 give
            // 1, which the write keeps only if auto_add is set.
            if (!h->default_value.is_nil()) return h->default_value;
            return bound_error(1132, o, i);
          },
          [&](const Value& v) {
            if (Value* slot = h->get(i)) {
              *slot = v;
            } else if (h->auto_add) {
              h->set(i, v);
            } else {
              bound_error(1133, o, i);
            }
          });
    }
    return argument_error(1069, "array assign", {o, i});
  }

  Value reference(const FramePtr& f) const override {
    const Value object = object_->eval(f);
    const Value index = index_->eval(f);
    const Value& o = object.deref();
    const Value& i = index.deref();
    if (!o.is_array()) return argument_error(1068, "array access", {o, i});
    const std::size_t p = position(i, o.arr().size());
    if (p == 0) return bound_error(1132, o, i);
    // Names the element by array and 0-based position, as an element's address would dangle once
    // the array was resized.
    return Value(std::make_shared<Ref>(o.array(), p - 1));
  }

 private:
  CodePtr object_;
  CodePtr index_;
};

Value no_method(const Value& object, const std::string& message) {
  Error e = Error::generic(ErrorCode::NoMethod, "BASE", 1004, "Message not found");
  e.operation = message;
  e.args = make_array({object});
  return raise_value(std::move(e));
}

// obj:message(args), obj:slot, obj:slot := v (sent as "_SLOT").
class Send final : public Code {
 public:
  Send(CodePtr object, std::string message, std::vector<CodePtr> args)
      : object_(std::move(object)), message_(std::move(message)), assign_message_("_" + message_),
        args_(std::move(args)) {}

  Value eval(const FramePtr& f) const override {
    const Value object = object_->eval(f);
    const Value& o = object.deref();
    ArgValues args(args_.size());
    eval_args(args_, f, args);
    // Tested after the arguments, so their effects happen even when the target turns out not to be
    // an object.
    if (!o.is_object()) return no_method(o, message_);
    return o.object()->send(message_, args.span());
  }

  Value assign(const FramePtr& f, const AssignSpec& spec) const override {
    const Value object = object_->eval(f);
    const Value& o = object.deref();
    if (!o.is_object()) return no_method(o, assign_message_);
    const ObjectPtr obj = o.object();
    // obj:n += 2 sends the plain message for the old value, then the "_" one with the sum. The
    // expression's value is the sum, whatever the second message returns.
    return apply_assign(
        spec, [&] { return obj->send(message_, {}); },
        [&](const Value& v) {
          const Value arg[] = {v};
          obj->send(assign_message_, arg);
        });
  }

 private:
  CodePtr object_;
  std::string message_;
  // Must stay declared after message_, from which it is built: members are initialised in
  // declaration order.
  std::string assign_message_;
  std::vector<CodePtr> args_;
};

class Iif final : public Code {
 public:
  Iif(CodePtr c, CodePtr a, CodePtr b) : condition_(std::move(c)), then_(std::move(a)), else_(std::move(b)) {}
  Value eval(const FramePtr& f) const override {
    return truth(condition_->eval(f), 1066, "IIF") ? then_->eval(f) : else_->eval(f);
  }

 private:
  CodePtr condition_;
  CodePtr then_;
  CodePtr else_;
};

class Pcount final : public Code {
 public:
  // The generator marks a block or unit that uses PCOUNT() itself as needing a frame; where there
  // is none, the count is 0.
  Value eval(const FramePtr& f) const override { return Value(f ? f->argc : 0); }
};

}  // namespace

CodePtr make_constant(Value v) { return std::make_unique<Constant>(std::move(v)); }
CodePtr make_array_literal(std::vector<CodePtr> items) { return std::make_unique<ArrayLiteral>(std::move(items)); }
CodePtr make_list(std::vector<CodePtr> items) { return std::make_unique<List>(std::move(items)); }
CodePtr make_index(CodePtr object, CodePtr index) { return std::make_unique<Index>(std::move(object), std::move(index)); }
CodePtr make_send(CodePtr object, std::string message, std::vector<CodePtr> args) {
  return std::make_unique<Send>(std::move(object), std::move(message), std::move(args));
}
CodePtr make_iif(CodePtr condition, CodePtr then_code, CodePtr else_code) {
  return std::make_unique<Iif>(std::move(condition), std::move(then_code), std::move(else_code));
}
CodePtr make_pcount() { return std::make_unique<Pcount>(); }

}  // namespace xb::expr
