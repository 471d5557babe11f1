/*
 * Runs extraction, emptying and recalculation of statements from the access test to the error
 * list. An extraction or recalculation first creates its RunFrame, then opens the tables and takes
 * ValuesLock, and only then puts up its window and hands a StatementRun to EXTRAGERE or
 * recalculate. The private variables FSTR and I_ERR carry the error text and count to finish_list,
 * so the frame has to outlive that call. The guards are locals whose reverse destruction releases
 * the lock before the tables and the variables go, on early returns too.
 */
#include "formula/extraction/runs.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "formula/accounts/database.h"
#include "formula/accounts/program_services.h"
#include "formula/error_list.h"
#include "formula/extraction/extraction.h"
#include "formula/extraction/run_tables.h"
#include "formula/extraction/run_window.h"
#include "formula/formula_error.h"
#include "framework/services/end.h"
#include "framework/services/netuse.h"
#include "framework/ui/drivers.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "framework/ui/text.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/layouts.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/term.h"

namespace formula::extraction {
namespace {

using xb::table::WorkArea;
using xb::table::work_areas;

// Tells whether the program has registered a routine, so that the optional ones (COREXTR_VIZ,
// H_STATID) are called only where they exist.
bool run_has_routine(std::string_view name) { return xb::rt().registry->find(name) != nullptr; }

// The values table's file lock for the run's length.
class ValuesLock {
 public:
  // False when "rndb" is not open or the lock is not obtained; the caller must then leave the
  // table alone. A file already locked counts as taken, otherwise the attempt is repeated through
  // services::retry with a waiting text.
  bool take() {
    WorkArea* rndb = work_areas().find("rndb");
    if (!rndb) return false;
    // The area is remembered by number, not by pointer, so that the destructor can look it up
    // again and do nothing if it has been closed meanwhile.
    number_ = rndb->number();
    held_ = rndb->file_locked() || services::retry([&] { return rndb->lock_file(); },
                                                    "Incerc sa blochez fisierul " + user_name(), xb::Value(),
                                                    services::kLockPace);
    return held_;
  }
  ~ValuesLock() {
    if (!held_) return;
    if (WorkArea* rndb = work_areas().find(number_)) {
      // Written records are committed before the unlock, so that another station that gets the
      // lock next does not read the table without them.
      rndb->commit();
      rndb->unlock();
    }
  }
  static std::string user_name() { return std::string(statements::statement_table("rndb")->user_name); }

