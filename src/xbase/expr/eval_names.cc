// Names: block parameters, unaliased names, M->, fields and aliases, and
// @references to them.
#include <cmath>

#include "xbase/blanks.h"
#include "xbase/error.h"
#include "xbase/expr/eval.h"
#include "xbase/expr/macro.h"
#include "xbase/expr/nodes.h"
#include "xbase/fields.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"

namespace xb::expr {

// Finds at run time what a name stands for, then reads, writes or references it. Block parameters
// go straight to a frame slot fixed at compile time; unaliased names try the field resolver and
// then the variable store; aliased ones use the resolver, either by alias text or by switching the
// current area for one evaluation. Variables and parameters also offer apply_assign() their cell,
// so text can grow in place. Apart from parameters, the look-ups go through the state in rt().
Value no_variable(std::string_view name) {
  Error e = Error::generic(ErrorCode::NoVar, "BASE", 1003, "Variable does not exist");
  e.operation = std::string(name);
  return raise_value(std::move(e));
}

Value read_name(std::string_view name) {
  Runtime& r = rt();
  if (r.fields) {
    Value out;
    // A field hides a variable of the same name; get() returning false sends the search on to the
    // variables.
    if (r.fields->get("", name, out)) return out;
  }
  if (auto cell = r.vars.find(name)) return cell->deref();
  return no_variable(name);
}

void write_name(std::string_view name, Value v) {
  Runtime& r = rt();
  if (r.fields && r.fields->put("", name, v)) return;
  r.vars.assign(name, std::move(v));
}

Value read_variable(std::string_view name) {
  if (auto cell = rt().vars.find(name)) return cell->deref();
  return no_variable(name);
}

namespace {

// The cell of the visible variable of the name, for an in-place change; none
// for a field (unaliased names are fields first), a missing variable or a
// variable that holds a reference.
std::shared_ptr<Value> variable_cell(std::string_view name, bool fields_first) {
  Runtime& r = rt();
  // Follows the look-up order of read_name(): were the field skipped, `x += y` could be aimed at a
  // variable that x does not mean.
  if (fields_first && r.fields && r.fields->type_of("", name)) return nullptr;
  std::shared_ptr<Value> cell = r.vars.find(name);
  return cell && !cell->is_ref() ? cell : nullptr;
}

// A reference to a variable's cell, creating the variable (a PRIVATE of the
// innermost frame) when none is visible.
Value variable_reference(std::string_view name) {
  VariableStore& vars = rt().vars;
  auto cell = vars.find(name);
  if (!cell) {
    // Creates the variable so that the second find() has a cell to return. Fields are not
    // consulted, so @x means the variable even where x reads as a field.
    vars.assign(name, Value());
    cell = vars.find(name);
  }
  // A variable holding a reference passes that reference on.
  if (cell->is_ref()) return *cell;
  return make_ref(std::move(cell));
}

// The generator supplies depth and index, counting only blocks that have a frame. In {|a| {|b| a +
// b}} the inner code has b at (0, 0) and a at (1, 0).
class Parameter final : public Code {
 public:
  Parameter(int depth, int index) : depth_(depth), index_(static_cast<std::size_t>(index)) {}
  Value eval(const FramePtr& f) const override { return slot(f).deref(); }
  Value assign(const FramePtr& f, const AssignSpec& spec) const override {
    Value& s = slot(f);
    // The third lambda's pointer shares ownership with the frame but points at the slot, so the
    // frame outlives an append.
    return apply_assign(
        spec, [&] { return s.deref(); },
        [&](const Value& v) {
          if (s.is_ref()) {
            s.ref()->set(v);
          } else {
            s = v;
          }
        },
        [&] {
          // The frame owns the slot; its slots are never added or removed.
          return s.is_ref() ? nullptr : std::shared_ptr<Value>(frame_at(f, depth_), &s);
        });
  }
  Value reference(const FramePtr& f) const override {
    const FramePtr& frame = frame_at(f, depth_);
    const Value& s = frame->items[index_];
    if (s.is_ref()) return s;
    // The frame is itself an Array, so a parameter is referenced as an array element would be: by
    // owner and position.
    return Value(std::make_shared<Ref>(std::static_pointer_cast<Array>(frame), index_));
  }

 private:
  Value& slot(const FramePtr& f) const { return frame_at(f, depth_)->items[index_]; }
  int depth_;
  std::size_t index_;
};

class Name final : public Code {
 public:
  explicit Name(std::string name) : name_(std::move(name)) {}
  Value eval(const FramePtr&) const override { return read_name(name_); }
  Value assign(const FramePtr&, const AssignSpec& spec) const override {
    return apply_assign(
        spec, [&] { return read_name(name_); }, [&](const Value& v) { write_name(name_, v); },
        [&] { return variable_cell(name_, true); });
  }
  Value reference(const FramePtr&) const override { return variable_reference(name_); }

 private:
  std::string name_;
};

class Memvar final : public Code {
 public:
  explicit Memvar(std::string name) : name_(std::move(name)) {}
  Value eval(const FramePtr&) const override { return read_variable(name_); }
  Value assign(const FramePtr&, const AssignSpec& spec) const override {
    // Writes past the fields, as the read does, so M->x reaches a variable that a field x hides.
    return apply_assign(
        spec, [&] { return read_variable(name_); }, [&](const Value& v) { rt().vars.assign(name_, v); },
        [&] { return variable_cell(name_, false); });
  }
  Value reference(const FramePtr&) const override { return variable_reference(name_); }

