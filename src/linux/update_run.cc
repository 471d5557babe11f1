/*
 * Runs a checked update script and records what came of it. run_update_script holds the
 * application table, writes the log header, executes the script with an UPDATE hash it can read
 * and change, then decides between failure and success. Only success writes the new version, and
 * this happens while the table is still held. The closing log lines come before the notes entry,
 * because that entry stores the whole log. The outcome is left in the UpdateRun the caller passed
 * in.
 */
#include "linux/update_run.h"

#include <fstream>
#include <sstream>

#include "framework/services/app_records.h"
#include "framework/services/catalog.h"
#include "framework/services/gcmd.h"
#include "framework/services/locking.h"
#include "framework/services/script/checker.h"
#include "framework/services/script/prg_exec.h"
#include "framework/services/table_access.h"
#include "framework/services/text_channels.h"
#include "framework/ui/messages.h"
#include "statements/shell/info.h"
#include "xbase/blanks.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace updates {

namespace {

using xb::Value;

// The application table held for the whole run: its file lock when this
// process has it open, else an exclusive open; released on every way out.
class ApplicationHold {
 public:
  // False with the message shown.
  bool take() {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int entry_area = w.current_number();
    if (xb::table::WorkArea* apl = w.find("apl")) {
      // A table already open exclusively needs no lock. Neither locked_ nor opened_ is set, so
      // release() leaves it as it was.
      if (apl->exclusive()) return held_ = true;
      w.select(apl->number());
      // The lock call names no table and works on the selected area, so "apl" is selected just for
      // it and the caller's area is put back.
      locked_ = services::H_FILLOCK();
      w.select(entry_area);
      if (!locked_) ui::H_MESERR("Fisierul Aplicatii nu poate fi blocat!", 0.0);
      return held_ = locked_;
    }
    opened_ = use_.open(Value("apl"), "EW");
    w.select(entry_area);
    if (!opened_) ui::H_MESERR("Nu se poate deschide exclusiv fisierul de Aplicatii", 0.0);
    return held_ = opened_;
  }
  // Undoes only what take() did. Each flag is cleared, so calling it early and again from the
  // destructor does no harm.
  void release() {
    if (locked_) {
      if (xb::table::WorkArea* apl = xb::table::work_areas().find("apl")) apl->unlock();
      locked_ = false;
    }
    if (opened_) {
      use_.close();
      opened_ = false;
    }
  }
  ~ApplicationHold() { release(); }

 private:
  services::TableUse use_;
  bool held_ = false;
  bool locked_ = false;
  bool opened_ = false;
};

// While the script runs: a run-time error is noted and ends the script
// (a break its protected block receives), instead of reaching the
// program's error handler.
class ScriptErrorTrap {
 public:
  // The block keeps a reference to description, so that string must outlive the trap; here it is
  // run.error.
  explicit ScriptErrorTrap(std::string& description) : previous_(xb::rt().error_block) {
    xb::rt().error_block = Value(xb::make_block([&description](std::span<const Value> args) -> Value {
      const xb::Error* e = args.empty() ? nullptr : xb::error_of(args[0]);
      // Only the first error is kept, since later ones may merely follow from it.
      if (description.empty()) description = e ? e->summary() : std::string("eroare");
      // The break unwinds to xb::protect in run_update_script, or to a nearer protected block if
      // the script has one.
      throw xb::Break{args.empty() ? Value() : args[0]};
    }));
  }
  ~ScriptErrorTrap() { xb::rt().error_block = previous_; }
  ScriptErrorTrap(const ScriptErrorTrap&) = delete;
  ScriptErrorTrap& operator=(const ScriptErrorTrap&) = delete;

 private:
  Value previous_;
};

// The script sees these values as UPDATE["..."]. ERR starts false and is read back after the run,
// which lets a script report a failure without raising an error.
xb::HashPtr update_hash(const UpdateRun& run) {
  xb::HashPtr h = xb::make_hash();
  std::vector<Value> messages(run.script.messages.begin(), run.script.messages.end());
  h->set(Value("UPD_LINK"), Value(run.link));
  h->set(Value("UPD_FILE"), Value(run.file));
  h->set(Value("BD_VERS"), Value(run.db_version));
  h->set(Value("UPD_STRING"), Value(""));
  h->set(Value("UPD_VERS"), Value(run.script.version));
  h->set(Value("UPD_VERSMES"), Value(xb::make_array(std::move(messages))));
  h->set(Value("UPD_EXEC"), Value(run.script.may_run));
  h->set(Value("UPD_SCRIPT"), Value(run.script.body));
  h->set(Value("BD_NAME"), Value(run.database));
  h->set(Value("PROGRAM"), Value(run.program));
  h->set(Value("LOG_FILE"), Value(run.log));
  h->set(Value("ERR"), Value(false));
  return h;
}

bool write_log_lines(const std::string& log, const std::vector<std::string>& lines, bool append) {
  if (!services::H_OPENOUT(log, append)) return false;
  for (const std::string& l : lines) services::H_PUTLINE(l);
  services::H_CLOSEOUT(std::string_view());
  return true;
}

// Every application row of this program gets the new version (and its
// update counter raised, so screens that read the row see the change).
void record_version(const UpdateRun& run) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  xb::table::WorkArea* apl = w.find("apl");
  if (!apl) return;
  const int code = apl->field_index("CODE");
  const int v = apl->field_index("V");
  const int counter = apl->field_index("NB_UPD");
  const int order = apl->order();
  const std::uint32_t recno = apl->recno();
  // Order 0 walks the rows in record order, so writing a field cannot move a row within an index
  // under the loop. The old order and position are put back at the end.
  apl->set_order(0);
  for (apl->go_top(); !apl->eof(); apl->skip(1)) {
    // The match is on the start of the code: with run.code "LU" both "LU" and "LU2" are updated.
    // Deleted rows are skipped.
    if (apl->deleted() || xb::trim(apl->get(code).str_or()).rfind(run.code, 0) != 0) continue;
    apl->put(v, Value(run.script.version));
    // The counter wraps within three digits: 999 becomes 0. A table without the field is accepted.
    if (counter >= 0) apl->put(counter, Value((static_cast<long>(apl->get(counter).num_or(0)) + 1) % 1000));
  }
  apl->commit();
  apl->set_order(order);
  apl->go_to(recno);
}

