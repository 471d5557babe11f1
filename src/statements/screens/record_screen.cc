#include "statements/screens/record_screen.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "framework/services/access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/positioning.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/window.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/question.h"
#include "framework/ui/records.h"
#include "framework/ui/texts.h"
#include "xbase/date.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"

namespace statements::screens {
namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr const char* kPagingHelp = "PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire";

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Selects a work area for the life of the object.
struct Selected {
  explicit Selected(int number) : previous(xb::table::work_areas().current_number()) {
    xb::table::work_areas().select(number);
  }
  ~Selected() { xb::table::work_areas().select(previous); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  int previous;
};

WorkArea& table_of(std::string_view alias) { return xb::table::aliased_table(alias); }

bool numbered(std::string_view name, std::string& base) {
  if (name.size() < 3 || !std::isdigit(static_cast<unsigned char>(name[name.size() - 1])) ||
      !std::isdigit(static_cast<unsigned char>(name[name.size() - 2]))) {
    return false;
  }
  base = std::string(name.substr(0, name.size() - 2));
  return true;
}

Value empty_of(char type, int width) {
  switch (type) {
    case 'N':
      return Value(0);
    case 'D':
      return Value(xb::Date());
    case 'L':
      return Value(false);
    default:
      return Value(std::string(static_cast<std::size_t>(width), ' '));
  }
}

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
  using ui::form::Status;
  if (operation == "E") return key_field ? Status::kSkipped : Status::kValid;
  if (operation == "A") return copying && !key_field ? Status::kValid : Status::kNotFilled;
  return Status::kSkipped;
}

RecordScreen::RecordScreen(std::string_view alias, std::string_view operation)
    : alias_(alias), table_(upper(alias)), operation_(operation) {
  WorkArea& area = table_of(alias);
  for (const xb::dbf::Field& f : area.fields()) {
    std::string base;
    if (numbered(f.name, base) && area.field_index(base + "01") >= 0) {
      if (!fields_.empty() && fields_.back().name == base) {
        ++fields_.back().count;
        continue;
      }
      fields_.push_back({base, table_ + "_" + base, 1, f.length, f.type});
      continue;
    }
    fields_.push_back({f.name, table_ + "_" + f.name, 0, f.length, f.type});
  }
  frame_.declare("X_OPER", Value(operation_));
  for (const Field& f : fields_) frame_.declare(f.var);
  blank();
  Selected in(area.number());
  allowed_ = services::X_ACCESTEST(operation_);
}

void RecordScreen::set_operation(std::string_view operation) {
  operation_ = std::string(operation);
  xb::rt().vars.assign("X_OPER", Value(operation_));
}

const RecordScreen::Field* RecordScreen::find(std::string_view field) const {
  const std::string name = upper(field);
  for (const Field& f : fields_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::string RecordScreen::variable(std::string_view field) const { return table_ + "_" + upper(field); }

Value RecordScreen::get(std::string_view field) const { return xb::rt().vars.get(variable(field)); }

void RecordScreen::set(std::string_view field, Value value) { xb::rt().vars.assign(variable(field), std::move(value)); }

int RecordScreen::counter() const { return static_cast<int>(get("NB_UPD").num_or(0)); }

void RecordScreen::blank() {
  for (const Field& f : fields_) {
    if (f.count == 0) {
      xb::rt().vars.assign(f.var, empty_of(f.type, f.width));
      continue;
    }
    std::vector<Value> items;
    for (int i = 0; i < f.count; ++i) items.push_back(empty_of(f.type, f.width));
    xb::rt().vars.assign(f.var, Value(xb::make_array(std::move(items))));
  }
}

int RecordScreen::read() {
  WorkArea& area = table_of(alias_);
  Selected in(area.number());
  const int counter = services::read_stable([&] {
    for (const Field& f : fields_) {
      if (f.count == 0) {
        xb::rt().vars.assign(f.var, area.get(area.field_index(f.name)));
        continue;
      }
      std::vector<Value> items;
      for (int i = 1; i <= f.count; ++i) {
        const std::string name = f.name + (i < 10 ? "0" : "") + std::to_string(i);
        items.push_back(area.get(area.field_index(name)));
      }
      xb::rt().vars.assign(f.var, Value(xb::make_array(std::move(items))));
    }
  });
  set("NB_UPD", Value(counter));
  return counter;
}

void RecordScreen::write() const {
  WorkArea& area = table_of(alias_);
  for (const Field& f : fields_) {
    if (f.name == "NB_UPD") continue;
    const Value v = xb::rt().vars.get(f.var);
    if (f.count == 0) {
      area.put(area.field_index(f.name), v);
      continue;
    }
    for (int i = 1; i <= f.count; ++i) {
      const std::string name = f.name + (i < 10 ? "0" : "") + std::to_string(i);
      const bool present = v.is_array() && static_cast<int>(v.arr().size()) >= i;
      area.put(area.field_index(name), present ? v.arr().at1(static_cast<std::size_t>(i)) : empty_of(f.type, f.width));
    }
  }
}

services::SaveResult RecordScreen::save(const Parent& parent, const services::SaveSteps& more) {
  const int read_with = counter();
  const services::SaveResult r = save_record(alias_, read_with, [this] { write(); }, parent, more);
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(services::next_counter(read_with)));
  return r;
}

services::SaveResult RecordScreen::add(std::string_view key, const Parent& parent, bool copying,
                                       const services::SaveSteps& more) {
  const services::SaveResult r = add_record(alias_, key, [this] { write(); }, parent, copying, more);
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(0));
  return r;
}

services::SaveResult RecordScreen::remove(const Parent& parent, const services::SaveSteps& more) {
  return delete_record(alias_, counter(), parent, more);
}

void FormItems::say(int row, int col, std::string text) {
  items_.arr().items.push_back(ui::make_record(
      {Value(row), Value(col), ui::native([text](std::span<const Value>) { return Value(text); }), Value("")}));
}

xb::GetPtr FormItems::field(int row, int col, Value block, std::string name, std::string picture, int status,
                            std::function<std::string()> rule, Value f1, std::string help) {
  xb::GetPtr g = xb::make_get(row, col, std::move(block), std::move(name), std::move(picture));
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

Value element_block(std::string name, int n) {
  return ui::native([name, n](std::span<const Value> args) {
    const Value array = xb::rt().vars.get(name);
    if (!array.is_array() || static_cast<int>(array.arr().size()) < n) return Value();
    if (!args.empty()) array.arr().items[static_cast<std::size_t>(n - 1)] = args[0];
    return array.arr().at1(static_cast<std::size_t>(n));
  });
}

void keep_position(services::TableUse& use, std::string_view alias) {
  const xb::ArrayPtr& record = use.record();
  if (!record) return;
  const std::uint32_t recno = xb::table::aliased_table(alias).recno();
  for (Value& entry : record->items) {
    const Value& e = entry.deref();
    if (!e.is_array() || e.arr().size() < 4 || upper(e.arr().at1(1).str_or()) != upper(alias)) continue;
    e.arr().items[3] = Value(static_cast<int>(recno));
  }
}

bool run_entry(const std::vector<std::string>& tables, const Value& operation, const Value& sub_operation,
               const EntryOperations& ops) {
  services::TableUse use;
  std::vector<Value> aliases;
  for (const std::string& t : tables) aliases.emplace_back(t);
  if (!use.open(Value(xb::make_array(std::move(aliases))))) {
    use.close();
    return true;
  }
  const std::string& own = tables.front();
  xb::table::work_areas().select(xb::table::aliased_table(own).number());
  if (services::X_ACCESTEST()) {
    const std::string op = operation.str_or();
    if (op == "V") {
      ops.view();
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
  return ui::H_MESQRY("Stergeti ? [D/N] : ", "DN", answer) && answer == "D";
}

int browse_skip(const Value& browse, int n) {
  if (!browse.is_array() || n == 0) return 0;
  ui::Window w(browse);
  const Value area_id = w.state_at(1);
  WorkArea* area = area_id.is_number() ? xb::table::work_areas().find(static_cast<int>(area_id.num()))
                   : area_id.is_string() && !area_id.str().empty() ? xb::table::work_areas().find(area_id.str())
                                                                   : xb::table::work_areas().current();
  if (area == nullptr) return 0;
  // Through the browse's filtered set: the records its typed filters show.
  const int moved = static_cast<int>(ui::browse::HF_SKIP(n, browse));
  if (moved == 0) return 0;
  w.set_data_at(11, Value(static_cast<int>(area->recno())));
  const int lines = static_cast<int>(w.data_at(7).num_or(1));
  const int line = static_cast<int>(w.data_at(12).num_or(1)) + moved;
  w.set_data_at(12, Value(std::clamp(line, 1, std::max(1, lines - 1))));
  return moved;
}

void view_pages(const std::function<Value()>& show, const Value& browse, const std::function<void()>& reread,
                bool mouse_zones) {
  for (;;) {
    const Value form = show();
    int key = 0;
    if (mouse_zones && ui::H_MPRESENT() && xb::rt().registry->find("X_READVWK")) {
      key = static_cast<int>(xb::call("X_READVWK", {form, Value(!browse.is_nil())}).num_or(xb::key::kEsc));
    } else {
      ui::H_MESHLP(browse.is_nil() ? std::string(ui::kMesAnyKey) : std::string(kPagingHelp));
      key = ui::message_key();
    }
    ui::H_ENDWINDOW(form);
    if (browse.is_nil()) return;
    const int step = key == xb::key::kPgUp ? -1 : key == xb::key::kPgDn ? 1 : 0;
    if (step == 0) return;
    if (browse_skip(browse, step) != 0) reread();
  }
}

BrowsedAdd::BrowsedAdd(std::string_view alias, Value browse, bool now)
    : alias_(alias), browse_(std::move(browse)), now_(now) {
  WorkArea* area = xb::table::work_areas().find(alias_);
  if (area == nullptr || !area->has_filter()) return;
  filter_ = area->filter_block();
  filter_text_ = area->filter_text();
  area->clear_filter();
}

void BrowsedAdd::added() {
  if (WorkArea* area = xb::table::work_areas().find(alias_)) added_ = area->recno();
}

BrowsedAdd::~BrowsedAdd() noexcept(false) {
  WorkArea* area = xb::table::work_areas().find(alias_);
  if (area != nullptr && filter_) area->set_filter(filter_, filter_text_);
  if (added_ == 0 || std::uncaught_exceptions() > 0 || !ui::browse::is_browse(browse_)) return;
  ui::Window w(browse_);
  w.set_data_at(12, w.data_at(7));  // the current line: the last visible one
  ui::browse::HF_REFRPOS(browse_, added_, now_);
}

}  // namespace statements::screens
