#include "print/inlist.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/locking.h"
#include "framework/services/lookup.h"
#include "framework/services/table_access.h"
#include "framework/services/update_counter.h"
#include "print/job.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace print {

using xb::Value;

namespace {

void put(xb::table::WorkArea& a, const char* field, const Value& v) {
  const int i = a.field_index(field);
  if (i < 0) return;
  const xb::dbf::Field& f = a.fields()[static_cast<std::size_t>(i)];
  if (f.type == 'N' && v.is_number()) {
    // A count wider than its field (a list of more than 999 pages) is
    // recorded as the largest number the field holds.
    double largest = 1;
    for (int d = 0; d < f.length && d < 15; ++d) largest *= 10;
    a.put(i, Value(std::min(v.num(), largest - 1)));
    return;
  }
  a.put(i, v);
}

std::string code_of(xb::table::WorkArea& a) {
  const int i = a.field_index("LISTCODE");
  return i < 0 || a.eof() ? std::string() : services::rtrim(a.get(i).str_or());
}

// A list code as a key of order 3: padded to the width of LISTCODE.
std::string code_key(xb::table::WorkArea& a, const std::string& code) {
  const int field = a.field_index("LISTCODE");
  const std::size_t width = field < 0 ? 8 : a.fields()[static_cast<std::size_t>(field)].length;
  return xb::widened(code, width);
}

void write_row(xb::table::WorkArea& a, const PrintObject& o, int counter) {
  put(a, "APPL_CODE", Value(services::rtrim(xb::rt().vars.get("H_APPLCODE").str_or())));
  put(a, "LISTCODE", Value(o.code()));
  put(a, "LISTNAME", Value(o.name()));
  put(a, "LDATE", o.date());
  put(a, "LTIME", Value(o.time()));
  put(a, "PG_WIDTH", Value(std::max(o.left_odd() + o.right_odd(), o.left_even() + o.right_even()) + o.width()));
  put(a, "PG_LEN", Value(o.page_length()));
  put(a, "PG_NB", Value(o.page()));
  put(a, "LPRT", Value(o.printer_type()));
  put(a, "LPAP", Value(o.paper_type()));
  put(a, "LSEQ", Value(static_cast<int>(H_PRINISEQ(o).size())));
  put(a, "NB_UPD", Value(counter));
}

}  // namespace

bool VF_LST3(const std::string& code, std::string& found, int& counter) {
  xb::table::WorkArea& a = xb::table::current_table();
  const std::string sought = services::rtrim(code);
  found.clear();
  counter = 0;
  bool hit = !a.eof() && !a.deleted() && code_of(a) == sought;
  if (!hit) {
    const std::string key = code_key(a, sought);
    const bool indexed = a.order_count() >= 3;
    const Value validity(xb::make_block([&a, sought, indexed](std::span<const Value>) {
      const std::string c = code_of(a);
      return Value(indexed ? c == sought : c.rfind(sought, 0) == 0);
    }));
    hit = services::H_VFCODE(Value(key), validity, indexed ? 3 : 0) && !a.deleted() && code_of(a) == sought;
  }
  if (hit) {
    found = code_of(a);
    counter = services::record_counter();
  }
  return hit;
}

namespace {

// The live rows of a code in record order, through order 3 when the table
// has it; the table is left on the row it stood on.
std::vector<std::uint32_t> live_rows(xb::table::WorkArea& a, const std::string& code) {
  const std::uint32_t was = a.recno();
  const int order = a.order();
  std::vector<std::uint32_t> rows;
  auto take = [&] {
    if (!a.deleted() && code_of(a) == code) rows.push_back(a.recno());
  };
  if (a.order_count() >= 3) {
    a.set_order(3);
    if (a.seek(Value(code_key(a, code)))) {
      for (; !a.eof() && code_of(a) == code; a.skip(1)) take();
    }
  } else {
    a.set_order(0);
    for (a.go_top(); !a.eof(); a.skip(1)) take();
  }
  a.set_order(order);
  a.go_to(was);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Deletes a row of the code, when it can be locked and still holds the code.
void remove_row(xb::table::WorkArea& a, std::uint32_t recno, const std::string& code) {
  if (!a.lock_record(recno, false)) return;  // its station holds it and looks again itself
  a.go_to(recno);
  if (!a.deleted() && code_of(a) == code) a.remove();
  a.unlock();
  a.commit();
}

// After a new row of the code was written: two stations that both found
// the code missing have each written a row. The row with the lowest record
// number stays: ours goes when a lower one exists, higher ones go
// otherwise. Every station writes before it looks, so whichever looks last
// sees both rows.
void keep_the_first(xb::table::WorkArea& a, std::uint32_t ours, const std::string& code) {
  const std::vector<std::uint32_t> rows = live_rows(a, code);
  if (!rows.empty() && rows.front() < ours) {
    remove_row(a, ours, code);
  } else {
    for (std::uint32_t r : rows) {
      if (r != ours) remove_row(a, r, code);
    }
  }
  a.go_to(ours);
}

}  // namespace

void INLIST(const PrintObject& o) {
  const int slot = services::slot_of("lst");
  if (!slot) return;
  services::TableUse use;
  if (!use.open(Value("lst"), "SW")) return;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int caller = w.current_number();
  w.select(slot);
  xb::table::WorkArea& a = *w.find(slot);
  std::string found;
  int counter = 0;
  bool exists = VF_LST3(o.code(), found, counter);
  if (exists && services::H_RECLOCK()) {
    if (!a.deleted()) {
      write_row(a, o, services::next_counter(services::record_counter()));
      a.unlock();
      a.commit();
    } else {
      a.unlock();
      exists = false;
    }
  }  // found but not locked: nothing is written
  if (!exists && services::H_ADDREC()) {
    const std::uint32_t ours = a.recno();
    std::string other;
    int other_counter = 0;
    a.go_top();
    bool meanwhile = false;
    if (VF_LST3(o.code(), other, other_counter)) meanwhile = a.recno() != ours;
    a.go_to(ours);
    if (meanwhile) {
      a.remove();  // written meanwhile by another workstation
      a.unlock();
      a.commit();
    } else {
      write_row(a, o, 0);
      a.unlock();
      a.commit();
      keep_the_first(a, ours, services::rtrim(o.code()));
    }
  }
  w.select(caller);
  use.close();
}

void register_inlist_functions(xb::Registry& r) {
  r.add("INLIST", [](xb::Args& a) {
    if (std::optional<PrintObject> o = PrintObject::of(a[0])) INLIST(*o);
    return Value();
  });
  r.add("VF_LST3", [](xb::Args& a) {
    std::string found;
    int counter = 0;
    const bool hit = VF_LST3(a.str(0), found, counter);
    a.set(1, Value(hit ? found : std::string(8, ' ')));
    a.set(2, Value(counter));
    return Value(hit);
  });
}

}  // namespace print
