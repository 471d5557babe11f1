#include "framework/ui/form/supplementary_fields.h"

#include <cstdio>
#include <string>

#include "framework/ui/records.h"
#include "framework/ui/window.h"

namespace ui::form {

std::string hidden_fields_text(int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", number);
  return std::string("Campuri neafisate: ").append(digits);
}

xb::Value H_CSSAYA(int number, int row, const xb::Value& items) {
  const xb::Value& list = items.deref();
  if (!list.is_array()) return items;
  const std::string text = hidden_fields_text(number);
  list.arr().items.push_back(make_record(
      {xb::Value(row), xb::Value(1), native([text](std::span<const xb::Value>) { return xb::Value(text); }),
       xb::Value("")}));
  return list;
}

void register_supplementary_functions(xb::Registry& r) {
  r.add("H_CSSAYA", [](xb::Args& a) {
    return H_CSSAYA(static_cast<int>(a.integer(0)), static_cast<int>(a.integer(1)), a[2]);
  });
}

}  // namespace ui::form
