// The routines of the expression layer that stored expressions call: EVAL,
// TYPE, BREAK, ERRORBLOCK, PROCNAME/PROCLINE, the field and variable blocks,
// and the variable routines behind PUBLIC, PRIVATE and RELEASE.
#include <string>

#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/expr/eval.h"
#include "xbase/fields.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"

namespace xb {

namespace {

// Calls fn for every name among the arguments: strings, or arrays of them.
template <class Fn>
void each_name(const Args& a, Fn fn) {
  for (std::size_t i = 0; i < a.count(); ++i) {
    const Value& v = a[i];
    if (v.is_string()) {
      fn(v.str());
    } else if (v.is_array()) {
      // Only one level of array is searched: an array inside an array is skipped, as is anything
      // else that is not a string.
      for (const Value& item : v.arr().items) {
        if (item.deref().is_string()) fn(item.deref().str());
      }
    }
  }
}

Value eval_routine(Args& a) {
  const Value& b = a[0];
  if (!b.is_block()) {
    Error e = Error::generic(ErrorCode::NoMethod, "BASE", 1004, "Message not found");
    e.operation = "EVAL";
    e.args = make_array({b});
    return raise_value(std::move(e));
  }
  // The block itself is dropped from the arguments, so EVAL(b, 1, 2) calls b with 1 and 2. The
  // empty test is there because subspan(1) of an empty span is undefined.
  const std::span<const Value> all = a.values();
  return b.block()->call(all.empty() ? all : all.subspan(1));
}

Value type_routine(Args& a) {
  if (!a[0].is_string()) return expr::argument_error(1121, "TYPE", {a[0]});
  return Value(type_of_text(a[0].str()));
}

// The value of a field of the current area, or the "no variable" error.
Value field_get(const std::string& name) {
  Value out;
  // Without a resolver, or when it does not know the field, control falls through to the error,
  // whose substitute becomes the value read.
  if (FieldResolver* r = rt().fields; r && r->get("", name, out)) return out;
  return expr::no_variable(name);
}

void field_put(const std::string& name, const Value& v) {
  if (FieldResolver* r = rt().fields; r && r->put("", name, v)) return;
  expr::no_variable(name);
}

// A block that reads a field when called with no argument (or NIL) and
// assigns it otherwise.
Value field_block(std::string name, std::string area) {
  // Name and area are captured by value because the block outlives this call. The resolver is
  // looked up afresh on each call of the block.
  return Value(make_block([name = std::move(name), area = std::move(area)](std::span<const Value> args) -> Value {
    const bool assign = !args.empty() && !args[0].deref().is_nil();
    FieldResolver* r = rt().fields;
    if (!area.empty() && r) {
      const int previous = r->select(area);
      // The destructor puts the previous area back on every way out, including an exception thrown
      // while the field is read or written.
      struct Restore {
        FieldResolver* r;
        int previous;
        ~Restore() { r->restore(previous); }
      } restore{r, previous};
      if (assign) {
        field_put(name, args[0].deref());
        return args[0].deref();
      }
      return field_get(name);
    }
    // With no area given, the block works on whichever area is current when it is called, not the
    // one current when it was made.
    if (assign) {
      field_put(name, args[0].deref());
      return args[0].deref();
    }
    return field_get(name);
  }));
}

Value fieldblock_routine(Args& a) {
  FieldResolver* r = rt().fields;
  // The field must exist in the current area when the block is made; otherwise the result is NIL
  // rather than an error.
  if (!a[0].is_string() || !r || r->type_of("", a[0].str()) == 0) return Value();
  return field_block(upper_name(a[0].str()), {});
}

Value fieldwblock_routine(Args& a) {
  if (!a[0].is_string() || !a[1].is_number() || !rt().fields) return Value();
  // The area number travels as text, 3 as "3", which is the form select takes. Whether the field
  // exists is found out only when the block is called.
  return field_block(upper_name(a[0].str()), std::to_string(a.integer(1)));
}

Value memvarblock_routine(Args& a) {
  // The variable has to exist now, but the block keeps only its name, so a later call finds
  // whatever variable bears that name then.
  if (!a[0].is_string() || !rt().vars.exists(a[0].str())) return Value();
  return Value(make_block([name = upper_name(a[0].str())](std::span<const Value> args) -> Value {
    if (!args.empty() && !args[0].deref().is_nil()) {
      rt().vars.assign(name, args[0].deref());
      return args[0].deref();
    }
    return expr::read_variable(name);
  }));
}

}  // namespace

void register_expression_functions(Registry& r) {
  r.add("EVAL", eval_routine);
  r.add("TYPE", type_routine, Purity::Pure);
  // Never returns: the argument travels in the exception to whoever catches Break.
  r.add("BREAK", [](Args& a) -> Value { throw Break{a[0]}; });
  r.add("ERRORBLOCK", [](Args& a) -> Value {
    Value previous = rt().error_block;
    // Anything but a block leaves the current handler in place, so calling without an argument
    // just queries it. The old handler is copied first because it is the result either way.
    if (a[0].is_block()) rt().error_block = a[0];
    return previous;
  });
  r.add("PROCNAME", [](Args& a) { return Value(procname(static_cast<int>(a.integer(0)))); }, Purity::Pure);
  r.add("PROCLINE", [](Args& a) { return Value(procline(static_cast<int>(a.integer(0)))); }, Purity::Pure);
  r.add("FIELDBLOCK", fieldblock_routine, Purity::Pure);
  r.add("FIELDWBLOCK", fieldwblock_routine, Purity::Pure);
  r.add("MEMVARBLOCK", memvarblock_routine, Purity::Pure);
  r.add("__MVPUBLIC", [](Args& a) {
    each_name(a, [](const std::string& n) { rt().vars.declare_public(n); });
    return Value();
  });
  r.add("__MVPRIVATE", [](Args& a) {
    each_name(a, [](const std::string& n) { rt().vars.declare_private(n); });
    return Value();
  });
  r.add("__MVRELEASE", [](Args& a) {
    each_name(a, [](const std::string& n) { rt().vars.release(n); });
    return Value();
  });
  // The type test comes first so that str() is not reached for an argument that is not a string.
  r.add("__MVEXIST", [](Args& a) { return Value(a[0].is_string() && rt().vars.exists(a[0].str())); }, Purity::Pure);
  r.add("__MVGET", [](Args& a) { return expr::read_variable(a.str(0)); }, Purity::Pure);
  r.add("__MVPUT", [](Args& a) {
    if (!a[0].is_string()) return Value();
    Value v = a[1];
    rt().vars.assign(a[0].str(), v);
    return v;
  });
}

}  // namespace xb
