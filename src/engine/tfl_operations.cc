/*
 * Carries out the copy, move and empty operations on rows of "tfl" and repeats each one in the
 * field marks through CMPS_OPER. tfl_operation is the dialog: it tests the access, turns the typed
 * number into a record number and hands over to one of the three functions. Those take all their
 * locks before the first write and hold them in a TflOperationLocks until the work ends. The
 * helpers act on the current row of the area, so the go_to calls between them decide which
 * definition is read or written.
 */
#include "engine/tfl_operations.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_marks.h"
#include "engine/tfl_rules.h"
#include "framework/services/access.h"
#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "framework/services/update_counter.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/guards.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/exact_lookup.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;
using xb::table::WorkArea;

WorkArea& tfl_of_operations() { return xb::table::aliased_table(kTflAlias); }

// These columns identify the slot or count its updates, so a copy or an emptying must not
// overwrite them. DENUM is not among them: the name travels with a copy and is blanked by an
// emptying.
bool tfl_key_column(const std::string& name) {
  return name == "FIS" || name == "ORD" || name == "NR" || name == "NB_UPD";
}

// The locks an operation took, released newest first however it ends.
struct TflOperationLocks {
  std::vector<std::function<void()>> releases;
  TflOperationLocks() = default;
  // A copy of the object would release the same locks a second time.
  TflOperationLocks(const TflOperationLocks&) = delete;
  TflOperationLocks& operator=(const TflOperationLocks&) = delete;
  ~TflOperationLocks() {
    for (auto it = releases.rbegin(); it != releases.rend(); ++it) (*it)();
  }

  // Leaves the area standing on recno, so callers note their own position first. The release names
  // the record because the area may have moved to another row by then.
  bool record(std::uint32_t recno) {
    WorkArea& a = tfl_of_operations();
    a.go_to(recno);
    const ui::AreaSelection in(kTflAlias);
    if (!services::H_RECLOCK()) return false;
    releases.emplace_back([&a, recno] { a.unlock(recno); });
    return true;
  }
  // The lock request works on the selected area, hence the temporary selection; a refused lock
  // adds no release.
  bool file(std::string_view alias) {
    const ui::AreaSelection in(alias);
    if (!services::H_FILLOCK()) return false;
    WorkArea* a = &xb::table::aliased_table(alias);
    releases.emplace_back([a] { a->unlock(); });
    return true;
  }
  bool log() {
    if (!services::H_LOGLOCK()) return false;
    releases.emplace_back([] { services::H_LOGUNLOCK(); });
    return true;
  }
};

// Leaves the area on recno, which callers use to read the source's number straight afterwards. The
// values are in field order, so index i is the same column when tfl_write_values puts them back.
std::vector<Value> tfl_row_values(WorkArea& a, std::uint32_t recno) {
  a.go_to(recno);
  std::vector<Value> v;
  for (std::size_t i = 0; i < a.fields().size(); ++i) v.push_back(a.get(static_cast<int>(i)));
  return v;
}

// Starts from the row's own counter, never from that of the source; a value that is not numeric
// counts as 0.
void tfl_raise_counter(WorkArea& a) {
  const int c = a.field_index("NB_UPD");
  if (c >= 0) a.put(c, Value(services::next_counter(static_cast<int>(a.get(c).num_or(0)))));
}

// The current row takes the values (all but the key), its counter raised.
void tfl_write_values(WorkArea& a, const std::vector<Value>& values) {
  for (std::size_t i = 0; i < a.fields().size() && i < values.size(); ++i) {
    if (!tfl_key_column(a.fields()[i].name)) a.put(static_cast<int>(i), values[i]);
  }
  tfl_raise_counter(a);
  a.commit();
}