 private:
  std::string name_;
};

[[noreturn]] void no_alias(std::string_view alias) {
  Error e = Error::generic(ErrorCode::NoAlias, "BASE", 1002, "Alias does not exist");
  e.operation = std::string(alias);
  raise_fatal(std::move(e));
}

FieldResolver& resolver(std::string_view alias) {
  FieldResolver* r = rt().fields;
  if (!r) no_alias(alias);
  return *r;
}

// The alias an AliasSource names at run time, as text.
std::string alias_text(const AliasSource& a, const FramePtr& f) {
  if (!a.macro.empty()) return macro_text(a.macro, f);
  if (!a.expr) return a.name;
  const Value v = a.expr->eval(f);
  const Value& d = v.deref();
  // Fractions are dropped, so 2.7 gives "2"; negative numbers, NaN and anything from 1e9 up raise
  // the error instead of reaching the cast.
  if (d.is_number()) {
    // An area number; anything out of all range names no area.
    if (d.num() >= 0 && d.num() < 1e9) return std::to_string(static_cast<long long>(d.num()));
    no_alias(number_text(d.number()));
  }
  if (d.is_string()) {
    const std::string& s = d.str();
    // A view into v's text, so it is copied out before v goes. The error shows the text untrimmed.
    const std::string_view name = xb::trimmed(s);
    if (name.empty()) no_alias(s);
    return std::string(name);
  }
  no_alias("");
}

// Makes an area current for its lifetime, and the previous one again after.
class AreaSwitch {
 public:
  AreaSwitch(FieldResolver& r, std::string_view alias) : r_(r), previous_(r.select(alias)) {}
  // Being a destructor, it also restores the area when an exception leaves the scope, which a
  // plain call after the evaluation would miss.
  ~AreaSwitch() { r_.restore(previous_); }
  AreaSwitch(const AreaSwitch&) = delete;
  AreaSwitch& operator=(const AreaSwitch&) = delete;

 private:
  FieldResolver& r_;
  int previous_;
};

// alias->name, FIELD->name, &alias->name, (alias)->name.
class Field final : public Code {
 public:
  Field(AliasSource alias, std::string name) : alias_(std::move(alias)), name_(std::move(name)) {}

  Value eval(const FramePtr& f) const override {
    const std::string alias = alias_text(alias_, f);
    // A computed alias is selected first and the field then read as "" from the current area; the
    // other forms hand the alias to the resolver without switching.
    if (alias_.expr) {
      AreaSwitch area(resolver(alias), alias);
      return get("", alias);
    }
    return get(alias, alias);
  }

  Value assign(const FramePtr& f, const AssignSpec& spec) const override {
    const std::string alias = alias_text(alias_, f);
    if (alias_.expr) {
      AreaSwitch area(resolver(alias), alias);
      return apply_assign(spec, [&] { return get("", alias); }, [&](const Value& v) { put("", alias, v); });
    }
    // No cell is offered, so += on a field reads, adds and writes back through the resolver.
    return apply_assign(spec, [&] { return get(alias, alias); }, [&](const Value& v) { put(alias, alias, v); });
  }

 private:
  // `alias` says where to look, `shown` what an error reports; they differ only for a computed
  // alias, which is looked up as "".
  Value get(std::string_view alias, std::string_view shown) const {
    FieldResolver* r = rt().fields;
    if (!r) {
      // With no resolver, an empty alias counts as a missing variable and yields a substitute,
      // while a named one ends in the fatal error.
      if (shown.empty()) return no_variable(name_);
      no_alias(shown);
    }
    Value out;
    if (!r->get(alias, name_, out)) return no_variable(name_);
    return out;
  }
  void put(std::string_view alias, std::string_view shown, const Value& v) const {
    FieldResolver* r = rt().fields;
    if (!r) {
      if (shown.empty()) {
        no_variable(name_);
        return;
      }
      no_alias(shown);
    }
    if (!r->put(alias, name_, v)) no_variable(name_);
  }

  AliasSource alias_;
  std::string name_;
};

// alias->(expression): evaluated with the alias's area current.
class Aliased final : public Code {
 public:
  Aliased(AliasSource alias, CodePtr expr) : alias_(std::move(alias)), expr_(std::move(expr)) {}
  Value eval(const FramePtr& f) const override {
    const std::string alias = alias_text(alias_, f);
    // The result is complete before `area` goes out of scope, so the whole expression runs with
    // the chosen area.
    AreaSwitch area(resolver(alias), alias);
    return expr_->eval(f);
  }

 private:
  AliasSource alias_;
  CodePtr expr_;
};

class Reference final : public Code {
 public:
  explicit Reference(CodePtr target) : target_(std::move(target)) {}
  // The target decides: Index, Parameter, Name and Memvar can give a reference, while Field has no
  // override, so @alias->name raises 1449.
  Value eval(const FramePtr& f) const override { return target_->reference(f); }

 private:
  CodePtr target_;
};

}  // namespace

CodePtr make_parameter(int depth, int index) { return std::make_unique<Parameter>(depth, index); }
CodePtr make_name(std::string name) { return std::make_unique<Name>(std::move(name)); }
CodePtr make_memvar(std::string name) { return std::make_unique<Memvar>(std::move(name)); }
CodePtr make_field(AliasSource alias, std::string name) {
  return std::make_unique<Field>(std::move(alias), std::move(name));
}
CodePtr make_aliased(AliasSource alias, CodePtr expr) {
  return std::make_unique<Aliased>(std::move(alias), std::move(expr));
}
CodePtr make_reference(CodePtr target) { return std::make_unique<Reference>(std::move(target)); }

}  // namespace xb::expr