// The notes entry; "" or the failure's text.
std::string write_notes_entry(const UpdateRun& run, const std::string& log_text) {
  const std::string cannot_open = " Eroare deschidere Notite !";
  const std::string cannot_save = " Eroare salvare in Notite !";
  if (!services::slot_of("j_")) return cannot_open;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  services::TableUse use;
  if (!use.open(Value("j_"), "W")) return cannot_open;
  xb::table::WorkArea* notes = w.find("j_");
  if (!notes) return cannot_open;
  w.select(notes->number());
  std::string failure;
  if (!services::H_FILLOCK() || !services::H_ADDREC()) {
    failure = cannot_save;
  } else {
    xb::PrivateFrame number;
    // J_INCR hands its number back through this variable. Declaring it private and empty hides one
    // of the same name further out and lets NIL mean that no number was given.
    number.declare("J_02A", Value());
    std::string status;
    services::GCMD_EXEC("J_INCR", "", status);
    // The command may have selected another area, so the notes table is selected again before its
    // row is filled.
    w.select(notes->number());
    const Value n = xb::rt().vars.get("J_02A");
    if (n.is_nil()) {
      // Without a number the row just added is removed, so no unnumbered entry stays behind.
      notes->remove();
      failure = cannot_save;
    } else {
      const auto put = [notes](const char* field, const Value& v) {
        // Fields the table does not have are skipped.
        if (const int i = notes->field_index(field); i >= 0) notes->put(i, v);
      };
      put("SJ_02A", n);
      put("SJ_02B", Value(xb::rt().clock().today()));
      put("SJ_02C", Value("UPG"));
      put("SJ_A1", Value((run.failed ? "Err-Update " : "Update ") + run.program + " " + run.script.version));
      put("SJ_O", Value(log_text));
    }
    notes->commit();
    services::H_UNLOCK();
  }
  use.close();
  w.select(entry_area);
  return failure;
}

// A file that cannot be opened gives an empty text.
std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string version_tag(const std::string& version) {
  std::string tag;
  for (char c : version)
    if (c != ' ' && c != '.') tag += c;
  return tag;
}

std::string update_script_fault(const std::string& body) { return services::script::script_fault(body); }

// False means the script never started: the table could not be held or the log not opened. True
// covers failed scripts as well, so callers must look at run.failed and run.version_written.
bool run_update_script(UpdateRun& run) {
  ApplicationHold hold;
  if (!hold.take()) return false;
  const std::vector<std::string> header = {
      "Update " + run.program + " " + run.script.version,
      "Societatea:   " + run.company,
      "Baza de date: " + run.database,
      std::string(63, '~'),
      "Fisier jurnal upgrade: " + run.log,
      "Pentru datele de contact ale partenerilor (distribuitorilor) ",
      "consultati pagina web " + run.maker_page,
      ""};
  // The log is closed while the script runs, which may write to it itself
  // (UPDATE["LOG_FILE"]).
  if (!write_log_lines(run.log, header, false)) {
    // Released before the message, so the table is not held while the user reads it.
    hold.release();
    ui::H_MESERR("Nu se poate deschide fisierul " + run.log, 0.0);
    return false;
  }
  ui::H_MESHLP("Asteptati ! Se executa " + header.front());

  const xb::HashPtr update = update_hash(run);
  {
    xb::PrivateFrame privates;
    privates.declare("UPDATE", Value(update));
    std::string status;
    // The trap lives only in this block, so the previous error handler is back before the outcome
    // is handled.
    ScriptErrorTrap trap(run.error);
    xb::protect([&] { run.result = services::script::PRG_EXEC(run.script.body, status); },
                [&](const Value&) { run.result = false; });
  }
  // The hash outlives the private UPDATE variable because this function holds it too, so a value
  // the script put in ERR can still be read.
  const Value* err = update->get(Value("ERR"));
  run.failed = !run.error.empty() || (err && err->logical_or(false));
  // A noted error outweighs whatever PRG_EXEC returned, for instance when the script caught the
  // break itself and went on.
  if (!run.error.empty()) run.result = false;

  std::vector<std::string> tail;
  if (!run.error.empty()) tail.push_back("*** Eroare la executia scriptului: " + run.error);
  if (run.failed) {
    tail.emplace_back("*** Update cu erori, nu se actualizeaza versiunea bazei de date!");
  } else if (run.result) {
    record_version(run);
    run.version_written = true;
  }
  // This must follow record_version, because releasing may close the table it writes to.
  hold.release();
  if (run.version_written) {
    services::X_VERDB(true);
    shell::X_INFGEN();
  }
  // Appended before read_whole below, so the notes entry contains these lines too.
  if (!tail.empty()) write_log_lines(run.log, tail, true);

  if (run.result || run.failed) {
    const std::string failure = write_notes_entry(run, read_whole(run.log));
    if (!failure.empty()) ui::H_MESERR(failure, 0.0);
  }
  return true;
}

}  // namespace updates
