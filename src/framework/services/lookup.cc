/*
 * Looks up a code in the current table, by index or by a scan from the top, and treats an index
 * hit on an unfit record as damage that ends the program. The record and order are saved first;
 * the order is put back at the end, the record only after a miss.
 */
#include "framework/services/lookup.h"

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

// Without a block every record passes; with one, anything but a logical true refuses it.
bool accepted(const xb::Value& validity) {
  if (!validity.is_block()) return true;
  const xb::Value v = xb::eval(validity);
  return v.is_logical() && v.logical();
}

}  // namespace

bool seek_or_end(xb::table::WorkArea& area, const xb::Value& code, bool soft, const std::string& user_name) {
  // The error block is set aside so that an error in the seek arrives at the handlers below. Each
  // way out puts it back, before H_END too.
  xb::Value block = xb::rt().error_block;
  xb::rt().error_block = xb::Value();
  try {
    const bool hit = area.seek(code, soft);
    xb::rt().error_block = block;
    return hit;
  } catch (const xb::ErrorException& e) {
    xb::rt().error_block = block;
    if (e.error.gen_code == xb::ErrorCode::Corruption) H_END(1, "Indecsii fisierului " + user_name + " distrusi !");
    xb::raise_fatal(e.error);
  } catch (...) {
    xb::rt().error_block = block;
    throw;
  }
}

bool H_VFCODE(const xb::Value& code, const xb::Value& validity, int order) {
  xb::table::WorkArea& area = xb::table::current_table();
  const std::uint32_t saved_record = area.recno();
  const int saved_order = area.order();
  bool found = false;
  if (order > 0) {
    area.set_order(order);
    const int slot = slot_of_area(area.number());
    const std::string user_name = slot ? slot_user_name(slot) : area.alias();
    const bool hit = seek_or_end(area, code, xb::rt().settings.softseek, user_name);
    // The exact result of the seek decides about damage, never a near miss.
    if (hit && (!accepted(validity) || area.deleted())) {
      // The order is restored first because H_END does not come back here.
      area.set_order(saved_order);
      H_END(1, "Indecsii fisierului " + user_name + " distrusi !");
    }
    // A soft seek that missed but stopped on a later record counts as found; only the end of the
    // table does not.
    found = !area.eof();
  } else {
    area.set_order(0);
    area.go_top();
    for (; !area.eof(); area.skip(1)) {
      // The deleted mark is tested first, so the block is not evaluated on deleted records.
      if (!area.deleted() && accepted(validity)) break;
    }
    found = !area.eof();
  }
  if (!found) area.go_to(saved_record);
  area.set_order(saved_order);
  return found;
}

void register_lookup_functions(xb::Registry& r) {
  r.add("H_VFCODE", [](xb::Args& a) -> xb::Value {
    return xb::Value(H_VFCODE(a[0], a[1], static_cast<int>(a.integer(2, 0))));
  });
}

}  // namespace services
