/*
 * Serves the table calls of stored formulas by moving values between the caller's work area and a
 * row of another table. A call first remembers the selected area, then compiles its texts, gets
 * the table's area by alias, and for a key or condition goes to the row before reading or writing.
 * Source texts are blocks that see the columns of the selected area, so the code selects an area
 * just before it runs one. The list of noted aliases is shared between calls and lasts until
 * close_external_tables empties it. Marked numbers are recognised from the source's text as well
 * as its value.
 */
#include "engine/external_tables.h"

#include <algorithm>
#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "engine/record_variables.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/locking.h"
#include "framework/ui/messages.h"
#include "framework/services/lookup.h"
#include "framework/services/table_access.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Args;
using xb::Value;

// external_note_slot stops a new alias once this many are noted, so fil_ext4 is the last variable
// it can declare.
constexpr int kExternalSlots = 4;

// One noted alias. Its place in the list, counted from 1, is the N of its fil_extN variable.
struct ExternalSlot {
  std::string alias;
  // True when external_table opened the area itself. An area found open belongs to other code, and
  // close_external_tables leaves it open.
  bool opened_here = false;
};

// Kept in the runtime rather than in a call, so that later calls of the same operation find the
// slots already taken.
struct ExternalState {
  std::vector<ExternalSlot> slots;
};

ExternalState& external_state() { return xb::rt().state<ExternalState>(); }

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// letters above 127 can give.
std::string ext_table_lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Notes an alias once. A repeated call returns early, so a table opened here keeps opened_here =
// true when the next call finds it open and passes false.
void external_note_slot(const std::string& alias, int area, bool opened_here) {
  ExternalState& st = external_state();
  for (const ExternalSlot& s : st.slots)
    if (s.alias == alias) return;
  if (static_cast<int>(st.slots.size()) >= kExternalSlots) services::H_END(1, "fisier extern in plus: " + alias);
  st.slots.push_back({alias, opened_here});
  // The size is taken after the push: the first alias gives fil_ext1, the third fil_ext3.
  const std::string name = "fil_ext" + std::to_string(st.slots.size());
  auto& vars = xb::rt().vars;
  // The variable outlives close_external_tables, which sets it to 0, so a later operation may find
  // it declared already.
  if (!vars.exists(name)) vars.declare_public(name, Value(0));
  vars.assign(name, Value(area));
}

// The row of the key or condition in `area`: found or not (at end of file).
bool external_find(xb::table::WorkArea& area, const xb::BlockPtr& what, const Value& probe) {
  // The block's bare column names must mean this table's columns, not the caller's.
  xb::table::work_areas().select(area.number());
  // Just the type of the probe matters here: a logical starts a scan that evaluates the condition
  // again row by row, even when the probe itself was .F.
  if (probe.is_logical()) {
    const auto holds = [&] {
      const Value v = what->call({});
      return v.is_logical() && v.logical();
    };
    // Trying the current row first keeps the table where an earlier call left it, so a read
    // followed by a write with the same condition meets the same row.
    if (!area.eof() && !area.deleted() && holds()) return true;
    for (area.go_top(); !area.eof(); area.skip(1))
      if (!area.deleted() && holds()) return true;
    // The scan has run out, so the table now stands at end of file.
    return false;
  }
  if (area.order_count() < 1) services::H_END(1, "cheie eronata sau fisier extern fara index !");
  // Order 1 stays selected afterwards; external_delete relies on that when it walks on from the
  // row found.
  area.set_order(1);
  return area.seek(probe) && !area.eof();
}

bool external_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Tells a bare name from an expression: PRET_1 passes, while 1PRET, PRET*2 and an empty text do
// not.
bool external_plain_name(std::string_view s) {
  return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) &&
         std::all_of(s.begin(), s.end(), external_name_char);
}

