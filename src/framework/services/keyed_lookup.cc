/*
 * Finds a record by key in an open table and returns whether it was found, its name field and its
 * NB_UPD counter. It tries the current record if the table asks for that, then scans when there is
 * no index order, or else seeks in order 1. The order and the selected work area are put back on
 * the way out; the record position is put back only on a miss with softseek off.
 */
#include "framework/services/keyed_lookup.h"

#include <vector>

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/lookup.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

using xb::table::WorkArea;

// "A+B" gives the indexes of A and B in that order; the pieces are looked up as written, without
// trimming.
std::vector<int> keyed_lookup_fields(WorkArea& area, std::string_view key) {
  std::vector<int> fields;
  while (!key.empty()) {
    const auto plus = key.find('+');
    fields.push_back(area.field_index(key.substr(0, plus)));
    key = plus == std::string_view::npos ? std::string_view{} : key.substr(plus + 1);
  }
  return fields;
}

std::string keyed_lookup_record_key(WorkArea& area, const std::vector<int>& fields) {
  std::string record_key;
  for (int f : fields) {
    if (f >= 0) record_key += area.raw(f);
  }
  return record_key;
}

// A prefix match: "12" accepts a record key "1234", and an empty key accepts any record.
bool keyed_lookup_begins(WorkArea& area, const std::vector<int>& fields, std::string_view key) {
  const std::string record_key = keyed_lookup_record_key(area, fields);
  return record_key.size() >= key.size() && record_key.compare(0, key.size(), key) == 0;
}

std::string keyed_lookup_user_name(const WorkArea& area, const KeyedTable& table) {
  const int slot = slot_of_area(area.number());
  const std::string name = slot ? slot_user_name(slot) : std::string();
  return name.empty() ? std::string(table.user_name) : name;
}

// Puts the table's order and the current work area back on every way out.
class KeyedLookupRestore {
 public:
  explicit KeyedLookupRestore(WorkArea& area)
      : area_(area), order_(area.order()), selected_(xb::table::work_areas().current_number()) {}
  ~KeyedLookupRestore() {
    area_.set_order(order_);
    xb::table::work_areas().select(selected_);
  }
  KeyedLookupRestore(const KeyedLookupRestore&) = delete;
  KeyedLookupRestore& operator=(const KeyedLookupRestore&) = delete;

 private:
  WorkArea& area_;
  int order_;
  int selected_;
};

}  // namespace

KeyedLookup keyed_lookup(WorkArea& area, const KeyedTable& table, std::string_view key) {
  KeyedLookupRestore restore(area);
  const std::uint32_t saved_record = area.recno();
  const std::vector<int> fields = keyed_lookup_fields(area, table.key);
  const bool soft = xb::rt().settings.softseek;

  bool found = false;
  // Equality, not a prefix: a partial key goes on to the search.
  if (table.current_first && !area.eof() && !area.deleted() && keyed_lookup_record_key(area, fields) == key) {
    found = true;
  } else if (area.order_count() == 0) {
    area.go_top();
    for (; !area.eof(); area.skip(1)) {
      if (!area.deleted() && keyed_lookup_begins(area, fields, key)) break;
    }
    found = !area.eof();
  } else {
    area.set_order(1);
    found = seek_or_end(area, xb::Value(std::string(key)), soft, keyed_lookup_user_name(area, table));
    // A seek that lands on a deleted or non-matching record is taken as a broken index and goes to
    // H_END.
    if (found && (area.deleted() || !keyed_lookup_begins(area, fields, key))) {
      H_END(1, "Indecsii fisierului " + keyed_lookup_user_name(area, table) + " distrusi !");
    }
  }

  KeyedLookup result;
  result.found = found;
  const int name_index = table.name_field.empty() ? -1 : area.field_index(table.name_field);
  // With softseek on, a miss still reads the name and counter at the position the search left.
  if (found || soft) {
    if (name_index >= 0) result.name = std::string(area.raw(name_index));
    const int counter = area.field_index("NB_UPD");
    if (counter >= 0) result.counter = static_cast<int>(area.get(counter).num_or(0));
  } else {
    area.go_to(saved_record);
    // Blanks at the field's full width, so the name has the same length as on a hit.
    if (name_index >= 0) result.name.assign(static_cast<std::size_t>(area.fields()[name_index].length), ' ');
  }
  return result;
}

}  // namespace services
