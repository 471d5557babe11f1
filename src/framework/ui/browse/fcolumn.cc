/*
 * Checks and builds the column records of a browse, and turns such a record into the Column that
 * the browse model works on; the record keeps the filter text and offset between runs.
 */
#include "framework/ui/browse/fcolumn.h"

#include "framework/ui/records.h"
#include "framework/ui/window.h"

namespace ui::browse {

using xb::Value;

Column FColumn::column() const {
  Column c;
  c.heading = heading();
  c.value = slot(kValue);
  c.picture = text(kPicture);
  c.flags = text(kFlags);
  c.predicate = slot(kPredicate);
  c.text = filter_text();
  if (slot(kOrder).is_number()) c.order = static_cast<int>(slot(kOrder).num());
  c.f1 = slot(kF1);
  // H_NEWFCOLUMN makes nine slots, so the seek block is taken only when set_seek has supplied one.
  if (slot(kSeek).is_block()) c.seek = slot(kSeek);
  return c;
}

Value H_NEWFCOLUMN(const Value& heading, const Value& value, const Value& picture, const Value& flags,
                   const Value& predicate, const Value& text, const Value& order, const Value& f1) {
  const auto text_or_nil = [](const Value& v) { return v.is_nil() || v.is_string(); };
  const auto block_or_nil = [](const Value& v) { return v.is_nil() || v.is_block(); };
  if (!heading.is_string() || !value.is_block() || !text_or_nil(picture) || !text_or_nil(flags) ||
      !block_or_nil(predicate) || !text_or_nil(text) || !(order.is_nil() || order.is_number()) ||
      !block_or_nil(f1)) {
    misuse("Parametrii obiectului FColumn incorecti");
  }
  // NIL texts are stored as empty strings, while a missing predicate, order or F1 block stays NIL.
  // The offset is 0 until the window's geometry sets it.
  return make_record({heading, value, Value(picture.str_or()), Value(flags.str_or()), predicate,
                      Value(text.str_or()), order, f1, Value(0)});
}

}  // namespace ui::browse