// True when a source that read `v` where it was evaluated (`here`: the
// current area, or none) only names a number kept marked with asterisks: a
// column holding the mark (NAME, FIELD->NAME, ALIAS->NAME), or a variable
// (NAME, M->NAME) noted as given a marked value, or the record variable of a
// marked column of `records` (the caller's area) that still holds the very 0
// that column reads as.
bool external_marked_source(const ExternalPair& p, xb::table::WorkArea* here, xb::table::WorkArea* records,
                            const Value& v) {
  // A mark reads as 0, so any other value settles the question without looking at the text.
  if (!v.deref().is_number() || v.deref().num() != 0) return false;
  std::string_view name = p.text;
  std::string alias;
  // ART->PRET is split into the alias art and the name PRET. A second arrow would stay in the name
  // and fail the plain name test.
  if (const std::size_t arrow = name.find("->"); arrow != std::string_view::npos) {
    alias = ext_table_lower(xb::trim(name.substr(0, arrow)));
    name = xb::trimmed(name.substr(arrow + 2));
  }
  // A computed source such as PRET*0 ends here: its 0 is a real result, not a mark passed on.
  if (!external_plain_name(name) || (!alias.empty() && !external_plain_name(alias))) return false;
  const bool variable = alias == "m" || alias == "memvar";
  // M-> and MEMVAR-> name a variable outright, so columns are not searched for them.
  if (!variable) {
    xb::table::WorkArea* area = alias.empty() || alias == "field" || alias == "_field"
                                    ? here
                                    : xb::table::work_areas().find(alias);
    const int column = area ? area->field_index(name) : -1;
    // A column of that name decides the answer alone; a variable with the same name is not
    // considered.
    if (column >= 0) return !area->eof() && too_wide_marked(*area, column);
    // With an alias given, a missing column cannot fall back to a variable.
    if (!alias.empty()) return false;
  }
  const std::string id(name);
  if (marked_value_noted(id, v)) return true;
  const int column = records ? records->field_index(field_column(id)) : -1;
  if (column < 0 || records->eof() || !too_wide_marked(*records, column)) return false;
  const xb::dbf::Field& f = records->fields()[static_cast<std::size_t>(column)];
  const xb::Number& n = v.deref().number();
  // The 0 must carry the column's own width and decimals. For a column of 12 with 2 decimals, a 0
  // of width 10 came from somewhere else and is written as a plain number.
  return n.width == f.length && n.decimals == f.decimals;
}

// Writes the pairs into the current row of `table`: each source evaluated
// in `caller`'s area, the target a column of the table. The columns whose
// numbers were too wide (kept as asterisks), or that take a marked number
// passed on unchanged, are added to `too_wide`.
void external_write_pairs(xb::table::WorkArea& table, xb::table::WorkArea* caller, const std::vector<ExternalPair>& pairs,
                          std::vector<std::string>& too_wide) {
  for (const ExternalPair& p : pairs) {
    const int column = table.field_index(p.target);
    if (column < 0) services::H_END(1, "Cimpul " + p.target + " nu exista in fisierul " + xb::trim(table.path()));
    // Selected again for each pair, since finding, locking or appending the row has selected the
    // external table.
    if (caller) xb::table::work_areas().select(caller->number());
    const Value v = p.source->call({});
    // The mark can go into numeric columns alone; other types get the value itself.
    if (table.fields()[static_cast<std::size_t>(column)].type == 'N' && external_marked_source(p, caller, caller, v))
      put_too_wide_mark(table, column, too_wide);
    else
      put_column_value(table, column, v, too_wide);
  }
  // Once for the row, after its pairs, however many columns they filled.
  bump_update_counter(table);
}

// Stays silent when the list gives no message, so callers need not test it first.
void external_say_too_wide(const std::vector<std::string>& too_wide) {
  if (const std::string said = too_wide_message(too_wide); !said.empty()) ui::H_MESERR(said, 0);
}

// Locks the current row of a shared table (the retries of H_RECLOCK).
bool external_lock_row(xb::table::WorkArea& table) {
  // An exclusive or file-locked table needs no record lock. Otherwise H_RECLOCK, which is given no
  // area, works after the table is selected.
  if (table.exclusive() || table.file_locked()) return true;
  xb::table::work_areas().select(table.number());
  return services::H_RECLOCK();
}

// Adds the row that external_write_pairs then fills. False means there is no new row, and callers
// must not write.
bool external_append(xb::table::WorkArea& table) {
  xb::table::work_areas().select(table.number());
  if (table.exclusive() || table.file_locked()) return table.append(false);
  return services::H_ADDREC();
}

// Remembers the area selected when a call begins and selects it again on each way out, early
// returns included. With no area selected, caller stays null and nothing is selected at the end.
struct ExternalCall {
  xb::table::WorkArea* caller = nullptr;
  ExternalCall() {
    if (xb::table::work_areas().current_number() > 0) caller = &xb::table::current_table();
  }
  ~ExternalCall() {
    if (caller) xb::table::work_areas().select(caller->number());
  }
};