 private:
  int number_ = 0;
  bool held_ = false;
};

// An options dialog with " Da " and " Nu ", " Nu " first: true for " Da ".
bool ask(const std::string& title, std::vector<std::string> lines, bool warning = false) {
  std::vector<xb::Value> texts;
  for (std::string& l : lines) texts.emplace_back(std::move(l));
  const xb::Value buttons(xb::make_array({xb::Value(" Da "), xb::Value(" Nu ")}));
  // The dialog gets the array that holds the chosen button and changes it in place, which is why
  // `state` is read again after the popup. It starts at 2, the position of " Nu ".
  const xb::Value state(xb::make_array({xb::Value(2)}));
  const xb::Value w = ui::H_NEWOPTIONS("", {}, {}, {}, {}, xb::Value(title), warning ? xb::Value("WARNING") : xb::Value(),
                                       xb::Value(xb::make_array({xb::Value(xb::make_array(std::move(texts))), buttons})),
                                       state);
  const xb::Value result = ui::H_POPUPWINDOW(w);
  // Both conditions are needed: the window must have been confirmed and button 1 chosen. Leaving
  // the dialog in another way counts as a refusal.
  return result.logical_or(false) && state.arr().at1(1).num_or(0) == 1;
}

std::string statement_name(std::string_view code) {
  return statements::VF_SITB(statements::key_part(code)).name;
}

// Deletes every values record of the statement.
void empty_statement(const std::string& statement) {
  WorkArea& rndb = *work_areas().find("rndb");
  // Deleted records are made visible for the walk and skipped by the test in the loop; the guard
  // puts the setting back when the function returns.
  xb::SettingGuard deleted(xb::rt().settings.deleted, false);
  const int order = rndb.order();
  // The seek needs order 1, which finds records by statement key. The caller's order is restored
  // at the end.
  rndb.set_order(1);
  const std::string key = statements::key_part(statement);
  const int cods = rndb.field_index("CODS");
  // Records of one statement lie together in this order, so the walk stops at the first whose CODS
  // differs. If the seek finds nothing, that same test ends the loop before anything is removed.
  for (rndb.seek(xb::Value(key)); !rndb.eof() && rndb.raw(cods) == key; rndb.skip(1)) {
    if (!rndb.deleted()) rndb.remove();
  }
  rndb.commit();
  rndb.set_order(order);
}

// Positions the values table on the statement's first record, deleted ones
// visible; a record under its key of another statement means a damaged
// index.
void position_on(const std::string& statement) {
  // Unlike empty_statement, this leaves order 1 selected, because the extraction that follows
  // starts from this position. A key that is not found is no error: an emptied statement may have
  // no records.
  WorkArea& rndb = *work_areas().find("rndb");
  xb::SettingGuard deleted(xb::rt().settings.deleted, false);
  rndb.set_order(1);
  const std::string key = statements::key_part(statement);
  // CODS is compared with the key that the index has just matched; the two can differ only if the
  // index no longer agrees with the data.
  if (rndb.seek(xb::Value(key)) && rndb.raw(rndb.field_index("CODS")) != key) {
    services::H_END(1, "Indecsii fisierului " + ValuesLock::user_name() + " distrusi !");
  }
}

// The statement's unit factor; a malformed one counts 1 and is listed.
UnitFactor unit_factor_of(const std::string& statement) {
  // The lookup comes first because UM_FCT is then read from the current record of "sitb". An
  // unknown statement has no factor and puts nothing in the list.
  if (!statements::VF_SITB(statements::key_part(statement)).found) return std::nullopt;
  WorkArea& sitb = *work_areas().find("sitb");
  const std::string text = sitb.get(sitb.field_index("UM_FCT")).str_or();
  bool malformed = false;
  UnitFactor factor = evaluate_unit_factor(text, &malformed);
  if (malformed) {
    // XB_SIT is set before the error is listed, since this runs ahead of the extraction or
    // recalculation of the statement.
    xb::rt().vars.assign("XB_SIT", xb::Value(statement));
    F1_CORERRLIST({FormulaError{error_code::kDatabaseMessage, "FACTOR CONVERSIE ERONAT: " + xb::trim(text)}}, "");
  }
  return factor;
}

// The number of passes is a program parameter, looked up in "BILANT" for extraction and in
// "CALCUL" for recalculation, with 10 as the default.
int passes_of(const char* section) {
  return passes_from(accounts::program_parameter(section, "NR_PASI_CALCUL", xb::Value(10)));
}

// The callbacks keep a reference to the window, so the display must not be used after the window
// is gone; the label is copied into them.
RunDisplay display_on(RunWindow& window, const char* errors_label) {
  RunDisplay d;
  const std::string label = errors_label;
  d.cell = [&window, label](const std::string& row, int column, int errors) {
    window.line(2, "Rind:     " + row);
    window.line(3, "Coloana:  " + std::to_string(column));
    window.line(5, label + std::to_string(errors));
  };
  d.pass = [&window](int pass) { window.banner("CALCUL / " + std::to_string(pass)); };
  // 27 is the key code of Esc. The keyboard is polled without waiting, so the computation goes on
  // when no key has been pressed.
  d.escape = [] { return xb::keyboard().inkey() == 27; };
  return d;
}

// Writes the list with its header and closing line; shows it when asked.
void finish_list(ErrorListKind kind, const std::string& selection, bool interrupted, bool show) {
  xb::VariableStore& v = xb::rt().vars;
  const int count = static_cast<int>(v.get("I_ERR").num_or(0));
  std::string text = v.get("FSTR").str_or() + error_list_closing(kind, count, interrupted);
  C1_ERRLHEAD(text, selection, kind);
  if (!write_error_list(text)) return;
  if (show && count > 0 && !interrupted && run_has_routine("COREXTR_VIZ")) {
    xb::call("COREXTR_VIZ", {xb::Value(static_cast<int>(kind))});
  }
}

// The variables of a run, in the run's own frame; LSTERR is public.
struct RunFrame {
  // The private frame is a member, built before the constructor's body, so the assignments below
  // reach the run's own variables and leave a caller's variables of the same names untouched.
  // LSTERR is declared public instead, so its value (1 or 2) can still be read after the run.
  RunFrame(const char* operation, int list_kind)
      : frame{"FSTR", "I_ERR", "X_OPER", "XB_SIT", "XB_RIND", "ICOL", "FIL_CONT", "FIL_CBAL", "FIL_ACM"} {
    xb::VariableStore& v = xb::rt().vars;
    v.assign("FSTR", xb::Value(""));
    v.assign("I_ERR", xb::Value(0));
    v.assign("X_OPER", xb::Value(operation));
    v.declare_public("LSTERR", xb::Value(0));
    v.assign("LSTERR", xb::Value(list_kind));
  }
  xb::PrivateFrame frame;
};

// The end of an extraction, told while its window still stands and before
// the error list is written and shown.
// A failure names its reason when the databases gave one (a period whose
// year is not the database's, say), not only in the error list.
void end_message(RunEnd end) {
  // The message is taken whatever the ending, although only a failure shows it.
  const std::string reason = accounts::take_database_message();
  if (end == RunEnd::interrupted) ui::H_MESWAR("Extragere abandonata. Reluati !", 0.0);
  if (end != RunEnd::failed) return;
  if (reason.empty()) {
    ui::H_MESERR("Extragere nereusita. Reluati !", 0.0);
    return;
  }
  const std::string text = "Extragere nereusita: " + reason;
  // The text is cut to the screen's width: with a last column of 79, at most 80 characters are
  // shown.
  ui::H_MESERR(text.substr(0, static_cast<std::size_t>(xb::screen().max_col() + 1)), 0.0);
}

// Extracts statements one by one (each already emptied); the first that
// does not end normally stops the rest.
RunEnd extract_each(const std::vector<std::string>& statements, RunWindow& window) {
  for (const std::string& code : statements) {
    // The key form is used for lookups and for positioning; the trimmed form goes into the run and
    // onto the screen.
    const std::string statement = statements::key_part(code);
    statements::ensure_layout(statement);
    window.line(0, "Situatie: " + xb::trim(statement) + " --> " + statement_name(statement).substr(0, 38));
    // Clears the row and column left by the previous statement until the first cell callback fills
    // them again.
    window.line(2, "Rind:");
    window.line(3, "Coloana:  ");
    StatementRun run;
    run.statement = xb::trim(statement);
    run.passes = passes_of("BILANT");
    run.factor = unit_factor_of(run.statement);
    run.display = display_on(window, "Nr. erori de extragere: ");
    // Comes after unit_factor_of and directly before EXTRAGERE, so that nothing in between moves
    // the values table.
    position_on(statement);
    const auto started = std::chrono::steady_clock::now();
    const RunEnd end = EXTRAGERE(run);
    // The time is recorded before the ending is tested, so an interrupted or failed statement is
    // counted too.
    extraction_stats().statement_seconds.emplace_back(
        run.statement, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (end != RunEnd::completed) return end;
  }
  return RunEnd::completed;
}

}  // namespace

std::string error_list_path() {
  std::string dir;
  const xb::Value slot = xb::rt().vars.get("fil_tmp");
  const xb::Value paths = xb::rt().vars.get("h_FilePathes");
  // fil_tmp is a 1-based index into the h_FilePathes array: 3 picks the third path. If either
  // variable has another type, or the path is empty, the data directory is used.
  if (slot.is_number() && paths.is_array()) dir = paths.arr().at1(static_cast<std::size_t>(slot.num())).str_or();
  if (dir.empty()) dir = accounts::data_directory();
  if (dir.back() != '/') dir += '/';
  std::string station;
  if (run_has_routine("H_STATID")) {
    station = xb::call("H_STATID", {}).str_or();
  } else if (const char* s = std::getenv("STATION")) {
    station = xb::rtrim(s);
    // The file name takes two characters of STATION: a single one is padded to two, a longer value
    // keeps its last two. "WS07" gives CORERR07.TXT, and with no station the name is CORERR.TXT.
    if (!station.empty() && station.size() < 2) station = ui::H_PADR(xb::Value(station), 2);
    if (station.size() > 2) station = station.substr(station.size() - 2);
  }
  return dir + "CORERR" + station + ".TXT";
}

bool write_error_list(const std::string& text) {
  // Replaces the previous list. Binary mode keeps the line ends exactly as they are in the text.
  std::ofstream out(error_list_path(), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The file is closed before the stream is tested, so that an error met while flushing the last
  // bytes is reported as well. A failed open shows up in the same test.
  out.close();
  if (out) return true;
  ui::H_MESERR("Eroare la crearea listei de erori !", 0.0);
  return false;
}

bool SEL_EXTRAGERE(const std::vector<std::string>& statements, const std::string& selection) {
  xb::CallFrame frame("SEL_EXTRAGERE");
  RunFrame variables("EXTRAG", 1);
  RunTables tables;
  // The tables are opened before the access test; either refusal ends the run before the lock is
  // tried.
  if (!tables.open({"rndb", "sitb", "drdb", "grsd", "grsi"}) || !access_allowed("EXTRAG")) return true;
  ValuesLock lock;
  if (!lock.take() || !tables.open_constants()) return true;
  if (!ask("EXTRAGERE SI CALCUL SELECTIV",
           {"", "Situatiile selectate vor fi completate prin:", "  - extragerea datelor din contabilitatile specificate,",
            "  - efectuarea tuturor calculelor definite.", "", "ATENTIE ! Datele existente in situatii vor fi sterse.",
            "", "Executati ?"},
           true)) {
    xb::keyboard().clear();
    return true;
  }
  RunEnd end;
  {
    RunWindow window("EXTRAGERE");
    window.banner("Golire situatii");
    // The whole selection is emptied before the first extraction. A run that stops early therefore
    // leaves the statements it did not reach empty, not with their old values.
    for (const std::string& code : statements) empty_statement(code);
    window.banner("EXTRAGERE");
    accounts::DatabaseRun databases;
    // Discards a message left from earlier, so that end_message can only report a reason from this
    // run.
    accounts::take_database_message();
    end = extract_each(statements, window);
    accounts::close_databases();
    end_message(end);
  }
  // The block above has closed the window by now, so the list viewer opens on a clear screen. The
  // values table is still locked here.
  finish_list(ErrorListKind::extraction, selection, end == RunEnd::interrupted, true);
  xb::keyboard().clear();
  return true;
}

// Follows the same steps as SEL_EXTRAGERE with a selection of one. The list is headed by the code
// and name, and VF_RNDB is called with the statement's key once the list is done.
bool RNDB_EXTRAGERE(std::string_view statement) {
  xb::CallFrame frame("RNDB_EXTRAGERE");
  RunFrame variables("EXTRAG", 1);
  RunTables tables;
  if (!tables.open({"rndb", "sitb", "drdb", "grsd", "grsi"}) || !access_allowed("EXTRAG")) return true;
  ValuesLock lock;
  if (!lock.take() || !tables.open_constants()) return true;
  if (!ask("EXTRAGERE SI CALCUL",
           {"", "Situatia va fi completata prin:", "  - extragerea datelor din contabilitatile specificate,",
            "  - efectuarea tuturor calculelor definite.", "ATENTIE ! Datele existente in situatie vor fi sterse.",
            "", "Executati ?"})) {
    xb::keyboard().clear();
    return true;
  }
  const std::string code = xb::trim(statement);
  RunEnd end;
  {
    RunWindow window("EXTRAGERE");
    empty_statement(code);
    accounts::DatabaseRun databases;
    accounts::take_database_message();
    end = extract_each({code}, window);
    accounts::close_databases();
    end_message(end);
  }
  finish_list(ErrorListKind::extraction, code + " --> " + xb::trim(statement_name(code)), end == RunEnd::interrupted,
              true);
  statements::VF_RNDB(statements::key_part(code));
  xb::keyboard().clear();
  return true;
}

// Opens no tables itself, so "rndb" must already be open; otherwise the lock fails and "Golire
// nereusita" is shown. It computes nothing, so it needs only X_OPER and leaves LSTERR and the
// error list as they were.
bool RNDB_GOLIRE(std::string_view statement) {
  xb::CallFrame frame("RNDB_GOLIRE");
  xb::PrivateFrame variables{"X_OPER"};
  xb::rt().vars.assign("X_OPER", xb::Value("GOLIRE"));
  if (!access_allowed("GOLIRE")) return true;
  ValuesLock lock;
  if (!lock.take()) {
    ui::H_MESERR("Golire nereusita", 0.0);
    return true;
  }
  const std::string code = xb::trim(statement);
  if (ask("GOLIRE SITUATIE", {"", "Situatie: " + code + " --> " + statement_name(code).substr(0, 40), "",
                              "ATENTIE! Datele existente in situatie vor fi sterse.", "", "Executati ?"})) {
    empty_statement(code);
  }
  xb::keyboard().clear();
  return true;
}

// Starts without a question and without emptying the statement, since it works on the values
// already there.
bool RNDB_RECALCUL(std::string_view statement, char mode) {
  xb::CallFrame frame("RNDB_RECALCUL");
  RunFrame variables("CALCUL", 2);
  const std::string code = xb::trim(statement);
  RunTables tables;
  if (!tables.open({"rndb", "sitb", "drdb", "grsd", "grsi"}) || !access_allowed("CALCUL")) return true;
  ValuesLock lock;
  if (!lock.take()) {
    ui::H_MESERR("Calcul nereusit !", 0.0);
    return true;
  }
  if (!tables.open_constants()) return true;
  RunEnd end;
  {
    RunWindow window("CALCUL / 1");
    statements::ensure_layout(statements::key_part(code));
    StatementRun run;
    run.statement = code;
    // Any mode other than 'R' becomes 'C', so recalculate sees only these two.
    run.mode = mode == 'R' ? 'R' : 'C';
    run.passes = passes_of("CALCUL");
    run.factor = unit_factor_of(code);
    run.display = display_on(window, "Nr. erori de calcul: ");
    run.display.pass = [&window](int pass) { window.banner("CALCUL / " + std::to_string(pass)); };
    accounts::DatabaseRun databases;
    end = recalculate(run);
    accounts::close_databases();
  }
  // These messages come after the window has closed, whereas an extraction shows its own while the
  // window still stands.
  if (end == RunEnd::interrupted) ui::H_MESWAR("Calcul abandonat !", 0.0);
  if (end == RunEnd::failed) ui::H_MESERR("Calcul nereusit !", 0.0);
  finish_list(ErrorListKind::calculation, code + " --> " + xb::trim(statement_name(code)), end == RunEnd::interrupted,
              true);
  statements::VF_RNDB(statements::key_part(code));
  xb::keyboard().clear();
  return true;
}

}  // namespace formula::extraction
