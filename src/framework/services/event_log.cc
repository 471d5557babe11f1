/*
 * Writes the event log: H_LOG appends a record to hlog when an operation starts and marks that
 * same record when it ends. The two calls are tied together by a per-runtime stack of open
 * entries, each with its sequence number and record number, so nested operations complete
 * innermost first. Both run with hlog as the current work area and under its file lock, and the
 * caller's area is selected again afterwards. Whether anything is logged is decided afresh on each
 * call from the on-state, the catalog slot and X_OPER.
 */
#include "framework/services/event_log.h"

#include <algorithm>
#include <vector>

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/locking.h"
#include "framework/services/netuse.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "platform/workstation.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

// An entry "<" that its ">" has not completed yet.
struct OpenEntry {
  std::string sequence;  // its SA00
  std::uint32_t recno = 0;
};

struct LogState {
  bool on = false;
  bool view_print = false;
  std::vector<OpenEntry> open;  // newest last
};

LogState& log_state() { return xb::rt().state<LogState>(); }

// X_OPER is read at every call, so a caller must leave it unchanged between "<" and ">". A value
// that is not a string counts as "?", which is in none of the operation lists.
std::string operation() {
  const xb::Value op = xb::rt().vars.get("X_OPER");
  return op.is_string() ? op.str() : std::string("?");
}

bool one_of(const std::string& op, std::initializer_list<const char*> list) {
  for (const char* s : list) {
    if (op == s) return true;
  }
  return false;
}

bool active() {
  const int slot = slot_of("hlog");
  if (!slot || !log_state().on || slot_mode(slot) == "R") return false;
  const std::string op = operation();
  // In regime "R" with a log slot of mode "W", only the operations "<" and ">" are still logged;
  // "E", for instance, makes H_LOG answer true without writing.
  return !(access_regime() == 'R' && slot_mode(slot) == "W" && op != "<" && op != ">");
}

// Runs fn in the hlog work area and comes back to the caller's area.
template <class Fn>
auto in_log_area(Fn&& fn) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int caller = w.current_number();
  w.select(slot_of("hlog"));
  struct Back {
    xb::table::WorkAreas& w;
    int area;
    ~Back() { w.select(area); }
  } back{w, caller};
  // Back selects the caller's area again even when fn is left by an exception. H_FILLOCK and
  // H_ADDREC are given no area, so they depend on hlog being selected here.
  return fn();
}

// Runs fn with the log file-locked: when the caller holds only record locks
// of the log, or none, the file lock is taken for fn and the caller's
// record locks are handed back afterwards. False when the lock was given up.
template <class Fn>
bool under_file_lock(xb::table::WorkArea& log, Fn&& fn) {
  if (log.file_locked()) {
    fn();
    return true;
  }
  // Noted before the file lock is requested, so that the list holds exactly the record locks the
  // caller came with.
  const std::vector<std::uint32_t> held = log.locked_records();
  if (!H_FILLOCK()) return false;
  struct HandBack {
    xb::table::WorkArea& log;
    const std::vector<std::uint32_t>& held;
    // Runs on a normal return and on an exception alike: the file lock is dropped first, then each
    // noted record is locked again. A caller that already had the file lock never gets here and
    // keeps it.
    ~HandBack() {
      log.unlock();
      for (std::uint32_t r : held) log.lock_record(r, false);
    }
  } hand_back{log, held};
  fn();
  return true;
}

// A field the log table does not have is skipped silently, so a log with fewer fields still takes
// the rest of the entry.
void log_put(xb::table::WorkArea& a, const char* field, const xb::Value& v) {
  const int i = a.field_index(field);
  if (i >= 0) a.put(i, v);
}

int log_field_width(xb::table::WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  return i < 0 ? 0 : a.fields()[static_cast<std::size_t>(i)].length;
}