// The key's value, or a logical for a condition: evaluated in the table's
// area, where a condition's columns are.
Value external_probe(xb::table::WorkArea& table, const xb::BlockPtr& what) {
  // The value's type, not its truth, tells external_find whether to scan or to seek.
  xb::table::work_areas().select(table.number());
  return what->call({});
}

// Reads sources from the external row into the caller's columns or variables and returns the value
// of the last pair.
Value external_read(Args& a) {
  ExternalCall call;
  const std::string alias = xb::trim(a.str(0));
  // The texts are checked before external_table runs, so a malformed call stops without opening a
  // table.
  const xb::BlockPtr what = external_condition(a[1], "parametru cheie/conditie din ext_cit() !");
  const std::vector<ExternalPair> pairs =
      external_pairs(a[2], a[3], "lista de parametri incorecta pentru functia ext_cit() !");
  xb::table::WorkArea& table = external_table(alias, false);
  const Value probe = external_probe(table, what);
  // The result is not used: after a condition that no row meets, the sources are evaluated at end
  // of file.
  external_find(table, what, probe);
  Value last;
  for (const ExternalPair& p : pairs) {
    // Selected on each turn because an earlier source or assignment may have left another area
    // selected.
    xb::table::work_areas().select(table.number());
    last = p.source->call({});
    // Without a target the value is just kept as a possible result.
    if (p.target.empty()) continue;
    if (!external_marked_source(p, &table, call.caller, last)) {
      assign_target(call.caller, p.target, last);
      continue;
    }
    // A marked number read: a number column takes the mark, a variable the
    // 0 and a note that it stands for the mark.
    const int column = call.caller ? call.caller->field_index(p.target) : -1;
    if (column >= 0 && call.caller->fields()[static_cast<std::size_t>(column)].type == 'N') {
      std::vector<std::string> too_wide;
      put_too_wide_mark(*call.caller, column, too_wide);
      external_say_too_wide(too_wide);
    } else {
      assign_target(call.caller, p.target, last);
      // Noted after the assignment and with the same value, because a later test checks the name
      // and the value together. A column of another type gets no note.
      if (column < 0) note_marked_value(p.target, last);
    }
  }
  return last;
}

// Finds, locks, writes, flushes, unlocks, in that order. It returns .F. before any value is
// evaluated for writing when no row is found or the lock is not obtained.
Value external_write(Args& a) {
  ExternalCall call;
  const std::string alias = xb::trim(a.str(0));
  const xb::BlockPtr what = external_condition(a[1], "parametru cheie/conditie din ext_scr() !");
  const std::vector<ExternalPair> pairs =
      external_pairs(a[2], a[3], "lista de parametri incorecta pentru functia ext_scr() !");
  xb::table::WorkArea& table = external_table(alias, true);
  const Value probe = external_probe(table, what);
  if (!external_find(table, what, probe)) return Value(false);
  if (!external_lock_row(table)) return Value(false);
  std::vector<std::string> too_wide;
  external_write_pairs(table, call.caller, pairs, too_wide);
  table.flush();
  if (table.shared()) table.unlock();
  // Said after the unlock, so that the row is not held while the message is shown.
  external_say_too_wide(too_wide);
  return Value(true);
}

// Leaves the external table on the row it found, not where it stood before.
Value external_exists(Args& a) {
  ExternalCall call;
  const std::string alias = xb::trim(a.str(0));
  const xb::BlockPtr what = external_condition(a[1], "parametru cheie/conditie din ext_exista() !");
  xb::table::WorkArea& table = external_table(alias, false);
  return Value(external_find(table, what, external_probe(table, what)));
}

// Needs no key: the appended row is the current one when the pairs are written. A failed append
// returns .F. with no source evaluated.
Value external_append_row(Args& a) {
  ExternalCall call;
  const std::string alias = xb::trim(a.str(0));
  const std::vector<ExternalPair> pairs =
      external_pairs(a[1], a[2], "lista de parametri incorecta pentru functia ext_adauga() !");
  xb::table::WorkArea& table = external_table(alias, true);
  if (!external_append(table)) return Value(false);
  std::vector<std::string> too_wide;
  external_write_pairs(table, call.caller, pairs, too_wide);
  table.flush();
  if (table.shared()) table.unlock();
  external_say_too_wide(too_wide);
  return Value(true);
}

