/*
 * Builds and runs the record forms of a table: the labels and fields of a form, the paging viewer,
 * the dispatch of an entry over its operations, and the frame round an add. Fields made by
 * FormItems carry their rule and status with them into the window. The viewer shows a form, takes
 * a key, destroys the form and lets browse_skip move the table, so the next form is built from the
 * record reached. An entry opens its tables first, runs one operation and closes them last.
 */
#include "framework/ui/form/record_pages.h"

#include <algorithm>
#include <exception>

#include "framework/services/access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/positioning.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/question.h"
#include "framework/ui/records.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "xbase/names.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"

namespace ui::form {
namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr const char* kPagingHelp = "PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire";

}  // namespace

std::string title_prefix(std::string_view operation) {
  if (operation == "V") return "VIZUALIZARE ";
  if (operation == "E") return "MODIFICARE ";
  if (operation == "A") return "ADAUGARE ";
  if (operation == "D") return "STERGERE ";
  if (operation == "INIT") return "INITIALIZARE ";
  return "";
}

int field_status(std::string_view operation, bool key_field, bool copying) {
  if (operation == "E") return key_field ? Status::kSkipped : Status::kValid;
  if (operation == "A") return copying && !key_field ? Status::kValid : Status::kNotFilled;
  return Status::kSkipped;
}

void FormItems::say(int row, int col, std::string text) {
  // The text is captured by value in the block, so the item stays good after the caller's string
  // is gone.
  items_.arr().items.push_back(ui::make_record(
      {Value(row), Value(col), ui::native([text](std::span<const Value>) { return Value(text); }), Value("")}));
}

// The field returned is the same object that was put in the list, so a caller may still adjust it
// before the window is built.
xb::GetPtr FormItems::field(int row, int col, Value block, std::string name, std::string picture, int status,
                            std::function<std::string()> rule, Value f1, std::string help) {
  xb::GetPtr g = xb::make_get(row, col, std::move(block), std::move(name), std::move(picture));
  // The rule runs again at each validation and returns an error text; an empty text is what makes
  // H_VALID receive true. Without a rule no validation block is set here.
  if (rule) {
    g->post_block = ui::native([rule](std::span<const Value>) {
      const std::string error = rule();
      return Value(ui::form::H_VALID(error.empty(), error));
    });
  }
  g->cargo = ui::form::GetCargo::make(std::move(help), std::move(f1), status).value();
  items_.arr().items.emplace_back(std::static_pointer_cast<xb::Object>(g));
  return g;
}

Value FormItems::window(const std::string& title, int top, int left, int bottom, int right) const {
  return ui::form::H_NEWGETWINDOW("", Value(top), Value(left), Value(bottom), Value(right), Value(title), Value(),
                                  items_, ui::make_record({Value(1)}));
}

Value variable_block(std::string name) { return xb::var_block(std::move(name)); }

// The array is looked up by name at each call, so a variable given a new array later is still
// followed. With n = 3 and an array of two elements the block gives NIL and a value passed to it
// is dropped. Called with a value, it stores it and returns the element as it now stands.
Value element_block(std::string name, int n) {
  return ui::native([name, n](std::span<const Value> args) {
    const Value array = xb::rt().vars.get(name);
    if (!array.is_array() || static_cast<int>(array.arr().size()) < n) return Value();
    if (!args.empty()) array.arr().items[static_cast<std::size_t>(n - 1)] = args[0];
    return array.arr().at1(static_cast<std::size_t>(n));
  });
}

// Rewrites the fourth item of each entry kept for this alias with the current record number.
// Aliases compare without regard to case, and entries that are not arrays or have fewer than four
// items are left alone.
void keep_position(services::TableUse& use, std::string_view alias) {
  const xb::ArrayPtr& record = use.record();
  if (!record) return;
  const std::uint32_t recno = xb::table::aliased_table(alias).recno();
  for (Value& entry : record->items) {
    const Value& e = entry.deref();
    if (!e.is_array() || e.arr().size() < 4 || !xb::iequals(e.arr().at1(1).str_or(), alias)) continue;
    e.arr().items[3] = Value(static_cast<int>(recno));
  }
}

bool run_entry(const std::vector<std::string>& tables, const Value& operation, const Value& sub_operation,
               const EntryOperations& ops) {
  services::TableUse use;
  std::vector<Value> aliases;
  for (const std::string& t : tables) aliases.emplace_back(t);
  // A failed open still closes what was opened, and gives true like a completed run, so the result
  // does not tell a caller whether the operation took place.
  if (!use.open(Value(xb::make_array(std::move(aliases))))) {
    use.close();
    return true;
  }
  const std::string& own = tables.front();
  // Selected after the opening, so the login test and the operation find the first table current.
  // The list of tables must therefore not be empty.
  xb::table::work_areas().select(xb::table::aliased_table(own).number());
  if (services::X_ACCESTEST()) {
    const std::string op = operation.str_or();
    if (op == "V") {
      ops.view();
      // Has to come before the close below, which works from the record changed here.
      keep_position(use, own);
    } else if (op == "A") {
      ops.add(sub_operation.str_or());
      keep_position(use, own);
    } else if (op == "E") {
      ops.edit();
    } else if (op == "D") {
      ops.remove();
    } else {
      ops.window(op);
    }
  }
  use.close();
  return true;
}