std::string zero_padded(long long n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

// Accepts digits only, in exactly the field's width. The empty test matters when the width is 0
// because SA00 is absent: std::stoll would throw on an empty string.
bool well_formed(const std::string& s, int width) {
  if (static_cast<int>(s.size()) != width || s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The next sequence number: the last well-formed SA00 + 1.
std::string next_sequence(xb::table::WorkArea& log) {
  const int width = log_field_width(log, "SA00");
  const int saved_order = log.order();
  // Order 0 walks the records as they lie in the table rather than by an index, so the bottom one
  // is the newest appended. The caller's order is put back before returning.
  log.set_order(0);
  long long last = 0;
  // Goes backwards past records whose SA00 is blank or damaged. With width 6 and a bottom record
  // "00x042" above "000041", the result is "000042"; with no usable record at all, last stays 0
  // and numbering starts at "000001".
  for (log.go_bottom(); !log.bof() && !log.eof() && log.lastrec() > 0; log.skip(-1)) {
    const std::string s = log.get(log.field_index("SA00")).str_or();
    if (well_formed(s, width)) {
      last = std::stoll(s);
      break;
    }
    if (log.recno() == 1) break;
  }
  log.set_order(saved_order);
  return zero_padded(last + 1, width);
}

// The record key of the caller's table, evaluated in its own area.
xb::Value record_key(int caller_area) {
  const int slot = slot_of_area(caller_area);
  if (!slot) return xb::Value("");
  const std::optional<CatalogEntry> e = catalog_entry(slot);
  xb::table::WorkAreas& w = xb::table::work_areas();
  // The log is current at this point, but the key expression refers to the caller's fields, so the
  // caller's area is made current for the evaluation. A ready log_key block goes before the
  // catalog's key text, which is compiled on each call; a key that is not a string is logged as
  // "".
  const int was = w.make_current(caller_area);
  xb::Value key;
  if (e->log_key.is_block()) {
    key = xb::eval(e->log_key);
  } else if (!e->key.empty()) {
    key = xb::eval(xb::Value(xb::compile(e->key)));
  }
  w.make_current(was);
  return key.is_string() ? key : xb::Value("");
}

// Gives 0 when there is no caller's table, or when it has no numeric NB_UPD field.
xb::Value counter_of(xb::table::WorkArea* caller) {
  if (!caller) return xb::Value(0);
  const int i = caller->field_index("NB_UPD");
  if (i < 0 || caller->fields()[static_cast<std::size_t>(i)].type != 'N') return xb::Value(0);
  return caller->get(i);
}

// SC02 and SC04 from the caller's record.
void key_and_counter(xb::table::WorkArea& log, xb::table::WorkArea* caller, const xb::Value& key_flag,
                     const std::string& op) {
  // With no key_flag, "E" records key and counter while "P" gets "" and 0; a true flag records
  // them for "P" too. Since ">" calls this again, a completed entry shows the key and counter as
  // they stand after the operation, not before it.
  const bool wanted = !(key_flag.is_logical() && !key_flag.logical()) && caller &&
                      (one_of(op, {"V", "E", "A", "D", "!"}) || (key_flag.is_logical() && key_flag.logical()));
  log_put(log, "SC02", wanted ? record_key(caller->number()) : xb::Value(""));
  log_put(log, "SC04", wanted ? counter_of(caller) : xb::Value(0));
}

xb::Value text_variable(const char* name) {
  const xb::Value v = xb::rt().vars.get(name);
  return v.is_string() ? v : xb::Value("");
}

// Appends and fills the entry "<" of the running operation (the log
// file-locked, so the numbering is read and used under the lock).
void open_entry(xb::table::WorkArea& log, xb::table::WorkArea* caller, const xb::Value& key_flag,
                const std::string& text, const xb::Value& alias, const xb::Value& user_name, const std::string& op,
                bool marked) {
  // Worked out before the append, while the bottom record is still an earlier entry. The file lock
  // keeps another station from taking the same number in between.
  const std::string sequence = next_sequence(log);
  if (!H_ADDREC()) H_END(1, "adaugare articol nou la Lista evenimente !");
  xb::Clock& clock = xb::rt().clock();
  const xb::Value id = xb::rt().vars.get("H_APPLIDNT");
  const xb::Value appl = xb::rt().vars.get("DATAAPPL");
  log_put(log, "SA00", xb::Value(sequence));
  log_put(log, "SA01", text_variable("H_APPLCODE"));
  log_put(log, "SA021", xb::Value(id.is_array() ? id.arr().at1(3).str_or() : std::string()));
  log_put(log, "SA022", xb::Value(appl.is_date() ? appl.date() : xb::Date()));
  log_put(log, "SA03", xb::Value(clock.today()));
  log_put(log, "SA04", xb::Value(xb::time_text(clock.seconds())));
  log_put(log, "SB01", xb::Value(H_STATID()));
  log_put(log, "SB02", xb::Value(platform::user_name()));
  log_put(log, "SB03", xb::Value(platform::computer_name()));
  std::string table_alias;
  std::string table_name;
  // One given name is enough to set the caller's table aside; the other is then logged as empty.
  if (!alias.is_nil() || !user_name.is_nil()) {
    table_alias = alias.str_or();
    table_name = user_name.str_or();
  } else if (caller && !one_of(op, {"I", "<", ">"})) {
    table_alias = caller->alias();
    // Lowers ASCII letters only, so "CLIENTI" is logged as "clienti" and other bytes stay as they
    // are.
    for (char& c : table_alias) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const int caller_slot = slot_of_area(caller->number());
    table_name = caller_slot ? slot_user_name(caller_slot) : "?";
  }
  log_put(log, "SC01", xb::Value(table_alias));
  log_put(log, "SC011", xb::Value(table_name));
  key_and_counter(log, caller, key_flag, op);
  if (one_of(op, {"V", "E", "A", "D"})) {
    log_put(log, "SC03", text_variable("NRFER"));
  } else if (op == "P") {
    log_put(log, "SC03", text_variable("NRLIST"));
  } else if (op == "O") {
    log_put(log, "SC03", text_variable("X_NROPER"));
  } else {
    log_put(log, "SC03", xb::Value(""));
  }
  std::string kind = op;
  // Only the first letter changes: operation "D" is stored as "S". The tests above must therefore
  // use op, not kind.
  if (!kind.empty() && kind[0] == 'D') kind[0] = 'S';
  log_put(log, "SD01", xb::Value(kind));
  log_put(log, "SD02", xb::Value(marked ? "<" : ""));
  log_put(log, "SD03", xb::Value(text));
  xb::table::work_areas().flush_all();
  // The number is kept beside the record position so that ">" can check it has come back to the
  // same entry.
  log_state().open.push_back({sequence, log.recno()});
}

}  // namespace

bool H_LOGLOCK(const std::string& kind) {
  if (!active()) return true;
  const int slot = slot_of("hlog");
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int caller = w.current_number();
  bool ok = H_USEALIAS(xb::Value("hlog"), nullptr, slot_mode(slot) == "W" ? "SW" : "S");
  if (ok) {
    w.select(slot);
    // Both lock routines work on the current area, hence the select before them. The caller's area
    // is selected again whether or not the lock was obtained.
    ok = kind == "R" ? H_RECLOCK() : H_FILLOCK();
  }
  w.select(caller);
  return ok;
}

// Does not ask active(), so locks are released even if X_OPER has changed since they were taken.
void H_LOGUNLOCK() {
  const int slot = slot_of("hlog");
  if (xb::table::WorkArea* a = slot ? xb::table::work_areas().find(slot) : nullptr) a->unlock();
}

void H_LOGCLOSE() {
  const int slot = slot_of("hlog");
  if (slot && xb::table::work_areas().find(slot)) xb::table::work_areas().close(slot);
}

bool H_LOG(const std::string& kind, const xb::Value& key_flag, const std::string& text, const xb::Value& alias,
           const xb::Value& user_name) {
  if (!active()) return true;
  xb::table::WorkAreas& w = xb::table::work_areas();
  // Noted before the log is selected, because the table name, key and counter come from this area.
  xb::table::WorkArea* caller = w.current();
  const int slot = slot_of("hlog");
  if (!w.find(slot) && !H_USEALIAS(xb::Value("hlog"), nullptr, slot_mode(slot) == "W" ? "SW" : "S")) return false;
  const std::string op = operation();
  const bool marked = one_of(op, {"V", "P", "E", "A", "D", "I", "O"});
  return in_log_area([&] {
    xb::table::WorkArea& log = *w.find(slot);
    if (kind == ">") {
      std::vector<OpenEntry>& open = log_state().open;
      if (open.empty()) H_END(1, "secventa de apelare h_log()");
      // A copy, and the entry is popped only after the record is written and flushed. If the file
      // lock is given up, H_LOG returns false and the entry stays open for another ">".
      const OpenEntry entry = open.back();
      return under_file_lock(log, [&] {
        log.go_to(entry.recno);
        // At end of file the number reads as "", which matches no stored sequence, so a vanished
        // record ends the program like a changed one.
        const std::string current = log.eof() ? std::string() : log.get(log.field_index("SA00")).str_or();
        if (current != entry.sequence) H_END(1, "secventa de apelare h_log()");
        if (marked) log_put(log, "SD02", xb::Value(">"));
        key_and_counter(log, caller, key_flag, op);
        xb::table::work_areas().flush_all();
        open.pop_back();
      });
    }
    return under_file_lock(log, [&] { open_entry(log, caller, key_flag, text, alias, user_name, op, marked); });
  });
}

// Called without arguments it changes nothing and just reports the on-state.
bool H_LOGSTATE(const xb::Value& on, const xb::Value& view_print) {
  LogState& s = log_state();
  const bool was = s.on;
  if (on.is_logical() && on.logical()) s.on = true;
  if (view_print.is_logical()) s.view_print = view_print.logical();
  return was;
}

bool H_LOGVPSTATE() { return log_state().view_print; }

LogEntryGuard::LogEntryGuard() : depth_(log_state().open.size()) {}

LogEntryGuard::~LogEntryGuard() {
  std::vector<OpenEntry>& open = log_state().open;
  // Example: made with one entry open, depth_ is 1; an inner "<" raises the size to 2, and if its
  // ">" never comes the list is cut back to 1. If the inner entry was completed, nothing is
  // dropped.
  if (open.size() > depth_) open.resize(depth_);
}

void connect_log_to_end() {
  end_state().hooks.log = [](int, const std::string& message) {
    // H_LOGLOCK also answers true while logging is inactive, and H_LOG then writes nothing. If the
    // lock is refused, the message is not logged and the end goes on.
    if (H_LOGLOCK()) {
      H_LOG("<", xb::Value(), message);
      H_LOGCLOSE();
    }
  };
}

void register_event_log_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("H_LOGLOCK", [](Args& a) -> Value { return Value(H_LOGLOCK(a.str(0))); });
  r.add("H_LOGUNLOCK", [](Args&) -> Value {
    H_LOGUNLOCK();
    return Value();
  });
  r.add("H_LOGCLOSE", [](Args&) -> Value {
    H_LOGCLOSE();
    return Value();
  });
  // alias and user_name are passed on as raw values because open_entry treats nil differently from
  // an empty string.
  r.add("H_LOG", [](Args& a) -> Value { return Value(H_LOG(a.str(0), a[1], a.str(2), a[3], a[4])); });
  r.add("H_LOGSTATE", [](Args& a) -> Value { return Value(H_LOGSTATE(a[0], a[1])); });
  r.add("H_LOGVPSTATE", [](Args&) -> Value { return Value(H_LOGVPSTATE()); });
}

}  // namespace services
