/*
 * Lets a formula of one engine file read fields of another, in two stages. Translation rewrites
 * the ids in a stored text, turning foreign ones into ImpI calls that carry the file code, a key
 * text and a column; evaluation later takes those three parts, finds the record and returns the
 * column's value. Both stages switch the current engine file for a while, and evaluation also
 * changes the work area and its order, so guards put these back on every return.
 */
#include "engine/imports.h"

#include "engine/engine_files.h"
#include "engine/export_functions.h"
#include "engine/field_ids.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/lookup.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"

#include <cctype>

namespace engine {

std::string import_call(std::string_view token) {
  const std::string id(token);
  if (id.size() < 2) return id;
  const std::string code = id.substr(0, 2);
  const std::string current = current_code();
  if (code == current) return id;
  const int other = find_file(code);
  if (other == 0) return id;
  std::string key;
  {
    // The guard lives only in this block, so the key is rewritten below with the caller's file
    // current again.
    CurrentFileGuard keep;
    const int slot = set_current_file(other);
    if (slot == 0) return id;
    const std::optional<services::CatalogEntry> entry = services::catalog_entry(slot);
    if (entry) key = entry->key;
  }
  if (key.find_first_not_of(' ') == std::string::npos) return id;
  std::string call = "ImpI('";
  call.append(code).append("','").append(key_over_current_file(key, code, current)).append("','");
  call.append(field_column(id)).append("')");
  return call;
}

namespace {

// Puts the selected work area back on every way out.
class ImportAreaSelection {
 public:
  ImportAreaSelection() : previous_(xb::table::work_areas().current_number()) {}
  ~ImportAreaSelection() { xb::table::work_areas().select(previous_); }
  ImportAreaSelection(const ImportAreaSelection&) = delete;
  ImportAreaSelection& operator=(const ImportAreaSelection&) = delete;

 private:
  int previous_;
};

// Puts an area's order back on every way out.
class ImportOrderGuard {
 public:
  explicit ImportOrderGuard(xb::table::WorkArea& area) : area_(area), order_(area.order()) {}
  ~ImportOrderGuard() { area_.set_order(order_); }
  ImportOrderGuard(const ImportOrderGuard&) = delete;
  ImportOrderGuard& operator=(const ImportOrderGuard&) = delete;

 private:
  xb::table::WorkArea& area_;
  int order_;
};

}  // namespace

namespace {

// Kept in the runtime's state, so the setting is shared by every import made under that runtime.
struct ImportNoSearch {
  std::string code;
};

}  // namespace

void set_import_no_search_code(std::string code) {
  // Stored in upper case because import_value compares it with a code it has put in upper case
  // itself.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  xb::rt().state<ImportNoSearch>().code = std::move(code);
}

const std::string& import_no_search_code() { return xb::rt().state<ImportNoSearch>().code; }

xb::Value import_value(std::string_view code, std::string_view key_text, std::string_view column) {
  std::string wanted(code);
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int n = find_file(wanted);
  if (n == 0) return xb::Value();
  ImportAreaSelection keep_area;
  CurrentFileGuard keep_file;
  const int slot = set_current_file(n);
  xb::table::WorkArea* area = slot ? xb::table::work_areas().find(slot) : nullptr;
  if (!area) return xb::Value();
  const int col = area->field_index(xb::rtrim(column));
  if (col < 0) return xb::Value();
  // Returns before the key is evaluated, so in this mode the key text has no effect.
  if (import_no_search_code() == wanted) return area->get(col);
  // The key is evaluated before the imported area is selected below, since it is written over the
  // caller's variables.
  const xb::Value key = xb::eval_text(key_text);

  // Declared last, so it is undone first: the order goes back, then the current file, then the
  // caller's work area.
  ImportOrderGuard keep_order(*area);
  xb::table::work_areas().select(area->number());
  const std::string key_expression = area->order_count() >= 1 ? area->order_key(1) : std::string();
  // Saves a seek when consecutive imports want the same record. The order's key expression is
  // evaluated on the imported area, which is why that area is selected first. The whole strings
  // must match; a row at end of file or deleted does not qualify.
  if (!area->eof() && !area->deleted() && !key_expression.empty() && key.is_string()) {
    const xb::Value here = xb::eval_text(key_expression);
    if (here.is_string() && here.str() == key.str()) return area->get(col);
  }
  // Noted before the seek, because a failed seek moves the record pointer.
  const std::uint32_t before = area->recno();
  const int catalog_slot = services::slot_of_area(area->number());
  const std::string name = catalog_slot ? services::slot_user_name(catalog_slot) : area->alias();
  area->set_order(1);
  bool found = false;
  {
    // With soft seek on, a miss would stop on the next higher key instead of at end of file.
    xb::SettingGuard<bool> exact_seek(xb::rt().settings.softseek, false);
    found = services::seek_or_end(*area, key, false, name);
  }
  if (found && area->deleted()) services::H_END(1, "Indecsii fisierului " + name + " distrusi !");
  if (found) return area->get(col);
  const char type = area->fields()[static_cast<std::size_t>(col)].type;
  area->go_to(before);
  // A memo column gives the empty value of a character column.
  return xb::empty_of(type == 'M' ? 'C' : type);
}

std::string translate_for_record_work(std::string_view text) {
  return translate_ids(text, declared_codes(), [](std::string_view id) { return import_call(id); });
}

std::string translate_to_columns(std::string_view text) {
  return translate_ids(text, declared_codes(), [](std::string_view id) { return field_column(id); });
}

}  // namespace engine
