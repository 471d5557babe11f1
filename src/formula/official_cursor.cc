/*
 * Steps through the exported cells of the statements one per call, pairing each data row of drdb
 * with the record of rndb that has the same key. CITPRIMUL resets the CursorState held in the
 * runtime and finds the first row with the columns that apply to it; CITURMATORUL goes on from
 * there. Both build a CallTables, which sets order 1 and gives the caller's tables back when it is
 * destroyed, and both rely on next_data_row to move the two tables in step. Between calls the
 * place is two record numbers and an index into the current columns.
 */
#include "formula/official_cursor.h"

#include <cstdint>
#include <vector>

#include "formula/exported_columns.h"
#include "formula/extraction/cell_picture.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/table_access.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace formula {
namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr const char* kBadParameter = "parametru eronat CitPrimul() !";
constexpr const char* kDescriptionsBroken = "Fisierul RINDEF.DBF este distrus !";
constexpr const char* kValuesBroken = "Fisierul RINDAT.DBF este distrus !";

struct CursorState {
  bool active = false;
  std::string prefix;
  std::string statement;      // the statement being walked (4)
  bool statement_checked = false;  // its values were found
  std::string row, coda;
  std::vector<ExportedColumn> columns;
  std::size_t index = 0;      // the current column among `columns`
  std::uint32_t drdb_rec = 0, rndb_rec = 0;
  // False until the first data row is met. Only then is there a full key to seek rndb with; later
  // rows step it by one record.
  bool rndb_started = false;
  xb::ArrayPtr opened;        // what the cursor opened (H_USEALIAS record)
};

CursorState& state() { return xb::rt().state<CursorState>(); }

// Gives the field as stored, padding included, because the keys are compared byte by byte; a field
// the table lacks reads as empty.
std::string raw(WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  return i < 0 ? std::string() : std::string(a.raw(i));
}
std::string row_key(WorkArea& a) { return raw(a, "CODS") + raw(a, "CODR"); }
bool live(WorkArea& a) { return !a.eof() && !a.deleted(); }
// Moves before it tests, so the current record is left even when it is live.
void skip_live(WorkArea& a) {
  do {
    a.skip(1);
  } while (!a.eof() && a.deleted());
}
// The record reached may be deleted or belong to another key, so the match is tested again on CODS
// + CODR. A key of one character accepts the first live row of that group.
bool seek_live(WorkArea& a, const std::string& key) {
  a.seek(Value(key), true);
  while (!a.eof() && a.deleted()) a.skip(1);
  return live(a) && row_key(a).starts_with(key);
}

[[noreturn]] void stop(const std::string& message) { services::H_END(1, message); }

// The tables of one call: opened when missing (kept in the state), the
// caller's ones noted and put back; both in order 1 on the walk's records.
class CallTables {
 public:
  // With open_missing false, as CITURMATORUL passes it, a table that has gone makes ok() false,
  // and the walk ends instead of going on in a newly opened table.
  CallTables(CursorState& s, bool open_missing) : s_(s), entry_area_(xb::table::work_areas().current_number()) {
    for (const char* alias : {"drdb", "rndb"}) {
      WorkArea* a = xb::table::work_areas().find(alias);
      if (a == nullptr && open_missing) {
        if (!s_.opened) s_.opened = xb::make_array();
        // Returning here leaves ok_ false, but the object counts as built, so the destructor still
        // puts back what was saved.
        if (!services::H_USEALIAS(Value(alias), s_.opened)) return;
        continue;
      }
      // A table the cursor opened itself is not saved: no caller has a place in it, and resume()
      // sets its record from the state.
      if (a != nullptr && !opened_here(alias)) saved_.push_back({alias, a->order(), a->recno()});
    }
    ok_ = xb::table::work_areas().find("drdb") != nullptr && xb::table::work_areas().find("rndb") != nullptr;
    if (!ok_) return;
    drdb().set_order(1);
    rndb().set_order(1);
  }
  ~CallTables() {
    for (const Saved& v : saved_) {
      // Looked up again by alias, as the table may have been closed during the call.
      if (WorkArea* a = xb::table::work_areas().find(v.alias)) {
        a->set_order(v.order);
        a->go_to(v.recno);
      }
    }
    xb::table::work_areas().select(entry_area_);
  }
  CallTables(const CallTables&) = delete;
  CallTables& operator=(const CallTables&) = delete;

  bool ok() const { return ok_; }
  WorkArea& drdb() { return xb::table::aliased_table("drdb"); }
  WorkArea& rndb() { return xb::table::aliased_table("rndb"); }
  void remember() {
    s_.drdb_rec = drdb().recno();
    s_.rndb_rec = rndb().recno();
  }
  void resume() {
    drdb().go_to(s_.drdb_rec);
    rndb().go_to(s_.rndb_rec);
  }

