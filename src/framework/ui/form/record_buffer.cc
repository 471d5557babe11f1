/*
 * Holds one table record in PRIVATE variables while a form edits it. The constructor turns the
 * table's fields into a list of plain fields and numbered families, and that list drives blanking,
 * reading and writing. Saving, adding and deleting go to the update-counter services, with write()
 * as the callback that fills the record for the first two. The counter stored by read() ties them
 * together, so read() has to come before save() or remove() on an existing record.
 */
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

// A field named <base>NN whose family starts at <base>01 gives its base.
bool buffer_family(const WorkArea& area, std::string_view name, std::string& base) {
  // At least three characters are needed so that the base is not empty. "CP07" gives "CP" and
  // counts as a family member if the table has "CP01".
  if (name.size() < 3 || !std::isdigit(static_cast<unsigned char>(name[name.size() - 1])) ||
      !std::isdigit(static_cast<unsigned char>(name[name.size() - 2]))) {
    return false;
  }
  base = std::string(name.substr(0, name.size() - 2));
  return area.field_index(base + "01") >= 0;
}

// Numbers below 10 get a leading zero: 7 gives "CP07", 12 gives "CP12".
std::string buffer_member(const std::string& base, int n) { return base + (n < 10 ? "0" : "") + std::to_string(n); }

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

RecordBuffer::RecordBuffer(std::string_view alias, std::string_view operation, bool families)
    : alias_(alias), prefix_(buffer_upper(alias) + "_"), operation_(operation) {
  BufferArea in(alias_);
  for (const xb::dbf::Field& f : in.area().fields()) {
    std::string base;
    if (families && buffer_family(in.area(), f.name, base)) {
      // Just neighbours join: CP01, CP02, CP03 in a row become one entry with count 3. Members
      // must follow one another from 01 without gaps, because their names are later rebuilt from
      // the count alone.
      if (!fields_.empty() && fields_.back().name == base) {
        ++fields_.back().count;
        continue;
      }
      fields_.push_back({base, prefix_ + base, 1, f.length, f.type});
      continue;
    }
    // Count 0 marks a plain field; a family with a single member has count 1 and is still an
    // array.
    fields_.push_back({f.name, prefix_ + f.name, 0, f.length, f.type});
  }
  // Declaring comes before blank(), so its assignments reach these PRIVATE variables and not ones
  // of the same name in a caller.
  frame_.declare("X_OPER", Value(operation_));
  for (const Field& f : fields_) frame_.declare(f.var);
  blank();
  // The access test runs while the table is still selected; the caller's area returns when the
  // constructor ends.
  allowed_ = services::X_ACCESTEST(operation_);
}

void RecordBuffer::set_operation(std::string_view operation) {
  operation_ = std::string(operation);
  xb::rt().vars.assign("X_OPER", Value(operation_));
}

std::string RecordBuffer::variable(std::string_view field) const { return prefix_ + buffer_upper(field); }

Value RecordBuffer::get(std::string_view field) const { return xb::rt().vars.get(variable(field)); }

void RecordBuffer::set(std::string_view field, Value value) { xb::rt().vars.assign(variable(field), std::move(value)); }

// A counter that is not a number reads as 0.
int RecordBuffer::counter() const { return static_cast<int>(get("NB_UPD").num_or(0)); }

void RecordBuffer::blank() {
  for (const Field& f : fields_) {
    if (f.count == 0) {
      xb::rt().vars.assign(f.var, buffer_empty_value(f.type, f.width));
      continue;
    }
    // Each family gets a new array, so nothing left from the former record remains in it.
    std::vector<Value> items;
    for (int i = 0; i < f.count; ++i) items.push_back(buffer_empty_value(f.type, f.width));
    xb::rt().vars.assign(f.var, Value(xb::make_array(std::move(items))));
  }
}

int RecordBuffer::read() {
  BufferArea in(alias_);
  WorkArea& area = in.area();
  // The callback assigns each variable afresh, so running it again simply overwrites an earlier
  // pass. The counter it returns replaces the copied NB_UPD, so that a later save compares against
  // the counter of this reading.
  const int counter = services::read_stable([&] {
    for (const Field& f : fields_) {
      if (f.count == 0) {
        xb::rt().vars.assign(f.var, area.get(area.field_index(f.name)));
        continue;
      }
      std::vector<Value> items;
      for (int i = 1; i <= f.count; ++i) items.push_back(area.get(area.field_index(buffer_member(f.name, i))));
      xb::rt().vars.assign(f.var, Value(xb::make_array(std::move(items))));
    }
  });
  set("NB_UPD", Value(counter));
  return counter;
}

void RecordBuffer::write() const {
  // Works on the table found by its alias and leaves the current area unchanged; save() and add()
  // select it beforehand.
  WorkArea& area = xb::table::aliased_table(alias_);
  for (const Field& f : fields_) {
    if (f.name == "NB_UPD") continue;
    const Value v = xb::rt().vars.get(f.var);
    if (f.count == 0) {
      area.put(area.field_index(f.name), v);
      continue;
    }
    for (int i = 1; i <= f.count; ++i) {
      // A short array is filled up with empty values: with 12 elements for a family of 15, members
      // 13 to 15 are blanked. A variable that is no longer an array blanks the whole family.
      const bool present = v.is_array() && static_cast<int>(v.arr().size()) >= i;
      area.put(area.field_index(buffer_member(f.name, i)),
               present ? v.arr().at1(static_cast<std::size_t>(i)) : buffer_empty_value(f.type, f.width));
    }
  }
}

services::SaveResult RecordBuffer::save(const services::SaveSteps& steps) {
  BufferArea in(alias_);
  const int read_with = counter();
  const services::SaveResult r = services::save_edit(read_with, [this] { write(); }, steps);
  // The counter moves on just after a successful save; any other result leaves it, so a retry is
  // still compared with the original reading.
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(services::next_counter(read_with)));
  return r;
}

services::SaveResult RecordBuffer::add(const std::function<bool()>& key_exists, const services::UniqueKey& unique,
                                       const services::SaveSteps& steps) {
  BufferArea in(alias_);
  const services::SaveResult r = services::add_record(key_exists, [this] { write(); }, steps, unique);
  // An added record starts at counter 0, so the form can go on to save it as an edit.
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(0));
  return r;
}

services::SaveResult RecordBuffer::remove(const services::SaveSteps& steps) {
  BufferArea in(alias_);
  // Deletion passes on the counter of the last reading and leaves the buffer's variables as they
  // are.
  return services::delete_record(counter(), steps);
}

}  // namespace ui::form
