/*
 * Builds and completes the records that GETs carry: both factories fill slots from one table of
 * defaults, so a completed foreign record and a new one agree on what an unset slot means.
 */
#include "framework/ui/form/cargo.h"

namespace ui::form {

namespace {

xb::Value default_of(std::size_t slot) {
  switch (slot) {
    case 1:
    case 3:
      return xb::Value("");
    case 4:
      return xb::Value(static_cast<int>(kValid));
    case 5:
      return xb::Value(false);
    case 6:
      // A new array per call, so no two records share their dependants.
      return xb::Value(xb::make_array());
    default:
      return xb::Value();
  }
}

}  // namespace

GetCargo GetCargo::of(xb::Get& get) {
  if (!get.cargo.deref().is_array()) get.cargo = xb::Value(xb::make_array());
  GetCargo c(get.cargo);
  auto& items = c.array()->items;
  // Only missing slots are appended: a record of five keeps them and gains slots 6 and 7.
  for (std::size_t i = items.size() + 1; i <= kSlots; ++i) items.push_back(default_of(i));
  return c;
}

GetCargo GetCargo::make(std::string help, xb::Value f1_block, int status, bool blind) {
  GetCargo c(RecordView::make(kSlots));
  for (std::size_t i = 1; i <= kSlots; ++i) c.set(i, default_of(i));
  c.set(1, xb::Value(std::move(help)));
  c.set(2, std::move(f1_block));
  c.set_status(status);
  c.set(5, xb::Value(blind));
  return c;
}

}  // namespace ui::form