// The current row back to a new definition's values (key and TIP stay).
void tfl_blank_row(WorkArea& a) {
  for (std::size_t i = 0; i < a.fields().size(); ++i) {
    const xb::dbf::Field& f = a.fields()[i];
    if (tfl_key_column(f.name) || f.name == "TIP") continue;
    // The value follows the column's type, since a numeric or logical column needs a value of its
    // own kind; all remaining types get an empty text.
    switch (f.type) {
      case 'N': a.put(static_cast<int>(i), Value(0)); break;
      case 'L': a.put(static_cast<int>(i), Value(false)); break;
      default: a.put(static_cast<int>(i), Value(std::string())); break;
    }
  }
  tfl_raise_counter(a);
  a.commit();
}

char tfl_row_kind(WorkArea& a) {
  const std::string ord(a.raw(a.field_index("ORD")));
  return ord.empty() ? ' ' : ord[0];
}
// "07" gives 7. A text without digits gives 0, a position that mark_string_op ignores.
int tfl_row_number(WorkArea& a) { return std::atoi(std::string(a.raw(a.field_index("NR"))).c_str()); }

// One logged step over the current row of "tfl".
template <class Fn>
void tfl_logged(const std::string& text, Fn&& fn) {
  // Both log entries are made with "tfl" selected, and fn works on the row already current, so the
  // caller must go to the right record first.
  const ui::AreaSelection in(kTflAlias);
  services::H_LOG("<", Value(), text);
  fn();
  services::H_LOG(">", Value(), text);
}

}  // namespace

bool copy_definition(std::uint32_t source, std::uint32_t destination) {
  WorkArea& a = tfl_of_operations();
  // Noted before any lock is asked for, because record() already moves the area.
  const std::uint32_t was = a.recno();
  bool done = false;
  {
    const services::LogEntryGuard entry;
    // Declared after the log entry guard, so the locks are released before that guard ends. Both
    // are gone when the position is put back below.
    TflOperationLocks locks;
    // The chain stops at the first refusal; locks already held are released at the end of the
    // block, and no row has been written.
    if (locks.record(destination) && locks.file(kCmpsAlias) && locks.log()) {
      // The source must be read completely before the area goes to the destination, as both rows
      // are seen through the same work area.
      const std::vector<Value> values = tfl_row_values(a, source);
      const int from = tfl_row_number(a);
      a.go_to(destination);
      const char kind = tfl_row_kind(a);
      const int to = tfl_row_number(a);
      tfl_logged("Copiere", [&] { tfl_write_values(a, values); });
      // Copying 02 over 05 gives position 5 of each field's string the character at position 2,
      // blank or not.
      CMPS_OPER('C', kind, from, to);
      done = true;
    }
  }
  a.go_to(was);
  return done;
}

bool move_definition(std::uint32_t source, std::uint32_t destination) {
  WorkArea& a = tfl_of_operations();
  const std::uint32_t was = a.recno();
  bool done = false;
  {
    const services::LogEntryGuard entry;
    TflOperationLocks locks;
    // Two rows are rewritten here, so the whole catalog is locked instead of a single record.
    if (locks.file(kTflAlias) && locks.file(kCmpsAlias) && locks.log()) {
      const std::vector<Value> values = tfl_row_values(a, source);
      const int from = tfl_row_number(a);
      a.go_to(destination);
      const char kind = tfl_row_kind(a);
      const int to = tfl_row_number(a);
      // The destination is filled before the source is emptied, so a stop between the two steps
      // leaves the definition twice rather than nowhere.
      tfl_logged("Mutare - inscriere valori", [&] { tfl_write_values(a, values); });
      a.go_to(source);
      tfl_logged("Mutare - golire", [&] { tfl_blank_row(a); });
      // The kind and both numbers were read earlier, since the area now stands on the emptied
      // source.
      CMPS_OPER('M', kind, from, to);
      done = true;
    }
  }
  a.go_to(was);
  return done;
}

