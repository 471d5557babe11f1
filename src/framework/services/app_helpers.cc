/*
 * Offers stored expressions a few helpers for screens: one rewrites menu texts in place to move a
 * mark, one normalises a parameter's list of texts, and the others are thin registered wrappers.
 * No state is kept here between calls.
 */
#include "framework/services/app_helpers.h"

#include <algorithm>

#include "framework/services/params.h"
#include "framework/ui/question.h"
#include "framework/ui/kind_support.h"

namespace services {

using xb::Value;

namespace {

// The text slot of an item: a text item itself, or a PCmd's first slot.
Value* item_text(Value& item) {
  if (item.is_string()) return &item;
  if (item.is_array() && !item.arr().items.empty() && item.arr().items[0].is_string()) return &item.arr().items[0];
  return nullptr;
}

}  // namespace

// The texts change inside the caller's own array. With {" Open", " Save"} and n = 2 the second
// becomes chr(16) + "Save" and "Save" is returned. An n of 0 clears the mark everywhere and
// returns "".
std::string X_MARCPDOPT(const Value& items, int n) {
  if (!items.is_array()) return {};
  std::string chosen;
  auto& list = items.arr().items;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Value* text = item_text(list[i]);
    if (text == nullptr) continue;
    std::string t = text->str();
    // An empty text gets one blank first, because a later step writes to its first character.
    if (t.empty()) t.assign(1, ' ');
    const bool mark = static_cast<int>(i) + 1 == n;
    t[0] = mark ? '\x10' : ' ';
    if (mark) chosen = t.substr(1);
    *text = Value(t);
  }
  return chosen;
}

Value X_READ_HLPCOL(const std::string& section, const std::string& name) {
  const Value v = XPARAM_V(section, name, Value(xb::make_array({})));
  std::vector<Value> out;
  if (v.is_array()) {
    for (const Value& e : v.arr().items) {
      if (!e.is_string()) continue;
      // "Cod Fiscal" becomes "codfiscal"; skipped elements leave no gap in the result.
      std::string t = ui::lower(e.str());
      t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
      out.emplace_back(t);
    }
  }
  return Value(xb::make_array(std::move(out)));
}

void register_app_helper_functions(xb::Registry& r) {
  using xb::Args;
  r.add("X_MARCPDOPT", [](Args& a) { return Value(X_MARCPDOPT(a[0], static_cast<int>(a.integer(1)))); });
  r.add("X_READ_HLPCOL", [](Args& a) { return X_READ_HLPCOL(a.str(0), a.str(1)); });
  r.add("X_MESQRY", [](Args& a) {
    // The third argument supplies the starting answer and also receives the final one, whatever
    // the result.
    std::string answer = a.str(2);
    const bool ok = ui::H_MESQRY(a.str(0), a.str(1), answer);
    a.set(2, Value(answer));
    return Value(ok);
  });
  r.add("X_FILEMAN", [](Args&) { return Value(); });
}

}  // namespace services
