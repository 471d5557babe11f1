/*
 * Looks a code up in the caller's lists and asks the block only on a miss, storing the answer in
 * the same arrays, so the next call finds it.
 */
#include "framework/ui/browse/code_name.h"

#include <algorithm>

#include "xbase/runtime.h"

namespace ui::browse {

using xb::Value;

Value H_CODENAME(const Value& codes_value, const Value& names_value, const Value& code, const Value& lookup) {
  const Value codes_ref = codes_value.deref();
  const Value names_ref = names_value.deref();
  if (!codes_ref.is_array() || !names_ref.is_array() || codes_ref.arr().items.empty()) {
    return xb::eval(lookup, {code});
  }
  auto& codes = codes_ref.arr().items;
  auto& names = names_ref.arr().items;
  if (codes.size() == 1) codes.emplace_back(3);
  names.resize(std::max<std::size_t>(names.size(), 2), Value(""));
  const std::size_t capacity = std::max<std::size_t>(3, static_cast<std::size_t>(codes[0].num_or(3)));
  for (std::size_t i = 2; i < codes.size(); ++i) {
    // A code with no matching name entry gives NIL without asking the block.
    if (xb::equal(codes[i], code, true)) return i < names.size() ? names[i] : Value();
  }
  // Evaluated before the new pair is stored, so a block that throws leaves no half entry.
  const Value name = xb::eval(lookup, {code});
  if (codes.size() < capacity) {
    codes.push_back(code);
    // Trims or pads names so both entries share an index.
    names.resize(codes.size() - 1);
    names.push_back(name);
    return name;
  }
  std::size_t slot = static_cast<std::size_t>(codes[1].num_or(3));
  if (slot < 3 || slot > capacity) slot = 3;
  codes[slot - 1] = code;
  if (names.size() < slot) names.resize(slot);
  names[slot - 1] = name;
  // With capacity 5, slot 4 advances to 5 and slot 5 returns to 3.
  codes[1] = Value(static_cast<int>(slot >= capacity ? 3 : slot + 1));
  return name;
}

}  // namespace ui::browse