 private:
  struct Saved {
    std::string alias;
    int order;
    std::uint32_t recno;
  };
  bool opened_here(const char* alias) const {
    if (!s_.opened) return false;
    for (const Value& e : s_.opened->items) {
      const Value& entry = e.deref();
      if (entry.is_array() && entry.arr().size() >= 1 && entry.arr().at1(1).str_or() == alias) return true;
    }
    return false;
  }
  CursorState& s_;
  int entry_area_;
  std::vector<Saved> saved_;
  bool ok_ = false;
};

// Resets the object in place, so references to it, such as the one in CallTables, stay valid. A
// failure to close is swallowed so that the reset still takes place.
void clear(CursorState& s) {
  if (s.opened) {
    try {
      services::H_CLOSEALIAS(Value(), s.opened);
    } catch (const xb::ErrorException&) {
      // Closed with the program at the latest.
    }
  }
  s = CursorState{};
}

// The position's prefix and starting column (0: from the first).
struct Position {
  std::string prefix;
  int column = 0;
};

// For "0101020 12" the prefix is the first 8 characters, space included, and the column is 1, then
// 1 * 10 + 2 = 12. A ninth character "0" alone gives 0 and is refused, since 0 in the result means
// that no column was asked for.
Position parse_position(const Value& position) {
  if (!position.is_string()) stop(kBadParameter);
  const std::string p = position.str();
  const std::size_t n = p.size();
  if (n == 0 || n > 10) stop(kBadParameter);
  if (n == 1) return {p, 0};
  if (n <= 4) return {statements::key_part(p, 4), 0};
  if (n <= 8) return {statements::key_part(p, 8), 0};
  int column = 0;
  for (std::size_t i = 8; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') stop(kBadParameter);
    column = column * 10 + (p[i] - '0');
  }
  if (column < 1 || column > 12) stop(kBadParameter);
  return {p.substr(0, 8), column};
}

// The message is a value of its own, built before clear() empties the state it may quote.
CellRead ended(CursorState& s, std::string message = {}) {
  clear(s);
  CellRead r;
  r.message = std::move(message);
  return r;
}

// The current cell of the walk.
CellRead cell(CursorState& s, WorkArea& rndb) {
  const ExportedColumn& c = s.columns[s.index];
  CellRead r;
  r.statement = s.statement;
  r.row = s.row;
  r.column = statements::DRDB_FLDNAME(c.column);
  r.coda = s.coda;
  // The text comes from whatever record rndb stands on, so rndb must already be on the record of
  // s.row.
  const std::string text = raw(rndb, statements::numbered_field("C", c.column).c_str());
  if (c.type == statements::kTypeNumber) {
    if (xb::trimmed(text).empty()) {
      r.value = Value(0);
    } else if (!xb::is_numeric_text(text)) {
      r.value = Value(0);
      r.message = std::string("Valoare nenumerica: ") + xb::trim(s.statement) + "/" + xb::trim(s.row) + "/" + r.column;
    } else {
      r.value = xb::val(xb::trim(text));
    }
    return r;
  }
  statements::ColumnDefinition d;
  d.heading = c.name;
  d.type = c.type;
  d.width = c.width;
  d.decimals = c.decimals;
  r.value = extraction::B_1TRANSFORM(text, d);
  return r;
}

enum class Step { cell, end, not_extracted };

// From the row description drdb stands on (not yet taken): passes title
// rows (taking their columns) and hidden data rows, keeping the values in
// step, to the next data row with exported columns.
Step next_data_row(CursorState& s, WorkArea& drdb, WorkArea& rndb) {
  for (;;) {
    if (!live(drdb) || !row_key(drdb).starts_with(s.prefix)) {
      // No data row was met, so rndb has no place to check.
      if (!s.rndb_started) return Step::end;
      // One more step must take rndb out of the prefix; a live record still inside it is a value
      // without a description.
      skip_live(rndb);
      if (live(rndb) && row_key(rndb).starts_with(s.prefix)) stop(kValuesBroken);
      return Step::end;
    }
    const std::string statement = raw(drdb, "CODS");
    const bool title = raw(drdb, "TIP") == std::string(1, statements::kTitleRow);
    // CITPRIMUL sets s.statement beforehand, so a walk that starts in the middle of a statement
    // passes this test. A later change of CODS must come with a title row.
    if (statement != s.statement) {
      if (!title) stop(kDescriptionsBroken);
      s.statement = statement;
      s.statement_checked = false;
    }
    if (title) {
      s.columns = BLDCOLTITLE(drdb);
      // A title row has no record in rndb, so only drdb moves.
      skip_live(drdb);
      continue;
    }
    if (!s.statement_checked) {
      // Asked once per statement. EXTRAS puts rndb back on its record, so the step below still
      // starts from the last data row.
      if (!EXTRAS(statement)) return Step::not_extracted;
      s.statement_checked = true;
    }
    const std::string key = row_key(drdb);
    if (!s.rndb_started) {
      s.rndb_started = true;
      if (!seek_live(rndb, key)) stop(kValuesBroken);
    } else {
      skip_live(rndb);
    }
    // If drdb holds rows A, B, C and rndb only A and C, the step for B lands on C and the keys
    // differ here.
    if (!live(rndb) || row_key(rndb) != key) stop(kValuesBroken);
    const std::string title_text = raw(drdb, "TITLU");
    // Tested after rndb has moved, because a row that is passed over has a values record too;
    // skipping it earlier would leave the tables one record apart.
    if ((!title_text.empty() && title_text.front() == '<') || s.columns.empty()) {
      skip_live(drdb);
      continue;
    }
    s.row = raw(drdb, "CODR");
    s.coda = raw(drdb, "CODA");
    s.index = 0;
    return Step::cell;
  }
}

