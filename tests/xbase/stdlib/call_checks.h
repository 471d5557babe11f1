// Helpers for tests that call the standard routines by name.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "xbase/error.h"
#include "xbase/registry.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/value.h"

namespace xb::testing {

// A readable form of a value for failure messages.
inline std::string show(const Value& value) {
  // Reads through a reference, so an argument passed by reference shows the value behind it.
  const Value& v = value.deref();
  switch (v.type()) {
    case Type::Nil: return "NIL";
    case Type::Logical: return v.logical() ? ".T." : ".F.";
    case Type::Number: return number_text(v.number()) + " (dec " + std::to_string(v.number().decimals) + ")";
    case Type::Date: return "date " + std::to_string(v.date().day);
    case Type::String: return "\"" + v.str() + "\"";
    case Type::Array: {
      std::string s = "{";
      // Calls itself for each element, so an array that holds itself must not come here: the
      // recursion would not end.
      for (std::size_t i = 0; i < v.arr().size(); ++i) s += (i ? ", " : "") + show(v.arr().items[i]);
      return s + "}";
    }
    case Type::Hash: return "hash of " + std::to_string(v.hsh().size());
    default: return std::string("value of type ") + v.type_letter();
  }
}

// Equal values of the same type; arrays element by element.
inline bool same_value(const Value& a, const Value& b) {
  const Value& x = a.deref();
  const Value& y = b.deref();
  // Without this, values of different types would be left to exactly_equal; the tables rely on 1
  // and "1" being different.
  if (x.type() != y.type()) return false;
  if (x.is_array()) {
    if (x.arr().size() != y.arr().size()) return false;
    for (std::size_t i = 0; i < x.arr().size(); ++i) {
      if (!same_value(x.arr().items[i], y.arr().items[i])) return false;
    }
    return true;
  }
  // Whatever is not an array, hashes included, is left to exactly_equal.
  return exactly_equal(x, y);
}

struct CallCase {
  const char* name;
  std::vector<Value> args;
  Value want;
};

// A failed case does not stop the table. The arguments are passed as they stand, so a routine that
// changes an array changes the one held by the case.
inline void expect_calls(const std::vector<CallCase>& cases) {
  for (const auto& c : cases) {
    const Value got = call(c.name, std::span<const Value>(c.args));
    EXPECT_TRUE(same_value(got, c.want)) << c.name << " #args " << c.args.size() << ": got " << show(got)
                                          << ", want " << show(c.want);
  }
}

// The error a call raises when no error block is set, if any.
inline std::optional<Error> error_of_call(std::string_view name, const std::vector<Value>& args) {
  try {
    // Needs a current runtime. Only ErrorException is caught; a Break or ProgramEnd goes on to the
    // caller.
    call(name, std::span<const Value>(args));
  } catch (ErrorException& e) {
    return e.error;
  }
  return std::nullopt;
}

struct ErrorCase {
  const char* name;
  std::vector<Value> args;
  ErrorCode code;
  int sub_code;
};

inline void expect_errors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    const std::optional<Error> e = error_of_call(c.name, c.args);
    if (!e) {
      ADD_FAILURE() << c.name << " raised nothing";
      // Without an error there is nothing to compare, and the empty optional must not be read.
      continue;
    }
    EXPECT_EQ(e->gen_code, c.code) << c.name;
    EXPECT_EQ(e->sub_code, c.sub_code) << c.name;
    EXPECT_EQ(e->subsystem, "BASE") << c.name;
    // The operation is compared letter by letter, so a table must write the name as the error
    // reports it.
    EXPECT_EQ(e->operation, c.name);
  }
}

}  // namespace xb::testing
