/*
 * Copies rows from one open work area to another in stages: find the source and load both sets of
 * descriptors, pair the columns, lock the target, then make one of two passes. The pairs are fixed
 * before any row is read, and both passes write through copy_columns; they differ in how the
 * target row is chosen, by key or from a list of record numbers. Conditions and keys are evaluated
 * against the selected area, so the right area is selected before each evaluation. Numbers too
 * wide for their column are collected throughout and reported in one message at the end.
 */
#include "engine/file_copy.h"

#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/record_variables.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

using xb::Value;

// Column positions in the source and target tables; a negative one means the column was not found,
// and such a pair is not kept.
struct CopyPair {
  int from = -1, to = -1;
};

// The id without its two-character file code, so "AB12" and "CD12" both give "12". The min keeps
// substr from throwing on an id shorter than two characters.
std::string copy_suffix(const FieldDescriptor& d) { return xb::trim(d.id()).substr(std::min<std::size_t>(2, xb::trim(d.id()).size())); }

std::vector<FieldDescriptor> copy_fields(int entry) {
  std::vector<FieldDescriptor> out;
  const Value& list = file_entry(entry).descriptors();
  if (list.is_array())
    for (const Value& item : list.arr().items) out.emplace_back(item);
  return out;
}

// No block means no condition and accepts the row; a result that is not logical rejects it.
bool copy_holds(const xb::BlockPtr& b) {
  if (!b) return true;
  const Value v = b->call({});
  return v.is_logical() && v.logical();
}

// The source's condition: its field ids become its columns.
xb::BlockPtr copy_condition(const std::string& text) {
  const std::string t = translate_ids(text, declared_codes(), [](std::string_view id) { return field_column(id); });
  return xb::trim(t).empty() ? nullptr : xb::compile(t);
}

// A number wider than the target's field is kept as asterisks, and so is
// one the source holds marked so (it reads as 0); its column is added to
// `too_wide`.
void copy_columns(xb::table::WorkArea& from, xb::table::WorkArea& to, const std::vector<CopyPair>& pairs,
                  std::vector<std::string>& too_wide) {
  for (const CopyPair& p : pairs) {
    if (too_wide_marked(from, p.from)) put_too_wide_mark(to, p.to, too_wide);
    else put_column_value(to, p.to, from.get(p.from), too_wide);
  }
  // Once for each record written, after its columns, not once for each column.
  bump_update_counter(to);
}

}  // namespace

