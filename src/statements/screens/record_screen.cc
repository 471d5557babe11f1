#include "statements/screens/record_screen.h"

#include <cctype>

#include "framework/services/access.h"
#include "xbase/date.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements::screens {
namespace {

using xb::Value;
using xb::table::WorkArea;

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

}  // namespace statements::screens