CellRead after_step(CursorState& s, CallTables& t, Step step) {
  if (step == Step::end) return ended(s);
  if (step == Step::not_extracted) {
    return ended(s, std::string("Situatia ") + s.statement + " nu a fost extrasa !");
  }
  t.remember();
  return cell(s, t.rndb());
}

}  // namespace

// When rndb is not open, it is opened and the function calls itself once to do the lookup, then
// the table is closed again.
bool EXTRAS(std::string_view statement) {
  if (xb::table::work_areas().find("rndb") == nullptr) {
    services::TableUse use;
    const bool found = use.open(Value("rndb")) && EXTRAS(statement);
    use.close();
    return found;
  }
  WorkArea& rndb = xb::table::aliased_table("rndb");
  const std::uint32_t was = rndb.recno();
  const bool found = statements::VF_RNDB(statements::key_part(statement)).found;
  rndb.go_to(was);
  return found;
}

void end_cell_walk() {
  CursorState* s = xb::rt().find_state<CursorState>();
  // The opened list is created before active is set, so either one means there is something to
  // clear.
  if (s != nullptr && (s->active || s->opened)) clear(*s);
}

CellRead CITPRIMUL(const Value& position) {
  CursorState& s = state();
  // Cleared before the position is parsed, so a refused position does not leave the earlier walk
  // running.
  clear(s);
  const Position p = parse_position(position);
  xb::SettingGuard<bool> hidden(xb::rt().settings.deleted, true);
  CallTables t(s, true);
  if (!t.ok()) return ended(s);
  s.active = true;
  s.prefix = p.prefix;
  WorkArea& drdb = t.drdb();
  const std::string as_given = position.str();
  if (!seek_live(drdb, s.prefix)) stop("parametru eronat CitPrimul(), pozitie inexistenta:" + as_given + " !");
  // The title row governing the first row at the position.
  const std::uint32_t first = drdb.recno();
  const std::string statement = raw(drdb, "CODS");
  if (raw(drdb, "TIP") != std::string(1, statements::kTitleRow)) {
    // A row inside a statement does not carry its columns; they come from the title row found for
    // it, after which drdb goes back to the first row. Order 1 is set again in case the lookup
    // used another.
    if (!statements::SR_TDRDB(statement, raw(drdb, "CODR"))) stop(kDescriptionsBroken);
    drdb.set_order(1);
    s.columns = BLDCOLTITLE(drdb);
    drdb.go_to(first);
  }
  s.statement = statement;
  const Step step = next_data_row(s, drdb, t.rndb());
  if (step == Step::cell && p.column > 0) {
    if (static_cast<std::size_t>(p.column) > s.columns.size()) {
      stop("parametru eronat CitPrimul(), pozitie inexistenta:" + as_given + " !");
    }
    // With exported columns 1, 4 and 6, the place 3 becomes index 2, which is column number 6.
    s.index = static_cast<std::size_t>(p.column) - 1;
  }
  return after_step(s, t, step);
}

CellRead CITURMATORUL() {
  CursorState& s = state();
  if (!s.active) stop("CitPrimul() nu a fost apelat !");
  xb::SettingGuard<bool> hidden(xb::rt().settings.deleted, true);
  CallTables t(s, false);
  if (!t.ok()) return ended(s);
  t.resume();
  // Within a row neither table moves, so the record numbers kept earlier still hold and remember()
  // is not needed.
  if (s.index + 1 < s.columns.size()) {
    ++s.index;
    return cell(s, t.rndb());
  }
  // Only drdb leaves the finished row here; next_data_row steps rndb itself when it meets the next
  // data row.
  skip_live(t.drdb());
  return after_step(s, t, next_data_row(s, t.drdb(), t.rndb()));
}

void register_official_cursor_functions(xb::Registry& r) {
  // (statement, row, column, message, attribute) by reference.
  auto give = [](xb::Args& a, std::size_t first, const CellRead& c) {
    a.set(first, Value(c.statement));
    a.set(first + 1, Value(c.row));
    a.set(first + 2, Value(c.column));
    a.set(first + 3, Value(c.message));
    a.set(first + 4, Value(c.coda));
    return c.value;
  };
  // The results start at the second argument here, after the position, and at the first one for
  // CITURMATORUL.
  r.add("CITPRIMUL", [give](xb::Args& a) { return give(a, 1, CITPRIMUL(a[0])); });
  r.add("CITURMATORUL", [give](xb::Args& a) { return give(a, 0, CITURMATORUL()); });
  r.add("EXTRAS", [](xb::Args& a) { return Value(EXTRAS(a.str(0))); });
}

}  // namespace formula
