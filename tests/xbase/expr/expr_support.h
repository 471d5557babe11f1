// Helpers for the expression tests: values as short comparable text, and
// evaluation of a text with its error caught.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/fields.h"
#include "xbase/functions.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/value.h"

namespace xb::testing {

// A value as text: `N 3.5 d2`, `C "ab"`, `L .T.`, `D 20240131`, `D empty`,
// `U`, `A {N 1 d0, C "a"}`, `B`, `H`, `O`.
inline std::string describe(const Value& vv) {
  const Value& v = vv.deref();
  switch (v.type()) {
    case Type::Nil: return "U";
    case Type::Logical: return v.logical() ? "L .T." : "L .F.";
    case Type::Number: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "N %.15g d%d", v.num(), v.number().decimals);
      return buf;
    }
    case Type::Date: {
      if (v.date().empty()) return "D empty";
      int y, m, d;
      v.date().ymd(y, m, d);
      char buf[32];
      std::snprintf(buf, sizeof buf, "D %04d%02d%02d", y, m, d);
      return buf;
    }
    case Type::String: return "C \"" + v.str() + "\"";
    case Type::Array: {
      std::string s = "A {";
      for (std::size_t i = 0; i < v.arr().items.size(); ++i) {
        if (i) s += ", ";
        s += describe(v.arr().items[i]);
      }
      return s + "}";
    }
    case Type::Hash: return "H";
    case Type::Block: return "B";
    case Type::Object: return "O";
    case Type::Ref: return "R";
  }
  return "?";
}

// Evaluates a text; a run-time error that nobody handled comes back as
// `E BASE/1081 +`, a compile failure as `E compile: <message>`.
inline std::string run(std::string_view text) {
  try {
    return describe(compile(text)->call({}));
  } catch (const CompileError& e) {
    return "E compile: " + e.message;
  } catch (const ErrorException& e) {
    return "E " + e.error.subsystem + "/" + std::to_string(e.error.sub_code) + " " + e.error.operation;
  }
}

// Work areas held in memory: numbered 1, 2, ... in the order they are
// added, each with its alias and fields. Installed in the running runtime
// for its lifetime.
class FakeFields final : public FieldResolver {
 public:
  struct Field {
    char type;
    Value value;
  };

  FakeFields() { rt().fields = this; }
  ~FakeFields() override { rt().fields = nullptr; }

  void add_area(std::string alias) { areas_.push_back({upper_name(alias), {}}); }
  void add_field(std::string alias, std::string name, char type, Value v) {
    area(alias)->fields[upper_name(name)] = Field{type, std::move(v)};
  }
  Value field(std::string alias, std::string name) { return area(alias)->fields.at(upper_name(name)).value; }
  void set_current(int n) { current_ = n; }
  int current() const { return current_; }
  std::string current_alias() const { return current_ > 0 ? areas_[current_ - 1].alias : ""; }

  bool get(std::string_view alias, std::string_view name, Value& out) override {
    Area* a = alias.empty() ? current_area() : area(alias);
    if (!a) return false;
    auto it = a->fields.find(upper_name(name));
    if (it == a->fields.end()) return false;
    out = it->second.value;
    return true;
  }
  bool put(std::string_view alias, std::string_view name, const Value& v) override {
    Area* a = alias.empty() ? current_area() : area(alias);
    if (!a) return false;
    auto it = a->fields.find(upper_name(name));
    if (it == a->fields.end()) return false;
    it->second.value = v;
    return true;
  }
  char type_of(std::string_view alias, std::string_view name) override {
    Area* a = alias.empty() ? current_area() : find(alias);
    if (!a) return 0;
    auto it = a->fields.find(upper_name(name));
    return it == a->fields.end() ? 0 : it->second.type;
  }
  int select(std::string_view alias) override {
    const int previous = current_;
    if (!alias.empty() && alias.size() < 6 && alias.find_first_not_of("0123456789") == std::string_view::npos) {
      current_ = std::stoi(std::string(alias));  // an area with no table when beyond the last
    } else {
      area(alias);
      for (std::size_t i = 0; i < areas_.size(); ++i) {
        if (areas_[i].alias == upper_name(alias)) current_ = static_cast<int>(i + 1);
      }
    }
    return previous;
  }
  void restore(int previous_area) override { current_ = previous_area; }

 private:
  struct Area {
    std::string alias;
    std::map<std::string, Field> fields;
  };
  Area* find(std::string_view alias) {
    for (Area& a : areas_) {
      if (a.alias == upper_name(alias)) return &a;
    }
    return nullptr;
  }
  Area* area(std::string_view alias) {
    if (Area* a = find(alias)) return a;
    Error e = Error::generic(ErrorCode::NoAlias, "BASE", 1002, "Alias does not exist");
    e.operation = std::string(alias);
    raise_fatal(std::move(e));
  }
  Area* current_area() {
    return current_ >= 1 && current_ <= static_cast<int>(areas_.size()) ? &areas_[current_ - 1] : nullptr;
  }

  std::vector<Area> areas_;
  int current_ = 0;
};

// Gives the running runtime a registry of its own, holding the runtime's
// routines, so a test may add routines without touching other tests.
inline Registry& own_registry() {
  auto r = std::make_shared<Registry>();
  register_runtime_functions(*r);
  rt().registry = r;
  return *r;
}

}  // namespace xb::testing
