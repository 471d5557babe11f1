/*
 * Turns rows of the list catalog into plain values and moves them to and from script variables.
 * `read_list_row` works on the area it is given and leaves defaults for fields that are absent,
 * while the three LST_ routines work on the current area and do nothing when there is none. Those
 * routines walk the table's own field list and build each variable name the same way, so a blank,
 * a read and a write of one field meet in the same variable.
 */
#include "print/list_catalog.h"

#include <algorithm>
#include <cmath>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/update_counter.h"
#include "print/print_object.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace print {

using xb::Value;

namespace {

// An absent field, the end of the table, a value that is no number, and a negative or non-finite
// one all give 0. The finite test comes before the cast, which is undefined for such values. For
// example 12.7 gives 12, -5 gives 0 and 12000 gives 9999.
int clamped_list_number(xb::table::WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  if (i < 0 || a.eof()) return 0;
  const double v = a.get(i).num_or(0);
  if (!std::isfinite(v) || v < 0) return 0;
  return static_cast<int>(std::min(v, 9999.0));
}

std::string list_text_field(xb::table::WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  return i < 0 || a.eof() ? std::string() : a.get(i).str_or();
}

std::string buffer_name(const xb::dbf::Field& f) { return "LST_" + f.name; }

Value blank_of_field(const xb::dbf::Field& f) {
  switch (f.type) {
    case 'N': return Value(0);
    case 'D': return Value(xb::Date{});
    case 'L': return Value(false);
    // The length is held at 0 or more before the cast, since a negative one would become a huge
    // unsigned size.
    default: return Value(std::string(static_cast<std::size_t>(std::max(f.length, 0)), ' '));
  }
}

}  // namespace

ListRow read_list_row(xb::table::WorkArea& a) {
  ListRow r;
  if (a.eof()) return r;
  r.appl = services::trim(list_text_field(a, "APPL_CODE"));
  r.code = services::trim(list_text_field(a, "LISTCODE"));
  r.name = services::trim(list_text_field(a, "LISTNAME"));
  const int d = a.field_index("LDATE");
  r.date = d < 0 ? Value(xb::Date{}) : a.get(d);
  r.time = list_text_field(a, "LTIME");
  r.width = clamped_list_number(a, "PG_WIDTH");
  r.length = clamped_list_number(a, "PG_LEN");
  r.pages = clamped_list_number(a, "PG_NB");
  r.printer = list_text_field(a, "LPRT");
  r.paper = list_text_field(a, "LPAP");
  r.lseq = clamped_list_number(a, "LSEQ");
  return r;
}

std::string list_file_path(const std::string& code) {
  const std::string c = services::trim(code);
  // The code must pass through the filter unchanged; it is not repaired. So "A/B" gives an empty
  // path instead of the file of some other list.
  if (c.empty() || file_name_filter(c) != c) return {};
  return services::alias_path("lst") + c + ".LST";
}

void LST_INIT() {
  xb::table::WorkArea* a = xb::table::work_areas().current();
  if (a == nullptr) return;
  for (const xb::dbf::Field& f : a->fields()) xb::rt().vars.assign(buffer_name(f), blank_of_field(f));
}

void LST_READ() {
  xb::table::WorkArea* a = xb::table::work_areas().current();
  if (a == nullptr) return;
  // The copy may run more than once, so it only assigns and each pass overwrites the whole buffer.
  services::read_stable([a] {
    const auto& fields = a->fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      xb::rt().vars.assign(buffer_name(fields[i]), a->eof() ? blank_of_field(fields[i]) : a->get(static_cast<int>(i)));
    }
  });
}

void LST_WRITE() {
  xb::table::WorkArea* a = xb::table::work_areas().current();
  if (a == nullptr || a->eof()) return;
  const auto& fields = a->fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string name = buffer_name(fields[i]);
    // A field whose variable does not exist keeps its stored value.
    if (xb::rt().vars.exists(name)) a->put(static_cast<int>(i), xb::rt().vars.get(name));
  }
}

void register_list_catalog_functions(xb::Registry& r) {
  r.add("LST_INIT", [](xb::Args&) {
    LST_INIT();
    return Value();
  });
  r.add("LST_READ", [](xb::Args&) {
    LST_READ();
    return Value();
  });
  r.add("LST_WRITE", [](xb::Args&) {
    LST_WRITE();
    return Value();
  });
}

}  // namespace print
