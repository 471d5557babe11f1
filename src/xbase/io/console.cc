/*
 * Turns runtime values into console text and sends it to the runtime's output stream or its error
 * stream. console_text renders one value and console_list joins several, so the four registered
 * routines share one format. Only qout and qqout obey the console setting.
 */
#include "xbase/io/console.h"

#include <iostream>
#include <ostream>

#include "xbase/io/families.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace xb::io {

namespace {

struct ConsoleState {
  std::ostream* err = nullptr;
};

}  // namespace

std::string console_text(const Value& value) {
  // References are followed first, so a variable passed by reference shows the value it refers to.
  const Value& v = value.deref();
  switch (v.type()) {
    case Type::String: return v.str();
    case Type::Number: return str_number(v.number());
    case Type::Date: return dtoc(v.date());
    case Type::Logical: return v.logical() ? ".T." : ".F.";
    case Type::Nil: return "NIL";
    case Type::Block: return "{||...}";
    case Type::Array:
    case Type::Hash:
    case Type::Object:
    case Type::Ref: return "{...}";
  }
  return {};
}

std::string console_list(std::span<const Value> values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ' ';
    out += console_text(values[i]);
  }
  return out;
}

void qout(std::span<const Value> values) {
  if (!rt().settings.console) return;
  // The line break comes before the values, so the line stays open and a following qqout continues
  // it.
  rt().out() << '\n' << console_list(values);
}

void qqout(std::span<const Value> values) {
  if (!rt().settings.console) return;
  rt().out() << console_list(values);
}

void set_error_stream(std::ostream* err) { rt().state<ConsoleState>().err = err; }

std::ostream& error_stream() {
  // The pointer is null until set_error_stream gives a stream, and null selects std::cerr.
  std::ostream* err = rt().state<ConsoleState>().err;
  return err ? *err : std::cerr;
}

// ---- Registered routines ---------------------------------------------------

void register_console_functions(Registry& r) {
  r.add("QOUT", [](Args& a) {
    qout(a.values());
    return Value();
  });
  r.add("QQOUT", [](Args& a) {
    qqout(a.values());
    return Value();
  });
  r.add("OUTSTD", [](Args& a) {
    rt().out() << console_list(a.values()) << std::flush;
    return Value();
  });
  r.add("OUTERR", [](Args& a) {
    error_stream() << console_list(a.values()) << std::flush;
    return Value();
  });
}

}  // namespace xb::io
