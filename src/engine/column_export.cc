/*
 * Builds the list of source fields to export from CMPF, then walks the chosen source records and
 * calls export_record once or twice per field. build_column_entries supplies the entries, which
 * must stay alive during run_column_export because ColumnState holds a pointer to the current one.
 * The formulas computed inside the callback come back through column_operand, which chooses the
 * formula on its first call and may ask for a second pass. column_value_was_empty then reports on
 * that computation.
 */
#include "engine/column_export.h"

#include <optional>

#include "engine/catalog_layouts.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/export_formula_text.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/imports.h"
#include "framework/services/end.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

using xb::Value;

struct ColumnState {
  bool active = false;
  xb::table::WorkArea* source = nullptr;
  const ColumnEntry* entry = nullptr;
  int list = 0;             // 0 or 1: the operand list in use
  bool second_pending = false;
  bool chosen = false;
  std::size_t formula = 0;
  bool empty_value = false;
};

ColumnState& column_state() { return xb::rt().state<ColumnState>(); }

[[noreturn]] void column_abort(const std::string& message) {
  ui::H_MESERR(message, 0);
  throw xb::Break{Value(2)};
}

std::string column_text(xb::table::WorkArea& a, const char* column) {
  const int i = a.field_index(column);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

// Operand positions are kept: an empty one in the middle stays as nullptr and trailing ones go.
// Operands a, blank, b, blank give three slots, and a list of blanks alone ends up empty, which is
// what column_choose tests.
std::vector<xb::BlockPtr> column_compile(const ExportOperands& ops) {
  std::vector<xb::BlockPtr> out;
  for (const std::string& text : ops) {
    const std::string t = xb::trim(text);
    out.push_back(t.empty() ? nullptr : xb::compile(translate_ids(t, declared_codes(), import_call)));
  }
  while (!out.empty() && !out.back()) out.pop_back();
  return out;
}

std::string column_code_text() {
  const Value v = xb::rt().vars.exists("CODCIMP") ? xb::rt().vars.get("CODCIMP") : Value();
  return v.str_or();
}

// The comparison is on raw bytes, so padding in the condition value counts: the value "A" takes a
// TIPF of "A1", the value "A " does not. Rows are tried in the order they were read, so a "~" row
// hides those after it.
void column_choose(ColumnState& st) {
  const ColumnEntry& e = *st.entry;
  const std::string value = e.condition < 0 ? std::string("~") : std::string(st.source->raw(e.condition));
  std::optional<std::size_t> pick;
  for (std::size_t i = 0; i < e.formulas.size() && !pick; ++i) {
    const std::string& tipf = e.formulas[i].tipf;
    if (tipf.starts_with("~") || tipf.compare(0, value.size(), value) == 0) pick = i;
  }
  if (!pick) column_abort("Formula de export absent. Cimp: " + column_code_text() + ", valoare conditie: " + value + " !");
  st.chosen = true;
  st.formula = *pick;
  if (st.list == 0) {
    const ColumnFormula& f = e.formulas[*pick];
    if (f.lists[0].empty() && f.lists[1].empty()) throw xb::Break{Value(1)};
    if (f.lists[0].empty()) st.list = 1;
    else if (!f.lists[1].empty()) st.second_pending = true;
  }
}

}  // namespace

