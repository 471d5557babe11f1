#include "framework/ui/form/record_buffer.h"

#include <cctype>

#include "framework/services/access.h"
#include "xbase/date.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace ui::form {
namespace {

using xb::Value;
using xb::table::WorkArea;

std::string buffer_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

Value buffer_empty_value(char type, int width) {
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

// The table's area current for the object's life.
class BufferArea {
 public:
  explicit BufferArea(std::string_view alias)
      : area_(xb::table::aliased_table(alias)), previous_(xb::table::work_areas().current_number()) {
    xb::table::work_areas().select(area_.number());
  }
  ~BufferArea() { xb::table::work_areas().select(previous_); }
  BufferArea(const BufferArea&) = delete;
  BufferArea& operator=(const BufferArea&) = delete;
  WorkArea& area() { return area_; }

 private:
  WorkArea& area_;
  int previous_;
};

}  // namespace

RecordBuffer::RecordBuffer(std::string_view alias, std::string_view operation)
    : alias_(alias), prefix_(buffer_upper(alias) + "_"), operation_(operation) {
  BufferArea in(alias_);
  for (const xb::dbf::Field& f : in.area().fields()) fields_.push_back({f.name, prefix_ + f.name, f.length, f.type});
  frame_.declare("X_OPER", Value(operation_));
  for (const Field& f : fields_) frame_.declare(f.var);
  blank();
  allowed_ = services::X_ACCESTEST(operation_);
}

void RecordBuffer::set_operation(std::string_view operation) {
  operation_ = std::string(operation);
  xb::rt().vars.assign("X_OPER", Value(operation_));
}

std::string RecordBuffer::variable(std::string_view field) const { return prefix_ + buffer_upper(field); }

Value RecordBuffer::get(std::string_view field) const { return xb::rt().vars.get(variable(field)); }

void RecordBuffer::set(std::string_view field, Value value) { xb::rt().vars.assign(variable(field), std::move(value)); }

int RecordBuffer::counter() const { return static_cast<int>(get("NB_UPD").num_or(0)); }

void RecordBuffer::blank() {
  for (const Field& f : fields_) xb::rt().vars.assign(f.var, buffer_empty_value(f.type, f.width));
}

int RecordBuffer::read() {
  BufferArea in(alias_);
  WorkArea& area = in.area();
  const int counter = services::read_stable([&] {
    for (const Field& f : fields_) xb::rt().vars.assign(f.var, area.get(area.field_index(f.name)));
  });
  set("NB_UPD", Value(counter));
  return counter;
}

void RecordBuffer::write() const {
  WorkArea& area = xb::table::aliased_table(alias_);
  for (const Field& f : fields_) {
    if (f.name == "NB_UPD") continue;
    area.put(area.field_index(f.name), xb::rt().vars.get(f.var));
  }
}

services::SaveResult RecordBuffer::save(const services::SaveSteps& steps) {
  BufferArea in(alias_);
  const int read_with = counter();
  const services::SaveResult r = services::save_edit(read_with, [this] { write(); }, steps);
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(services::next_counter(read_with)));
  return r;
}

services::SaveResult RecordBuffer::add(const std::function<bool()>& key_exists, const services::UniqueKey& unique,
                                       const services::SaveSteps& steps) {
  BufferArea in(alias_);
  const services::SaveResult r = services::add_record(key_exists, [this] { write(); }, steps, unique);
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(0));
  return r;
}

services::SaveResult RecordBuffer::remove(const services::SaveSteps& steps) {
  BufferArea in(alias_);
  return services::delete_record(counter(), steps);
}

}  // namespace ui::form