// Three ways to delete: without a text the whole table, with a condition the rows that satisfy it,
// with a key the run of rows that begin with it.
Value external_delete(Args& a) {
  ExternalCall call;
  const std::string alias = xb::trim(a.str(0));
  // A blank text, or an argument that is not a string, counts as no text and selects the whole
  // table.
  const bool keyed = a[1].is_string() && !xb::trim(a[1].str()).empty();
  const xb::BlockPtr what = keyed ? external_condition(a[1], "parametru cheie/conditie din ext_stergere() !") : nullptr;
  xb::table::WorkArea& table = external_table(alias, true);
  xb::table::work_areas().select(table.number());
  bool deleted = false;
  if (!what) {
    // zap is kept for exclusive use; a shared table has its rows marked deleted under a file lock
    // instead.
    if (table.exclusive()) {
      table.zap();
    } else if (services::H_FILLOCK()) {
      for (table.go_top(); !table.eof(); table.skip(1)) table.remove();
    }
    deleted = true;
  } else {
    const Value probe = external_probe(table, what);
    const bool locked = table.exclusive() || services::H_FILLOCK();
    if (locked && probe.is_logical()) {
      xb::table::work_areas().select(table.number());
      for (table.go_top(); !table.eof(); table.skip(1)) {
        const Value v = what->call({});
        // Rows already deleted are passed over and do not make the result true.
        if (!table.deleted() && v.is_logical() && v.logical()) {
          table.remove();
          deleted = true;
        }
      }
    } else if (locked && external_find(table, what, probe)) {
      // Rows sharing a key prefix stand together in order 1. With the key AB, rows AB01 and AB02
      // are removed and AC01 ends the loop. A probe that is not a string is replaced by the found
      // row's own key text.
      const std::string key = probe.is_string() ? probe.str() : table.current_key(1);
      while (!table.eof() && table.current_key(1).starts_with(key)) {
        table.remove();
        deleted = true;
        table.skip(1);
      }
    }
  }
  table.flush();
  table.unlock();
  return Value(deleted);
}

// Appends one external row for each record of the current engine file that satisfies the
// condition, after emptying the external table when asked.
Value external_copy(Args& a) {
  ExternalCall call;
  const std::string alias = xb::trim(a.str(0));
  const xb::BlockPtr condition = external_condition(a[1], "parametru conditie din ext_copiere() !");
  const std::vector<ExternalPair> pairs =
      external_pairs(a[2], a[3], "lista de parametri incorecta pentru functia ext_copiere() !");
  // The fifth argument asks for emptying either as .T. or as the number 1.
  const bool zap = (a[4].is_logical() && a[4].logical()) || (a[4].is_number() && a[4].num() == 1);
  xb::table::WorkArea* engine_area = load_descriptors() ? xb::table::work_areas().find(current_slot()) : nullptr;
  xb::table::WorkArea& table = external_table(alias, true);
  if (zap) {
    xb::table::work_areas().select(table.number());
    if (table.exclusive()) table.zap();
    else if (services::H_FILLOCK())
      for (table.go_top(); !table.eof(); table.skip(1)) table.remove();
  }
  if (!engine_area) return Value(true);
  xb::AreaGuard keep(*engine_area);
  xb::PrivateFrame frame;
  declare_record_variables(frame);
  RecordColumns columns = record_columns(*engine_area);
  std::vector<std::string> too_wide;  // said once, at the end
  for (engine_area->go_top(); !engine_area->eof(); engine_area->skip(1)) {
    // external_append selected the other table on the previous turn, and the condition must see
    // the engine record.
    xb::table::work_areas().select(engine_area->number());
    // Refreshed before the condition runs, since conditions and sources may name the record
    // variables instead of columns.
    read_record_variables(*engine_area, columns);
    const Value ok = condition->call({});
    if (!ok.is_logical() || !ok.logical()) continue;
    if (!external_append(table)) break;
    external_write_pairs(table, engine_area, pairs, too_wide);
    // Released row by row; external_append looks at the lock state again for the next one.
    if (table.shared()) table.unlock();
  }
  table.flush();
  external_say_too_wide(too_wide);
  return Value(true);
}

}  // namespace