bool copy_from_file(const Value& source, const Value& condition, const Value& mode) {
  const std::string code = xb::trim(source.str_or());
  const std::string here = current_code();
  if (code == here) return false;
  const int entry = find_file(code);
  if (entry == 0) {
    ui::H_MESERR("Referinta incorecta: \"" + code + "\"", 0);
    return false;
  }
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area || !load_descriptors() || !load_descriptors_of(entry)) return false;
  // The source's area number is held in a variable named from the lower-cased code: "AB" is looked
  // up as fil_ab. A value that is not a number is treated as a file not open.
  const Value slot = xb::rt().vars.get("fil_" + [&] {
    std::string s = code;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }());
  xb::table::WorkArea* from = slot.is_number() ? xb::table::work_areas().find(static_cast<int>(slot.num())) : nullptr;
  if (!from) {
    ui::H_MESERR(code + "- fisier nedeschis", 0);
    return false;
  }

  std::vector<CopyPair> pairs;
  const std::vector<FieldDescriptor> theirs = copy_fields(entry);
  for (const FieldDescriptor& mine : copy_fields(current_file())) {
    if (!mine.open()) continue;
    for (const FieldDescriptor& other : theirs)
      if (other.open() && other.type() == mine.type() && copy_suffix(other) == copy_suffix(mine)) {
        CopyPair p{from->field_index(field_column(other.id())), area->field_index(field_column(mine.id()))};
        // A field described in the catalog but missing from either table is left out here, so
        // copy_columns can use its indexes unchecked.
        if (p.from >= 0 && p.to >= 0) pairs.push_back(p);
      }
  }
  const xb::BlockPtr keep_if = copy_condition(condition.str_or());
  // A mode that is not a string counts as empty and so takes the keyed pass.
  const std::string text_mode = mode.is_string() ? xb::trim(mode.str()) : std::string();
  // The upper-case copy serves only to recognise "T". The condition is compiled from text_mode,
  // since changing case would alter string literals inside it.
  std::string upper_mode = text_mode;
  for (char& c : upper_mode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  // An exclusive or already locked target is used as it is, and CopyUnlock releases the lock on
  // leaving only if it was taken here.
  const bool had_lock = area->exclusive() || area->file_locked();
  if (!had_lock && !area->lock_file()) return false;
  struct CopyUnlock {
    xb::table::WorkArea& a;
    bool own;
    ~CopyUnlock() {
      if (own) a.unlock();
    }
  } unlock{*area, !had_lock};
  xb::AreaGuard keep_source(*from);
  const std::uint32_t back_to = area->recno();
  std::vector<std::string> too_wide;  // said once, at the end
  const int order = area->order();
  if (upper_mode.empty() || upper_mode == "T") {
    // The target's order-1 key is rewritten to the source's columns, so it can be computed on a
    // source row and sought in the target. Without an order there is no key, nothing is ever
    // found, and each accepted row is appended.
    const std::string key_text = area->order_count() > 0 ? retarget_columns(area->order_key(1), here, code) : "";
    const xb::BlockPtr key = key_text.empty() ? nullptr : xb::compile(key_text);
    if (area->order_count() > 0) area->set_order(1);
    for (from->go_top(); !from->eof(); from->skip(1)) {
      // Selected again on each turn, because the condition and the key read their columns from the
      // selected area.
      xb::table::work_areas().select(from->number());
      if (from->deleted() || !copy_holds(keep_if)) continue;
      const Value k = key ? key->call({}) : Value();
      const bool found = key && area->seek(k) && !area->eof();
      if (!found) {
        if (!area->append(false)) break;
      } else if (upper_mode == "T") {
        continue;
      }
      copy_columns(*from, *area, pairs, too_wide);
    }
    area->flush();
    area->set_order(order);
    // The order is restored first, then the record the target stood on before the copy.
    area->go_to(back_to);
  } else {
    const xb::BlockPtr target_if = xb::compile(text_mode);
    // Record numbers are collected before anything is written: overwriting during the scan could
    // change which rows meet the condition, or where they come in the order.
    std::vector<std::uint32_t> targets;
    xb::table::work_areas().select(area->number());
    for (area->go_top(); !area->eof(); area->skip(1))
      if (!area->deleted() && copy_holds(target_if)) targets.push_back(area->recno());
    std::size_t next = 0;
    for (from->go_top(); !from->eof(); from->skip(1)) {
      xb::table::work_areas().select(from->number());
      if (from->deleted() || !copy_holds(keep_if)) continue;
      // With 3 targets and 5 source rows, three are overwritten and two appended. With 2 source
      // rows, the third target is left for the loop below.
      if (next < targets.size()) area->go_to(targets[next++]);
      else if (!area->append(false)) break;
      copy_columns(*from, *area, pairs, too_wide);
    }
    // Appending starts only when the targets are used up, so records are removed here only if the
    // source had fewer rows than targets.
    for (; next < targets.size(); ++next) {
      area->go_to(targets[next]);
      area->remove();
    }
    area->flush();
    area->set_order(order);
    // Ends on the last record instead of going back to back_to, which may be among those just
    // removed.
    area->go_bottom();
  }
  xb::table::work_areas().select(area->number());
  if (const std::string said = too_wide_message(too_wide); !said.empty()) ui::H_MESERR(said, 0);
  return true;
}

void register_file_copy(xb::Registry& r) {
  r.add("FIS_ADAUGARE", [](xb::Args& a) { return Value(copy_from_file(a[0], a[1], a[2])); });
}

}  // namespace engine
