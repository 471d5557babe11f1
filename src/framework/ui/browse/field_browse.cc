/*
 * Shows chosen fields of the current table in a browse and lets the editable ones be changed line
 * by line. H_FBROWSE checks the requested columns, locks the table if one is editable, then builds
 * one FColumn per field and runs the window. Enter or a double click leads to edit_line, which
 * edits copies of the values in a form laid over the line; write_line stores them only when the
 * form is accepted. The column list, the browse's items and the edited values share one order, so
 * an index means the same column in all three.
 */
#include "framework/ui/browse/field_browse.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/services/locking.h"
#include "framework/services/update_counter.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"

namespace ui::browse {

namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr const char* kNoTable = "h_FBrose -Nu este deschis nici un fisier in zona de lucru curenta !";
constexpr const char* kBadColumns = "h_FBrose() - eroare de structura in parametrul aColumns !";

struct FieldColumn {
  int field = 0;  // index in the table
  std::string heading;
  bool editable = false;
};

// The columns as asked; nothing for a wrong shape or an unknown field.
std::optional<std::vector<FieldColumn>> field_columns(WorkArea& area, const Value& given) {
  std::vector<FieldColumn> out;
  // NIL stands for all the table's fields, in table order and view only.
  if (given.is_nil()) {
    for (std::size_t i = 0; i < area.fields().size(); ++i) {
      out.push_back({static_cast<int>(i), area.fields()[i].name, false});
    }
    return out;
  }
  if (!given.is_array()) return std::nullopt;
  for (std::size_t i = 1; i <= length(given); ++i) {
    const Value& e = element(given, i);
    // A plain name leaves heading and mode NIL, so the field's own name and the viewed mode apply
    // below.
    Value name = e, heading, mode;
    if (e.is_array()) {
      if (length(e) < 1 || length(e) > 3) return std::nullopt;
      name = element(e, 1);
      heading = element(e, 2);
      mode = element(e, 3);
    }
    if (!name.is_string() || !(heading.is_nil() || heading.is_string()) || !(mode.is_nil() || mode.is_string())) {
      return std::nullopt;
    }
    const int field = area.field_index(trim(name.str()));
    if (field < 0) return std::nullopt;
    // A missing mode becomes "V"; a blank one is trimmed to nothing and also means viewed.
    const std::string m = trim(mode.str_or("V"));
    if (m != "V" && m != "E" && m != "M" && !m.empty()) return std::nullopt;
    out.push_back({field, heading.is_string() ? heading.str() : area.fields()[field].name, m == "E" || m == "M"});
  }
  return out;
}

bool is_memo(WorkArea& area, int field) { return area.fields()[static_cast<std::size_t>(field)].type == 'M'; }

// What a column shows and edits: the field's value, a memo by its first line.
Value shown_value(WorkArea& area, int field) {
  Value v = area.get(field);
  if (!is_memo(area, field)) return v;
  const std::string text = v.str_or();
  // Without a line break the search gives npos and substr keeps the whole text.
  return Value(text.substr(0, text.find_first_of("\r\n")));
}

// A number keeps its field's width and decimals.
std::string picture_of(const xb::dbf::Field& f) {
  // A numeric field of length 10 with 2 decimals gives "9999999.99": 10 - 2 - 1 = 7 nines, the
  // point and two more. At least one nine stands before the point.
  if (f.type != 'N') return "";
  if (f.decimals <= 0) return std::string(static_cast<std::size_t>(f.length), '9');
  return std::string(static_cast<std::size_t>(std::max(1, f.length - f.decimals - 1)), '9') + "." +
         std::string(static_cast<std::size_t>(f.decimals), '9');
}

Value make_column(WorkArea& area, const FieldColumn& c) {
  const xb::dbf::Field& f = area.fields()[static_cast<std::size_t>(c.field)];
  const long long width = std::max<long long>(f.length, static_cast<long long>(c.heading.size()));
  const int field = c.field;
  const int number = area.number();
  // The block keeps the area's number and finds the area at each call, so a table closed meanwhile
  // gives NIL instead of a dangling reference.
  const Value value = native([field, number](std::span<const Value>) {
    WorkArea* a = xb::table::work_areas().find(number);
    return a ? shown_value(*a, field) : Value();
  });
  return H_NEWFCOLUMN(Value(H_PADC(Value(c.heading), width)), value, Value(picture_of(f)), Value(""), Value(),
                      Value(""), Value(), Value());
}

// The values of an accepted line written into the record, with the update
// counter raised when a value changed.
void write_line(WorkArea& area, const std::vector<FieldColumn>& columns,
                const std::vector<std::shared_ptr<Value>>& values) {
  bool changed = false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int field = columns[i].field;
    // A memo's value here is only its first line; writing it back would cut off the rest, even if
    // the column was asked for as editable.
    if (!columns[i].editable || is_memo(area, field)) continue;
    // The stored contents are compared, not the values, so an entry that is stored just as before
    // raises no counter.
    const std::string before(area.raw(field));
    area.put(field, *values[i]);
    changed = changed || before != area.raw(field);
  }
  if (!changed) return;
  const int counter = area.field_index("NB_UPD");
  if (counter >= 0 && area.fields()[static_cast<std::size_t>(counter)].type == 'N') {
    area.put(counter, Value(services::next_counter(static_cast<int>(area.get(counter).num_or(0)))));
  }
  area.flush();
}