xb::table::WorkArea& external_table(const std::string& alias, bool for_writing) {
  const int slot = services::slot_of(ext_table_lower(alias));
  if (slot <= 0) services::H_END(1, "fisier inexistent " + alias);
  // A table already open is used in the mode it has: for_writing matters only when the table is
  // opened below.
  if (xb::table::WorkArea* open = xb::table::work_areas().find(slot)) {
    external_note_slot(alias, open->number(), false);
    return *open;
  }
  const int before = xb::table::work_areas().current_number();
  const bool opened = services::H_USEALIAS(Value(ext_table_lower(alias)), nullptr, for_writing ? "E" : "");
  // Callers expect their own area still selected after the opening.
  if (before > 0) xb::table::work_areas().select(before);
  xb::table::WorkArea* area = opened ? xb::table::work_areas().find(slot) : nullptr;
  if (!area) services::H_END(1, "fisier inexistent " + alias);
  external_note_slot(alias, area->number(), true);
  return *area;
}

// An alias without a slot gives "" here, where external_table would stop.
std::string external_file_name(const std::string& alias) {
  const int slot = services::slot_of(ext_table_lower(alias));
  if (slot <= 0) return std::string();
  return xb::trim(services::slot_file_name(slot));
}

std::vector<ExternalPair> external_pairs(const Value& targets, const Value& source, const std::string& fault) {
  std::vector<ExternalPair> out;
  const auto one = [&](const Value& target, const Value& text) {
    // A NIL target is allowed and becomes "", a value read but not assigned. The source must be a
    // string.
    if (!(target.is_nil() || target.is_string()) || !text.is_string()) services::H_END(1, fault);
    const xb::BlockPtr block = xb::try_compile(xb::trim(text.str()));
    if (!block) services::H_END(1, fault);
    // The text is kept beside the block because external_marked_source reads the name from it.
    out.push_back({target.is_string() ? xb::trim(target.str()) : std::string(), block, xb::trim(text.str())});
  };
  // In the array form `source` is ignored, and items may hold more than two elements. An empty
  // array stops, so the result has at least one pair.
  if (targets.is_array()) {
    for (const Value& item : targets.arr().items) {
      if (!item.is_array() || item.arr().size() < 2) services::H_END(1, fault);
      one(item.arr().items[0], item.arr().items[1]);
    }
    if (out.empty()) services::H_END(1, fault);
  } else {
    one(targets, source);
  }
  return out;
}

// Compiles without running: the text's value, and so its kind, is known only once the table's area
// is selected.
xb::BlockPtr external_condition(const Value& text, const std::string& fault) {
  if (!text.is_string()) services::H_END(1, fault);
  const xb::BlockPtr block = xb::try_compile(xb::trim(text.str()));
  if (!block) services::H_END(1, fault);
  return block;
}

void assign_target(xb::table::WorkArea* area, const std::string& target, const Value& value) {
  // A null area, or one without such a column, sends the value to the variable.
  const int column = area ? area->field_index(target) : -1;
  std::vector<std::string> too_wide;
  if (column >= 0) put_column_value(*area, column, value, too_wide);
  else xb::rt().vars.assign(target, value);
  external_say_too_wide(too_wide);
}

void close_external_tables() {
  ExternalState& st = external_state();
  for (std::size_t i = 0; i < st.slots.size(); ++i) {
    if (st.slots[i].opened_here) {
      // Looked up again by slot, because the table may have been closed since it was noted.
      const int slot = services::slot_of(ext_table_lower(st.slots[i].alias));
      if (xb::table::WorkArea* a = slot > 0 ? xb::table::work_areas().find(slot) : nullptr)
        xb::table::work_areas().close(a->number());
    }
    // Zeroed for tables left open too: the variable speaks of the slot, not of the area.
    xb::rt().vars.assign("fil_ext" + std::to_string(i + 1), Value(0));
  }
  // Cleared after the loop, so the next operation starts again at fil_ext1.
  st.slots.clear();
}

void register_external_functions(xb::Registry& r) {
  r.add("EXT_CIT", external_read);
  r.add("EXT_SCR", external_write);
  r.add("EXT_EXISTA", external_exists);
  r.add("EXT_ADAUGA", external_append_row);
  r.add("EXT_STERGERE", external_delete);
  r.add("EXT_COPIERE", external_copy);
}

}  // namespace engine
