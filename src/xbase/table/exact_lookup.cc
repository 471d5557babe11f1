#include "xbase/table/exact_lookup.h"

#include "xbase/runtime.h"
#include "xbase/setting_guard.h"

namespace xb::table {

ExactLookup::ExactLookup(WorkArea& area, const Value& key)
    : area_(area), recno_(area.recno()), order_(area.order()) {
  try {
    area.set_order(1);
    const SettingGuard exact(rt().settings.softseek, false);
    found_ = area.seek(key, /*soft=*/false);
  } catch (...) {
    put_back();
    throw;
  }
}

ExactLookup::~ExactLookup() noexcept { put_back(); }

void ExactLookup::put_back() noexcept {
  try {
    area_.set_order(order_);
    area_.go_to(recno_);
  } catch (...) {
    // Nothing escapes; the area stays where the lookup left it.
  }
}

}  // namespace xb::table