bool empty_definition(std::uint32_t row) {
  WorkArea& a = tfl_of_operations();
  const std::uint32_t was = a.recno();
  bool done = false;
  {
    const services::LogEntryGuard entry;
    TflOperationLocks locks;
    if (locks.record(row) && locks.file(kCmpsAlias) && locks.log()) {
      a.go_to(row);
      const char kind = tfl_row_kind(a);
      const int n = tfl_row_number(a);
      tfl_logged("Golire", [&] { tfl_blank_row(a); });
      // Emptying looks only at the first position, so the number is simply passed twice.
      CMPS_OPER('G', kind, n, n);
      done = true;
    }
  }
  a.go_to(was);
  return done;
}

bool tfl_operation(TflChange op) {
  if (!ui::tables::has_record(std::string(kTflAlias))) return true;
  // The private frame keeps both variables to this call, so values of the same names in a caller
  // come back when it ends.
  xb::PrivateFrame frame{"X_OPER", "TFL_DEST"};
  xb::rt().vars.assign("X_OPER", Value("E"));
  {
    const ui::AreaSelection in(kTflAlias);
    if (!services::X_ACCESTEST("E")) return true;
  }
  WorkArea& a = tfl_of_operations();
  const std::uint32_t source = a.recno();
  const std::string code(a.raw(a.field_index("FIS")));
  const char kind = tfl_row_kind(a);
  const std::string nr(a.raw(a.field_index("NR")));
  const std::string name(a.raw(a.field_index("DENUM")));
  xb::rt().vars.assign("TFL_DEST", Value(std::string("  ")));
  std::uint32_t destination = 0;
  // Serves as the field's check and also fills destination: the record found, or 0 when there is
  // none. An empty answer means the number is accepted.
  const auto destination_rule = [&]() -> std::string {
    const std::string d = xb::padded(xb::trim(xb::rt().vars.get("TFL_DEST").str_or()), 2);
    if (d == nr) return "Sursa = Destinatie";
    bool found;
    {
      // The key is file, kind and number, so file "J_", kind 5 and number 07 look for "J_507".
      // Using the source's kind keeps a window from being copied over a list. The record number is
      // taken inside the block, while the lookup still holds the row.
      const xb::table::ExactLookup row(a, Value(code + std::string(1, kind) + d));
      found = row.found();
      destination = found ? a.recno() : 0;
    }
    return found ? "" : "Destinatie inexistenta !";
  };
  const char* word = op == TflChange::Copy ? "COPIERE" : op == TflChange::Move ? "MUTARE" : "GOLIRE";
  ui::form::FormItems f;
  f.say(0, 2, "ATENTIE ! Operatie critica, in caz de incident restaurati !");
  f.say(2, 2, "Sursa:      " + nr);
  f.say(2, 18, "--> " + xb::trim(name));
  if (op != TflChange::Empty) {
    f.say(4, 2, "Destinatie:");
    f.field(4, 14, ui::form::variable_block("TFL_DEST"), "TFL_DEST", "!!", ui::form::kNotFilled, destination_rule);
  }
  const Value form = f.window(std::string(word) + " TIP " + xb::trim(tfl_kind_label(kind)), 7, 8, 16, 72);
  if (op == TflChange::Empty) {
    ui::H_BEGWINDOW(form);
    std::string answer = "N";
    // The answer starts as "N", and anything but a confirmed "D" leaves the definition alone; the
    // window is closed on either path.
    const bool yes = ui::H_MESQRY("Goliti ? [D/N] : ", "DN", answer) && answer == "D";
    ui::H_ENDWINDOW(form);
    if (!yes) return true;
    ui::H_MESHLP("Asteptati !");
    empty_definition(source);
    return true;
  }
  if (!ui::H_POPUPWINDOW(form).logical_or(false)) return true;
  // The rule runs again on the final text, so destination matches what was typed and an
  // unacceptable number stops here even if the form let it through.
  if (const std::string m = destination_rule(); !m.empty()) {
    ui::H_MESERR(m, 0.0);
    return true;
  }
  ui::H_MESHLP("Asteptati !");
  if (op == TflChange::Copy) {
    copy_definition(source, destination);
  } else {
    move_definition(source, destination);
  }
  return true;
}

}  // namespace engine
