/*
 * Finds records of "N8" by the beginning of SN8B1, for a pick list and for a field check. Both
 * open the table only when its alias is not already in use, search it with the same prefix scan
 * and put its record back afterwards. The lookup also makes "N8" the current engine file while it
 * builds the columns, so the caller's input is read before that switch.
 */
#include "engine/n8_lookup.h"

#include <algorithm>
#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/lookup_columns.h"
#include "engine/record_fields.h"
#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/window.h"
#include "framework/ui/form/state.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_pick.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

constexpr const char* kN8Alias = "n8";
constexpr const char* kN8GroupRubric = "DU-Grupa";
constexpr int kN8FirstLine = 4;

bool n8_word_char(char c) {
  // The cast matters: isalnum is undefined for a negative char, which a letter outside ASCII can
  // be.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '/' || c == ':';
}

// The calling input's value; `word` only the word under its cursor.
std::string n8_caller_value(bool word) {
  const xb::Get* g = ui::form::active_get();
  if (g == nullptr) return {};
  // An input with the focus may hold text not yet stored in its variable, so its edit buffer is
  // read instead.
  const std::string text = g->has_focus() ? g->buffer() : g->var_get().str_or();
  return word ? n8_word_at(text, g->pos()) : xb::trim(text);
}

// The first live record whose SN8B1 begins with `value`; the area stays
// where it was when none does.
bool n8_locate(xb::table::WorkArea& a, const std::string& value) {
  const int column = a.field_index("SN8B1");
  if (column < 0 || value.empty()) return false;
  const std::uint32_t was = a.recno();
  const int order = a.order();
  // Order 0 is the physical order, so the first match is the one with the lowest record number,
  // whatever index was active.
  a.set_order(0);
  bool found = false;
  for (a.go_top(); !a.eof() && !found; a.skip(1)) {
    if (!a.deleted() && xb::rtrim(a.get(column).str_or()).rfind(value, 0) == 0) found = true;
    // Leaves before the loop's skip, which would move past the match.
    if (found) break;
  }
  const std::uint32_t at = a.recno();
  // The order goes back first, then the record, so the area ends on the right record under the
  // caller's order.
  a.set_order(order);
  a.go_to(found ? at : was);
  return found;
}

// The rubric's terms, the chosen one typed as the column's filter.
Value n8_group_help() {
  // The rubric is padded to its full width before it is handed to the dictionary.
  const std::string rubric = xb::padded(kN8GroupRubric, reference::kRubricWidth);
  return ui::native([rubric](std::span<const Value>) {
    const Value args(xb::make_array(
        {Value(5), Value(), Value(19), xb::eval_text("{|t| t}"), Value(rubric), Value(""), Value(true)}));
    return Value(reference::HELP_DICT(args));
  });
}

// The table of "N8" open for the call (when it was not already).
struct N8Table {
  // Opened only when no area has the alias yet; an area that was already open is used as it
  // stands.
  services::TableUse use;
  xb::table::WorkArea* area = nullptr;
  bool open() {
    if (!xb::table::work_areas().find(kN8Alias) && !use.open(Value(kN8Alias), "R")) return false;
    area = &xb::table::aliased_table(kN8Alias);
    return true;
  }
};

}  // namespace

// In "ab 12/3 x" position 4 gives "12/3", and so does position 8, the blank just after it;
// position 3 gives "ab".
std::string n8_word_at(const std::string& text, int pos) {
  std::size_t at = static_cast<std::size_t>(std::max(0, pos - 1));
  if (at >= text.size() || !n8_word_char(text[at])) {
    // Just past a word (the cursor after its last letter) still names it.
    if (at == 0 || at > text.size() || !n8_word_char(text[at - 1])) return {};
    --at;
  }
  std::size_t from = at, to = at;
  while (from > 0 && n8_word_char(text[from - 1])) --from;
  while (to < text.size() && n8_word_char(text[to])) ++to;
  return text.substr(from, to - from);
}

bool lookup_n8(const Value& top, const Value& left, const Value& bottom, const Value& typing) {
  const int n = find_file("N8");
  if (n == 0) return false;
  // A logical `typing` takes the whole input, an omitted one just the word under the cursor.
  const std::string value = n8_caller_value(!typing.is_logical());
  CurrentFileGuard keep;
  const int was = xb::table::work_areas().current_number();
  set_current_file(n);
  if (!load_descriptors()) return false;
  N8Table t;
  if (!t.open()) return false;
  LookupBuilder b(current_fields());
  if (!b.add("N8A2", 1, "NL") || !b.add("N8A23", -1, "", "", {}, n8_group_help()) || !b.add("N8B1", -1, "C")) {
    return false;
  }
  const FieldDescriptor* names = b.field("N8B31");
  if (names == nullptr) return false;
  // Containment whatever the field's type.
  b.add("N8B31");
  // kPredicate counts from 1 and the items from 0. The column just added has its test replaced,
  // with the record's value upper-cased before the comparison.
  b.out.columns.back().arr().items[ui::browse::FColumn::kPredicate - 1] =
      xb::eval_text("{|v, t| H_FNAME(UPPER(v), t)}");

  // The file's record back on every way out.
  struct RecordBack {
    xb::table::WorkArea& a;
    std::uint32_t noted = a.recno();
    // Declared after the table, this is destroyed before it, so the record is put back while the
    // area is still open.
    ~RecordBack() { a.go_to(noted); }
  } back{*t.area};
  // The result is not needed: without a match the list opens on the record the area already stood
  // on.
  n8_locate(*t.area, value);
  ui::browse::PickList p;
  p.alias = kN8Alias;
  p.title = xb::trim(services::slot_user_name(services::slot_of(kN8Alias)));
  if (p.title.empty()) p.title = kN8Alias;
  p.title += " / " + current_entry().plural();
  p.columns = b.out.columns;
  p.code = xb::eval_text("{|| TRIM(SN8B1)+' '}");
  // .F. and .T. both set this, while only .T. also sets `enter` below; an omitted `typing` sets
  // neither.
  p.clears = typing.is_logical();
  p.line = kN8FirstLine;
  const Value enter(typing.is_logical() && typing.logical());
  const bool chosen = ui::browse::run_pick_list(p, top.is_nil() ? Value(5) : top, left,
                                                bottom.is_nil() ? Value(xb::screen().max_row() - 5) : bottom, enter);
  xb::table::work_areas().select(was);
  return chosen;
}

// A table that cannot be opened also gives "", so the field passes. Only trailing blanks are cut
// from the value: leading ones take part in the comparison.
std::string n8_check(const Value& value) {
  const std::string wanted = xb::rtrim(value.str_or());
  const int n = find_file("N8");
  if (n == 0 || xb::trim(wanted).empty()) return {};
  N8Table t;
  if (!t.open()) return {};
  xb::table::WorkArea& a = *t.area;
  const std::uint32_t noted = a.recno();
  const bool found = n8_locate(a, wanted);
  // The record goes back before the close, since the area may have been open for someone else.
  a.go_to(noted);
  t.use.close();
  if (found) return {};
  const std::string singular = file_entry(n).singular();
  const bool feminine = !singular.empty() && (singular.back() == 'a' || singular.back() == 'e');
  return singular + " inexistent" + (feminine ? "a" : "") + " !";
}

}  // namespace engine
