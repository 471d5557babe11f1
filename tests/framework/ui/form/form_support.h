// Fixtures for the form tests: forms built from a table of fields over
// PUBLIC variables, run headless as a pop-up, and a probe key (F10) that
// notes, from inside the running form, the field being read, the bottom
// row and the statuses.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/term/get.h"

namespace ui::form::testing {

using ui::testing::Console;

struct Field {
  std::string var;
  Value initial;
  std::string picture;
  int status = kValid;
  std::string valid;  // post-validation expression text ("" none)
  bool blind = false;
};

inline Value compiled(const std::string& text) { return text.empty() ? Value() : Value(xb::compile(text)); }

struct Form {
  Value items{xb::make_array()};
  std::vector<xb::GetPtr> gets;
  Value state = make_record({Value(1)});

  // Field i at row i (from 0) column 12 of the client area, with a label
  // say item before it.
  explicit Form(const std::vector<Field>& fields) {
    int row = 0;
    for (const Field& f : fields) {
      xb::rt().vars.declare_public(f.var, f.initial);
      auto& list = items.arr().items;
      const std::string label = f.var + ":";
      list.push_back(make_record({Value(row), Value(1), Value(xb::make_block([label](std::span<const Value>) {
                                                         return Value(label);
                                                       })),
                                  Value("")}));
      auto g = xb::make_get(row, 12, xb::var_block(f.var), f.var, f.picture);
      g->post_block = compiled(f.valid);
      g->cargo = GetCargo::make("Ajutor " + f.var, Value(), f.status, f.blind).value();
      list.emplace_back(std::static_pointer_cast<xb::Object>(g));
      gets.push_back(g);
      ++row;
    }
  }
  GetCargo cargo(std::size_t i) const { return GetCargo::of(*gets[i]); }
  Value window(const std::string& type = "") const {
    return H_NEWGETWINDOW(type, Value(5), Value(10), Value(16), Value(60), Value(""), Value(), items, state);
  }
  Value run(const std::string& type = "") const { return H_POPUPWINDOW(window(type)); }
};

inline Value var(const std::string& name) { return xb::rt().vars.get(name); }

// The key of the probe (and of other test actions run inside a form).
inline constexpr int kF10 = xb::key::f_key(10);

// F10 inside a form notes "<READVAR>|<bottom row trimmed>".
struct Probe {
  std::vector<std::string> seen;
  explicit Probe(Console& c) {
    H_SETGLOBALKEY(H_NEWKEY(Value(kF10), "", native([this, &c](std::span<const Value>) {
                              std::string row = trim(c.row_text(xb::screen().max_row()));
                              seen.push_back(xb::call("READVAR", {}).str_or() + "|" + row);
                              return Value();
                            })));
  }
  std::string field(std::size_t i) const { return i < seen.size() ? seen[i].substr(0, seen[i].find('|')) : "?"; }
  std::string row(std::size_t i) const { return i < seen.size() ? seen[i].substr(seen[i].find('|') + 1) : "?"; }
};

}  // namespace ui::form::testing