// True also covers having nothing to export: an unknown source, descriptors that do not load or a
// CMPF that does not open leave `out` as it was. On false, `out` may already hold entries from
// earlier rows.
bool build_column_entries(const std::string& source_code, const std::string& export_code, xb::table::WorkArea& source,
                          std::vector<ColumnEntry>& out) {
  const int entry = find_file(source_code);
  if (entry == 0 || !load_descriptors_of(entry)) return true;
  std::vector<FieldDescriptor> fields;
  for (const Value& item : file_entry(entry).descriptors().arr().items) fields.emplace_back(item);
  // Pads the id to six characters for the comparison. The pointers stay valid because `fields`
  // does not grow after this.
  const auto field_of = [&](const std::string& id) -> const FieldDescriptor* {
    const std::string wanted = xb::padded(id, 6);
    for (const FieldDescriptor& d : fields)
      if (d.id() == wanted) return &d;
    return nullptr;
  };
  std::size_t export_slot = 0;
  const std::vector<std::string>& codes = export_codes();
  while (export_slot < codes.size() && codes[export_slot] != export_code) ++export_slot;

  services::TableUse cmpf;
  if (!cmpf.open(Value(std::string(kCmpfAlias)), "R")) return true;
  xb::table::WorkArea* a = xb::table::work_areas().find(kCmpfAlias);
  if (!a) return true;
  a->set_order(a->order_count() > 0 ? 1 : 0);
  if (a->order_count() > 0) a->seek(Value(source_code), true);
  else a->go_top();
  for (; !a->eof() && column_text(*a, "COMP").starts_with(source_code); a->skip(1)) {
    if (a->deleted() || xb::trim(column_text(*a, "FEXP")) != export_code) continue;
    const std::string id = xb::trim(column_text(*a, "COMP"));
    // Looks at the last entry alone, so the rows of one field must be adjacent; rows apart would
    // give the field two entries.
    if (out.empty() || out.back().id != id) {
      const FieldDescriptor* d = field_of(id);
      if (!d) {
        ui::H_MESERR("Eroare: " + id + " inexistent in definitii dar cu formule de export asociate !", 0);
        return false;
      }
      ColumnEntry e;
      e.id = id;
      // -1 when the source table lacks the column; CIMP(0) then gives NIL, which counts as empty.
      e.column = source.field_index(field_column(d->id()));
      e.description = xb::trim(d->description());
      const Value cond = export_slot < codes.size() ? d->export_condition(export_slot) : Value();
      const std::string cond_id = xb::trim(cond.str_or());
      if (!cond_id.empty()) {
        if (!field_of(cond_id)) {
          ui::H_MESERR("Eroare: " + cond_id + " inexistent in definitii dar cimp conditie pt. " + export_code + " " + id +
                           " !",
                       0);
          return false;
        }
        e.condition = source.field_index(field_column(cond_id));
      }
      out.push_back(std::move(e));
    }
    const std::string fcalc = column_text(*a, "FCALC");
    ColumnFormula f;
    f.tipf = column_text(*a, "TIPF");
    for (int list = 1; list <= 2; ++list) {
      const std::optional<ExportOperands> ops = read_export_operands(fcalc, list);
      if (!ops) services::H_END(1, "de structura in formula de export !");
      f.lists[list - 1] = column_compile(*ops);
    }
    out.back().formulas.push_back(std::move(f));
  }
  cmpf.close();
  return true;
}

bool run_column_export(xb::table::WorkArea& source, const std::vector<ColumnEntry>& entries,
                       const std::vector<std::uint32_t>& records, const std::function<bool()>& export_record) {
  ColumnState& st = column_state();
  // Clears the state on every way out, an exception included, so no pointer to the source or an
  // entry is kept after the call.
  struct Reset {
    ColumnState& st;
    ~Reset() { st = ColumnState{}; }
  } reset{st};
  st.active = true;
  st.source = &source;
  for (const std::uint32_t recno : records) {
    for (const ColumnEntry& e : entries) {
      // Positioned again for each entry, so a move of the source during the previous export record
      // does no harm.
      source.go_to(recno);
      st.entry = &e;
      st.list = 0;
      st.chosen = false;
      st.second_pending = false;
      st.empty_value = false;
      xb::rt().vars.assign("CODCIMP", Value(e.id));
      xb::rt().vars.assign("DENUMIRECIMP", Value(e.description));
      if (!export_record()) return false;
      // Set by column_choose, so a record whose formulas never call CIMP gets one pass. `chosen`
      // stays true for the second pass, which keeps the same formula and cannot ask for a third.
      if (st.second_pending) {
        st.second_pending = false;
        st.list = 1;
        source.go_to(recno);
        if (!export_record()) return false;
      }
    }
  }
  return true;
}

// Call it after each export record: run_column_export resets the flag per entry, not between the
// two passes, so an unread flag would carry into the second.
bool column_value_was_empty() {
  ColumnState& st = column_state();
  const bool was = st.empty_value;
  st.empty_value = false;
  return was;
}

Value column_operand(const Value& n) {
  ColumnState& st = column_state();
  if (!st.active || !st.entry)
    services::H_END(1, "Cimp() nu este apelat in cadrul operatiei de export de tip coloana !");
  if (!n.is_number()) column_abort("Eroare: Cimp() - argument incorect !");
  // Done before the index is looked at, so even CIMP(0) can abort for lack of a formula or skip
  // the record.
  if (!st.chosen) column_choose(st);
  // Fractions are cut toward zero: 1.9 reads operand 1, and 0.4 the field's value.
  const long long i = static_cast<long long>(n.num());
  if (i == 0) {
    const Value v = st.entry->column >= 0 ? st.source->get(st.entry->column) : Value();
    if (v.is_nil() || (v.is_string() && xb::trim(v.str()).empty()) || (v.is_number() && v.num() == 0) ||
        (v.is_date() && v.date().empty()))
      st.empty_value = true;
    return v;
  }
  const std::vector<xb::BlockPtr>& list = st.entry->formulas[st.formula].lists[st.list];
  // With the slots a, nullptr, b, CIMP(3) runs b, CIMP(2) aborts on the nullptr and CIMP(4) on the
  // size.
  if (i < 1 || static_cast<std::size_t>(i) > list.size() || !list[static_cast<std::size_t>(i - 1)])
    column_abort("Eroare: " + column_code_text() + " Cimp(" + std::to_string(i) + ") - nu are expresie asociata !");
  return list[static_cast<std::size_t>(i - 1)]->call({});
}

}  // namespace engine