// Enter or a double click: the current line in a frameless form at its
// place on the screen.
void edit_line(WorkArea& area, const std::vector<FieldColumn>& columns) {
  const Window browse(active_window());
  // An empty set has no current line, hence no row and nothing to edit.
  const std::optional<int> row = current_line_row(browse.value());
  if (!row || area.eof()) return;
  std::vector<std::shared_ptr<Value>> values;
  auto items = xb::make_array();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const FieldColumn& c = columns[i];
    // The form works on this copy, shared with the block below, so leaving it without accepting
    // does not touch the record.
    auto v = std::make_shared<Value>(shown_value(area, c.field));
    values.push_back(v);
    // Called without arguments the block reads the value; with one it stores it first.
    const Value block(xb::make_block([v](std::span<const Value> a) {
      if (!a.empty()) *v = a[0].deref();
      return *v;
    }));
    // Items count from 1, the column list from 0. The offset is set when the browse window is
    // created, so this works only on a created browse.
    const FColumn column(element(browse.items(), i + 1));
    xb::GetPtr get = xb::make_get(0, column.offset(), block, area.fields()[static_cast<std::size_t>(c.field)].name,
                                  column.picture());
    const bool editable = c.editable && !is_memo(area, c.field);
    get->cargo = form::GetCargo::make(text_of("H_MESF1ESC"), Value(), editable ? form::kValid : form::kSkipped).value();
    items->items.emplace_back(std::static_pointer_cast<xb::Object>(get));
  }
  // Top and bottom are the same row, and the sides lie one column inside the browse's frame.
  Window form(form::H_NEWGETWINDOW("", Value(*row), Value(browse.left() + 1), Value(*row), Value(browse.right() - 1),
                                   Value(), browse.at(Window::kPalette), Value(items), Value()));
  form.put(Window::kFrameBlock, Value());
  if (!H_POPUPWINDOW(form.value()).logical_or(false)) return;
  write_line(area, columns, values);
  // The new values may move the line in the index order or out of the filter, so the browse is
  // asked to rebuild its lines around this record.
  HF_REFRPOS(browse.value(), area.recno());
}

// H_UNLOCK on the area on every way out.
class UnlockAtEnd {
 public:
  // Holds the area's number, not a pointer, because the area may be closed before the end; then
  // there is nothing to unlock.
  explicit UnlockAtEnd(int area) : area_(area) {}
  ~UnlockAtEnd() {
    if (WorkArea* a = xb::table::work_areas().find(area_)) a->unlock();
  }
  UnlockAtEnd(const UnlockAtEnd&) = delete;
  UnlockAtEnd& operator=(const UnlockAtEnd&) = delete;

 private:
  int area_;
};

}  // namespace

bool H_FBROWSE(const Value& type, const Value& top, const Value& left, const Value& bottom, const Value& title,
               const Value& palette, const Value& columns) {
  xb::CallFrame call("H_FBROWSE");
  WorkArea* area = xb::table::work_areas().current();
  if (!area) {
    H_MESERR(kNoTable, 0.0);
    return false;
  }
  const std::optional<std::vector<FieldColumn>> chosen = field_columns(*area, columns);
  if (!chosen) {
    H_MESERR(kBadColumns, 0.0);
    return false;
  }
  // Set up before the lock is tried, so a refused lock also passes through the release; the two
  // error returns above leave existing locks alone.
  UnlockAtEnd unlock(area->number());
  bool editable = false;
  for (const FieldColumn& c : *chosen) editable = editable || c.editable;
  if (editable && !services::H_FILLOCK()) return false;

  auto items = xb::make_array();
  for (const FieldColumn& c : *chosen) items->items.push_back(make_column(*area, c));
  const Value state(xb::make_array({Value(lower(area->alias())), Value(1), Value(1), Value()}));
  // The right edge is passed as NIL and is left to the browse's layout. The state names the area
  // by its alias, by which the browse finds it again.
  const Value w = H_NEWFILEWINDOW(type.str_or(), top, left, bottom, Value(), title, palette, Value(items), state);
  if (editable) {
    // The action outlives this block, so it owns a copy of the columns and finds the area by
    // number.
    const std::vector<FieldColumn> kept = *chosen;
    const int number = area->number();
    const Value edit = native([kept, number](std::span<const Value>) {
      if (WorkArea* a = xb::table::work_areas().find(number)) edit_line(*a, kept);
      return Value();
    });
    H_SETFUNCKEY(w, H_NEWKEY(Value(xb::key::kEnter), "ENTER      - Modificare  ", edit));
    H_SETFUNCKEY(w, H_NEWKEY(Value(xb::key::kLeftDouble), "DblClick   - Modificare  ", edit));
  }
  H_POPUPWINDOW(w);
  return true;
}

void register_field_browse_functions(xb::Registry& r) {
  using xb::Args;
  // The fifth argument, a[4], is accepted but not used, so the title is taken from a[5].
  r.add("H_FBROWSE", [](Args& a) { return Value(H_FBROWSE(a[0], a[1], a[2], a[3], a[5], a[6], a[7])); });
  r.add("H_DBFBROWSE", [](Args& a) {
    return Value(H_FBROWSE(Value("-O"), a[0], a[1], a[2], Value(), Value("*"), a[3]));
  });
}

}  // namespace ui::browse
