/*
 * Compares each record of the current file with its predecessor of the same key and sets a target
 * field by the outcome. The expressions are compiled first, then one pass evaluates the key for
 * the records the filter accepts and a stable sort orders them. A second pass visits them in that
 * order, runs the tests and writes the target. Expressions see a record through the private
 * variables that read_record_variables fills, so that call must come before any block is
 * evaluated.
 */
#include "engine/successive_values.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/operation_pass.h"
#include "engine/record_fields.h"
#include "engine/record_variables.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Value;

// Both blocks are evaluated on the current record: the result of keep waits for the next record,
// that of compare is set against the value kept from the previous one.
struct SuccessiveTest {
  std::string op;
  xb::BlockPtr keep, compare;
};

struct SuccessiveRecord {
  Value key;
  std::uint32_t recno = 0;
};

// Numbers and dates compare by value; any other pair, mixed types included, compares by str_or().
bool successive_less(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) return a.num() < b.num();
  if (a.is_date() && b.is_date()) return a.date() < b.date();
  return a.str_or() < b.str_or();
}

// Derived from the ordering, so that records count as one key exactly when the sort treats them as
// ties.
bool successive_equal(const Value& a, const Value& b) { return !successive_less(a, b) && !successive_less(b, a); }

// An expression text of the call; one that does not compile raises the
// runtime's syntax error, as a stored formula's would.
xb::BlockPtr successive_block(const Value& text) {
  // A blank text compiles as NIL. For a text that fails to compile, evaluating it raises the
  // error; the NIL block serves if that evaluation returns.
  const std::string t = xb::trim(text.str_or());
  const xb::BlockPtr b = xb::try_compile(t.empty() ? std::string("NIL") : t);
  if (!b) xb::eval_text(t);
  return b ? b : xb::compile("NIL");
}

}  // namespace

bool successive_values(const Value& key, const Value& tests, const Value& target, const Value& value) {
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area || !load_descriptors()) return true;
  const xb::BlockPtr key_block = successive_block(key);
  std::vector<SuccessiveTest> checks;
  if (tests.is_array())
    for (const Value& t : tests.arr().items) {
      if (!t.is_array() || t.arr().size() < 3 || !t.arr().items[0].is_string()) continue;
      checks.push_back({xb::trim(t.arr().items[0].str()), successive_block(t.arr().items[1]),
                        successive_block(t.arr().items[2])});
    }
  std::optional<FieldDescriptor> field;
  // Ids are compared at six characters in upper case, so "g33" is looked for as "G33" and three
  // blanks.
  std::string wanted = xb::padded(xb::trim(target.str_or()), 6);
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Value& item : current_entry().descriptors().arr().items)
    if (FieldDescriptor(item).id() == wanted) field.emplace(item);
  if (!field) return true;
  const std::string name = xb::trim(field->id());
  const Value empty = empty_field_value(*field);
  const bool value_empty = value.is_string() && xb::trim(value.str()).empty();
  // The empty text fits any field type, since it stands for the field's own empty value; other
  // values must have the field's runtime type.
  const std::string want_type = runtime_type_of_field(std::string(1, field->type()), "D");
  const bool value_fits = value_empty || std::string(1, value.type_letter()) == want_type;

  xb::AreaGuard keep(*area);
  xb::table::work_areas().select(area->number());
  const bool had_lock = area->exclusive() || area->file_locked();
  if (!had_lock && !area->lock_file()) return false;
  // The field variables and OP1/OP2 are private to this call, so variables of the same name in the
  // caller are not overwritten.
  xb::PrivateFrame frame;
  declare_record_variables(frame);
  frame.declare("OP1");
  frame.declare("OP2");
  init_fields();

  std::vector<SuccessiveRecord> rows;
  // Order 0 reads in record order, which the stable sort then preserves among equal keys.
  area->set_order(0);
  for (area->go_top(); !area->eof(); area->skip(1)) {
    if (area->deleted() || !operation_filter_accepts(*area, false)) continue;
    read_record_variables(*area);
    rows.push_back({key_block->call({}), area->recno()});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SuccessiveRecord& a, const SuccessiveRecord& b) { return successive_less(a.key, b.key); });
  // Example with the operator "<=" and one field used for both expressions: values 3, 5, 4 under
  // one key. The first has no predecessor, 3 <= 5 holds, 5 <= 4 fails, so the third record is
  // marked.
  std::vector<Value> kept(checks.size());
  std::vector<std::string> too_wide;  // said once, at the end
  for (std::size_t i = 0; i < rows.size(); ++i) {
    area->go_to(rows[i].recno);
    read_record_variables(*area);
    bool failed = false;
    if (i > 0 && successive_equal(rows[i].key, rows[i - 1].key)) {
      for (std::size_t t = 0; t < checks.size() && !failed; ++t) {
        xb::rt().vars.assign("OP1", kept[t]);
        xb::rt().vars.assign("OP2", checks[t].compare->call({}));
        // The operator is text from the caller, so the comparison is evaluated as an expression
        // over OP1 and OP2; a result that is not logical counts as failed.
        const Value ok = xb::eval_text("OP1 " + checks[t].op + " OP2");
        failed = !(ok.is_logical() && ok.logical());
      }
    }
    // Refreshed after a failure and at a new key too, so the next record is measured against its
    // direct predecessor.
    for (std::size_t t = 0; t < checks.size(); ++t) kept[t] = checks[t].keep->call({});
    if (!failed || value_empty) xb::rt().vars.assign(name, empty);
    else if (value_fits) xb::rt().vars.assign(name, value);
    else ui::H_MESERR(field->id() + " - tip cimp # tip valoare", 0);
    write_record_variables(*area, RecordWrite{true, &too_wide});
  }
  area->flush();
  if (const std::string said = too_wide_message(too_wide); !said.empty()) ui::H_MESERR(said, 0);
  if (!had_lock) area->unlock();
  return true;
}

void register_successive_values(xb::Registry& r) {
  r.add("FIS_VALSUC", [](xb::Args& a) { return Value(successive_values(a[0], a[1], a[2], a[3])); });
}

}  // namespace engine
