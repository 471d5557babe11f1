/*
 * Reads formula rows of "cmpf" and field titles of "cmps" for listings and export headings. The
 * walking readers go through walk_formulas, which seeks a key prefix and hands each matching row
 * to a callback, while a guard puts the area's filter, order and record back at the end.
 * CMPE_GETTITLE makes a second lookup in "cmps" from inside that walk. CMPF_EPRINT instead reads
 * the row "cmpf" already stands on, so its caller must place it first.
 */
#include "engine/formula_catalog_reads.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/engine_files.h"
#include "engine/formula_texts.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

using xb::Value;
using xb::table::WorkArea;

// The catalog read over all its rows (a browse's filter lifted) in key
// order; its filter, order and record put back when the walk ends.
class CatalogPlaceKept {
 public:
  // The members are filled before the body runs, so they hold the caller's place before the filter
  // is lifted and order 1 chosen.
  explicit CatalogPlaceKept(WorkArea& a)
      : a_(a), recno_(a.recno()), order_(a.order()), filter_(a.filter_block()), filter_text_(a.filter_text()) {
    if (filter_) a_.clear_filter();
    a_.set_order(1);
  }
  ~CatalogPlaceKept() {
    if (filter_) a_.set_filter(filter_, filter_text_);
    a_.set_order(order_);
    // The record goes back last, so that neither restoring the filter nor the order can leave
    // another one current.
    a_.go_to(recno_);
  }
  CatalogPlaceKept(const CatalogPlaceKept&) = delete;
  CatalogPlaceKept& operator=(const CatalogPlaceKept&) = delete;

 private:
  WorkArea& a_;
  std::uint32_t recno_;
  int order_;
  xb::BlockPtr filter_;
  std::string filter_text_;
};

std::string catalog_text(WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

// A deleted row is passed over only while the runtime's deleted setting is on.
bool catalog_row_passed(WorkArea& a) { return xb::rt().settings.deleted && a.deleted(); }

// The rows of "cmpf" whose key begins with `prefix`, in key order.
void walk_formulas(std::string_view prefix, const std::function<bool(WorkArea&)>& row) {
  WorkArea* a = xb::table::work_areas().find("cmpf");
  if (a == nullptr) return;
  const CatalogPlaceKept kept(*a);
  {
    xb::SettingGuard soft(xb::rt().settings.softseek, true);
    // Soft seek lands on the next key when no row matches; the prefix test in the loop then ends
    // the walk at once.
    a->seek(Value(std::string(prefix)), true);
  }
  for (; !a->eof(); a->skip(1)) {
    const std::string key = catalog_text(*a, "COMP") + catalog_text(*a, "FEXP");
    if (key.compare(0, prefix.size(), prefix) != 0) break;
    if (catalog_row_passed(*a)) continue;
    if (!row(*a)) break;
  }
}

// The field's title from its CMPS row.
std::optional<TitledField> titled_field(std::string_view id) {
  WorkArea* a = xb::table::work_areas().find("cmps");
  if (a == nullptr) return std::nullopt;
  const CatalogPlaceKept kept(*a);
  xb::SettingGuard exact(xb::rt().settings.softseek, false);
  // With soft seek off, a field missing from the catalog gives no title instead of the title of
  // the row after it.
  if (!a->seek(Value(xb::padded(id, 6)))) return std::nullopt;
  TitledField f;
  f.label = catalog_text(*a, "TG");
  const std::string type = catalog_text(*a, "TIP");
  f.type = type.empty() ? 'C' : type[0];
  f.width = static_cast<int>(a->get(a->field_index("LGE")).num_or(0));
  f.decimals = static_cast<int>(a->get(a->field_index("LGZ")).num_or(0));
  return f;
}

}  // namespace

ExportTitles CMPE_GETTITLE(std::string_view export_code, bool long_form) {
  ExportTitles titles;
  const std::string code = xb::trim(export_code);
  const std::string file = current_code();
  if (code.empty()) return titles;
  std::string scanned_field;
  walk_formulas(code, [&](WorkArea& a) {
    const std::string comp = catalog_text(a, "COMP");
    if (comp == scanned_field) return true;
    const std::string fexp = catalog_text(a, "FEXP"), tipf = catalog_text(a, "TIPF");
    const bool for_this_file = xb::trim(fexp).empty() && !file.empty() && tipf.compare(0, file.size(), file) == 0;
    if (!for_this_file && !tipf.starts_with("~")) return true;
    // Set only once a row has qualified, so that earlier rows of the same field with another
    // condition do not use up its turn.
    scanned_field = comp;
    std::optional<TitledField> field;
    for (const int n : referred_columns(catalog_text(a, "FCALC"))) {
      if (n < 1 || n > static_cast<int>(kExportOperands)) continue;
      std::string& title = titles[static_cast<std::size_t>(n - 1)];
      // The first field in key order that refers to a column keeps it; later ones cannot replace
      // the title.
      if (!title.empty()) continue;
      // Looked up only when a column still needs a title, and kept for the field's other columns.
      if (!field) field = titled_field(comp);
      if (field) title = export_title(*field, long_form);
    }
    return true;
  });
  return titles;
}

std::string CMPF_PRINT(std::string_view id) {
  std::string out;
  // The two blanks are the FEXP part of the key, which keeps the field's export formulas out of
  // the walk.
  walk_formulas(xb::padded(id, 6) + "  ", [&](WorkArea& a) {
    out += full_formula_text(catalog_text(a, "TIPF"), catalog_text(a, "FCALC"));
    return true;
  });
  return out;
}

std::string CMPF_FPRINT(std::string_view id) {
  std::string out;
  walk_formulas(xb::padded(id, 6) + "  ", [&](WorkArea& a) {
    const std::string formula = catalog_text(a, "FCALC");
    if (!xb::trim(formula).empty()) out += formula_list_text(catalog_text(a, "TIPF"), formula);
    return true;
  });
  return out;
}

std::string CMPF_EPRINT(const ExportTitles& titles, std::string& text) {
  WorkArea& a = xb::table::aliased_table("cmpf");
  const std::string stored = catalog_text(a, "FCALC");
  const std::optional<ExportOperands> first = read_export_operands(stored, 1);
  const std::optional<ExportOperands> second = read_export_operands(stored, 2);
  if (!first || !second) {
    text = "de structura in formula de export !";
  } else {
    text = export_formula_lines(titles, *first, *second);
  }
  return catalog_text(a, "TIPF");
}

void reset_current_descriptors() {
  const std::string code = current_code();
  if (code.empty()) return;
  if (const int n = find_file(code)) file_entry(n).set_descriptors(Value());
}

}  // namespace engine