bool confirm_delete() {
  std::string answer = "D";
  // Both parts count: the question must be answered, and the answer must still be D, since the
  // variable already holds D before the question.
  return ui::H_MESQRY("Stergeti ? [D/N] : ", "DN", answer) && answer == "D";
}

int browse_skip(const Value& browse, int n) {
  if (!browse.is_array() || n == 0) return 0;
  ui::Window w(browse);
  const Value area_id = w.state_at(1);
  // The window names its table by area number or by alias; with neither, the current area is
  // taken.
  WorkArea* area = area_id.is_number() ? xb::table::work_areas().find(static_cast<int>(area_id.num()))
                   : area_id.is_string() && !area_id.str().empty() ? xb::table::work_areas().find(area_id.str())
                                                                   : xb::table::work_areas().current();
  if (area == nullptr) return 0;
  // Through the browse's filtered set: the records its typed filters show.
  const int moved = static_cast<int>(ui::browse::HF_SKIP(n, browse));
  if (moved == 0) return 0;
  // Read after the skip, so it is the number of the record reached.
  w.set_data_at(11, Value(static_cast<int>(area->recno())));
  const int lines = static_cast<int>(w.data_at(7).num_or(1));
  const int line = static_cast<int>(w.data_at(12).num_or(1)) + moved;
  // With 10 lines, the highlight on 8 and 3 records moved, 11 is cut to 9; a move back stops at 1.
  // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
  // not allow.
  w.set_data_at(12, Value(std::clamp(line, 1, std::max(1, lines - 1))));
  return moved;
}

void view_pages(const std::function<Value()>& show, const Value& browse, const std::function<void()>& reread,
                bool mouse_zones, const std::function<bool()>& passes) {
  for (;;) {
    const Value form = show();
    int key = 0;
    if (mouse_zones && ui::H_MPRESENT() && xb::rt().registry->find("X_READVWK")) {
      // A result that is not a number counts as Esc, which ends the view.
      key = static_cast<int>(xb::call("X_READVWK", {form, Value(!browse.is_nil())}).num_or(xb::key::kEsc));
    } else {
      ui::H_MESHLP(browse.is_nil() ? std::string(ui::kMesAnyKey) : std::string(kPagingHelp));
      key = ui::message_key();
    }
    ui::H_ENDWINDOW(form);
    if (browse.is_nil()) return;
    const int step = key == xb::key::kPgUp ? -1 : key == xb::key::kPgDn ? 1 : 0;
    if (step == 0) return;
    if (passes) {
      // Steps on one record at a time until one is accepted or the browse can move no further. The
      // test runs before the reread, so it must judge the table's record, not the buffer.
      bool found = false;
      while (!found && browse_skip(browse, step) != 0) found = passes();
      if (!found) return;
      reread();
      continue;
    }
    // At either end nothing moves, the buffer stays as it is and the same record is shown again.
    if (browse_skip(browse, step) != 0) reread();
  }
}

BrowsedAdd::BrowsedAdd(std::string_view alias, Value browse, bool now)
    : alias_(alias), browse_(std::move(browse)), now_(now) {
  WorkArea* area = xb::table::work_areas().find(alias_);
  if (area == nullptr || !area->has_filter()) return;
  filter_ = area->filter_block();
  filter_text_ = area->filter_text();
  // The filter's block and text are copied out first, because both are needed to set it again.
  area->clear_filter();
}

void BrowsedAdd::added() {
  // Call this while the table still stands on the new record; a number left at 0 means that
  // nothing was added.
  if (WorkArea* area = xb::table::work_areas().find(alias_)) added_ = area->recno();
}

BrowsedAdd::~BrowsedAdd() noexcept(false) {
  WorkArea* area = xb::table::work_areas().find(alias_);
  // Put back before the browse is touched, so that the browse is positioned under the filter, and
  // also when an exception is passing through.
  if (area != nullptr && filter_) area->set_filter(filter_, filter_text_);
  // While an exception is unwinding only the filter is restored: a second exception thrown out of
  // the destructor then would end the program. Otherwise errors of the repositioning may leave it,
  // hence noexcept(false).
  if (added_ == 0 || std::uncaught_exceptions() > 0 || !ui::browse::is_browse(browse_)) return;
  ui::Window w(browse_);
  w.set_data_at(12, w.data_at(7));  // the current line: the last visible one
  ui::browse::HF_REFRPOS(browse_, added_, now_);
}

}  // namespace ui::form
