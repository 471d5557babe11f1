/*
 * Runs the view, edit, add and delete of one record of an engine file, from access test to save.
 * Each operation finds its screen row, opens a RecordFrame, loads or initialises the field
 * variables, runs the screen's command and then builds the form. Accepted work goes to the save
 * services with the steps save_steps prepares: related locks, journal and the check formula before
 * and after the write. X_WFILE, when present, is the browse used for moving on and repainting, and
 * X_MESERR carries a formula's message to the end of the operation.
 */
#include "engine/record_screens.h"

#include <cstdlib>
#include <optional>

#include "engine/catalog_layouts.h"
#include "engine/delete_references.h"
#include "engine/engine_files.h"
#include "engine/imports.h"
#include "engine/record_fields.h"
#include "engine/record_form.h"
#include "engine/record_memo.h"
#include "engine/tfl_rows.h"
#include "framework/services/error_site.h"
#include "framework/services/access.h"
#include "framework/services/end.h"
#include "framework/services/event_log.h"
#include "framework/services/gcmd.h"
#include "framework/services/gcmd_table.h"
#include "framework/services/locking.h"
#include "framework/services/update_counter.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using services::SaveResult;
using xb::Value;

// The screen row, or the program's stop.
TflRow screen_row(const std::string& nr) {
  std::optional<TflRow> row = tfl_row(current_code(), kTflScreen, nr);
  // H_END has to end the program here, as the next line reads row without another test.
  if (!row) services::H_END(1, "fereastra de articol nedefinita: " + nr);
  return *row;
}

// The screen's check formula compiled for record work, or NIL.
Value check_block(const TflRow& row) {
  // NIL means no check: run_check then passes, and save_steps leaves out the journal and both
  // verify steps.
  if (xb::trim(row.oper[0]).empty()) return Value();
  return Value(xb::compile(translate_for_record_work(row.oper[0])));
}

bool run_check(const Value& check, const char* stage, const std::string& site) {
  // The same formula runs at both stages and can tell them apart by X_SUBOPER, < before the write
  // and > after it. A result that is not logical refuses.
  xb::rt().vars.assign("X_SUBOPER", Value(std::string(stage)));
  const services::ErrorSite named(site);
  return !check.is_block() || xb::eval(check, {}).logical_or(false);
}

// The tables of slot 6, file-locked in order (SAL_RELLOCK / SAL_RELUNLOCK).
std::vector<int> related_areas() {
  std::vector<int> areas;
  const Value& codes = current_entry().write_with();
  if (!codes.is_array()) return areas;
  for (const Value& c : codes.arr().items) {
    // A table's area number is in the variable fil_ plus its code; codes without an open area are
    // left out, so they are not locked either.
    const Value slot = xb::rt().vars.get("fil_" + xb::trim(c.deref().str_or()));
    if (slot.is_number() && xb::table::work_areas().find(static_cast<int>(slot.num()))) {
      areas.push_back(static_cast<int>(slot.num()));
    }
  }
  return areas;
}

services::SaveSteps save_steps(const Value& check, const std::string& title, const std::string& site) {
  services::SaveSteps s;
  s.log_text = title;
  const std::vector<int> related = related_areas();
  if (!related.empty()) {
    s.lock_related = [related] {
      xb::table::WorkAreas& w = xb::table::work_areas();
      const int was = w.current_number();
      bool ok = true;
      for (int a : related) {
        w.select(a);
        if (!(ok = services::H_FILLOCK())) break;
      }
      w.select(was);
      return ok;
    };
    s.unlock_related = [related] {
      for (auto it = related.rbegin(); it != related.rend(); ++it) {
        if (xb::table::WorkArea* a = xb::table::work_areas().find(*it)) a->unlock();
      }
    };
  }
  if (check.is_block()) {
    s.journal = "JUR_" + xb::trim(xb::rt().vars.get("H_APPLCODE").str_or());
    std::string alias = current_code();
    for (char& c : alias) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    s.journal_alias = alias;
    s.verify_before = [check, site] { return run_check(check, "<", site); };
    s.verify_after = [check, site] { return run_check(check, ">", site); };
  }
  // Clears the stage and the message, so OperationEnd does not show a text left from before this
  // step.
  s.after_write = [] {
    xb::rt().vars.assign("X_SUBOPER", Value(std::string()));
    xb::rt().vars.assign("X_MESERR", Value());
  };
  return s;
}

// Writes the variables and the counter the save gives the record.
void write_with_counter(int written) {
  write_fields();
  xb::rt().vars.assign("SAL_NB_UPD", Value(written));
}

// Shows X_MESERR when a formula left a text there; NRFER back to blanks.
struct OperationEnd {
  OperationEnd(const OperationEnd&) = delete;
  OperationEnd& operator=(const OperationEnd&) = delete;
  // A NRFER declared here lives in the object's own frame and goes with it. The destructor's body
  // runs before frame is destroyed, so the variable is still there to be blanked.
  explicit OperationEnd(const std::string& nr) {
    if (!xb::rt().vars.exists("NRFER")) frame.declare("NRFER");
    xb::rt().vars.assign("NRFER", Value(nr));
  }
  ~OperationEnd() {
    // An exception leaving a destructor would end the program, so errors in showing the message
    // are swallowed.
    try {
      const Value m = xb::rt().vars.get("X_MESERR");
      if (m.is_string() && !xb::trim(m.str()).empty()) ui::H_MESERR(m.str(), 0.0);
      xb::rt().vars.assign("NRFER", Value("  "));
    } catch (...) {
    }
  }
  xb::PrivateFrame frame;
};

Value file_browse() { return xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value(); }

// The next (n = 1) or previous (-1) record of the browse that passes the
// row filter; false at the end.
bool walk_browse(const TflRow& row, int n) {
  const Value browse = file_browse();
  if (!browse.is_array()) return false;
  const int area = xb::table::work_areas().current_number();
  for (;;) {
    // With records 5, 6 and 7 and a filter that 6 fails, a step of 1 from 5 lands on 7. The area
    // is selected again before the filter, since the skip may have changed it.
    if (ui::form::browse_skip(browse, n) == 0) return false;
    xb::table::work_areas().select(area);
    if (row_filter_holds(row, area)) return true;
  }
}

// The browse shows the record as saved at its next repaint.
void repaint_browse_on(std::uint32_t recno) {
  const Value browse = file_browse();
  if (browse.is_array()) ui::browse::HF_REFRPOS(browse, recno);
}

// The screen's general command (code + "A" + the screen's number, centred
// in six), run before each form when it exists and is enabled.
void run_screen_command(const std::string& nr) {
  std::string code = current_code() + "A" + nr;
  // Code L_ and screen 1 give L_A1, 4 characters, so one blank goes in front and padding adds one
  // behind. The size test keeps the unsigned subtraction from wrapping on longer codes.
  const std::size_t left = code.size() < 6 ? (6 - code.size()) / 2 : 0;
  code = xb::padded(std::string(left, ' ') + code, 6);
  if (!services::has_command_table() || !services::command_table_exists() || !services::find_command(code)) return;
  std::string status;
  services::GCMD_EXEC(code, "", status);
}

// View logging (X_LOGVIEW): with views logged, an opening entry under
// X_OPER "V" with the title, completed when the view ends; false when the
// log could not take it (the view does not happen).
class ViewLog {
 public:
  // X_OPER is switched only for the opening entry and then put back, because edit and delete also
  // use this class under their own operation. A lock not obtained counts as failed; logging
  // switched off does not.
  explicit ViewLog(const std::string& title) {
    if (!services::H_LOGVPSTATE()) return;
    const Value was = xb::rt().vars.get("X_OPER");
    xb::rt().vars.assign("X_OPER", Value("V"));
    if (services::H_LOGLOCK()) {
      open_ = services::H_LOG("<", Value(), title);
      services::H_LOGUNLOCK();
      failed_ = !open_;
    } else {
      failed_ = true;
    }
    xb::rt().vars.assign("X_OPER", was);
  }
  ViewLog(const ViewLog&) = delete;
  ViewLog& operator=(const ViewLog&) = delete;
  ~ViewLog() {
    if (!open_) return;
    try {
      services::H_LOG(">");
    } catch (...) {
    }
  }
  bool failed() const { return failed_; }

 private:
  bool open_ = false;
  bool failed_ = false;
};

// The form read (X_READ), beside the screen's memo when it has one.
bool read_screen(const RecordForm& form) { return form.memo != 0 ? read_form_with_memo(form) : read_form(form); }

// Whether screen `row` shows a memo field.
bool screen_has_memo(const TflRow& row) {
  // Must agree with build_form's choice of a memo: view_record goes to view_with_memo on this
  // answer, and that needs form.memo to be above 0.
  const int screen = std::atoi(row.nr.c_str());
  for (const FieldDescriptor& d : current_fields())
    if (d.open() && d.type() == 'M' && FieldDescriptor::mark(d.screen_marks(), screen) != ' ') return true;
  return false;
}

bool ask_save(const TflRow& row) {
  // A # in the row saves without asking. Otherwise only a confirmed D saves, and D is the preset
  // answer.
  if (tipf_has(row, '#')) return true;
  std::string answer = "D";
  return ui::H_MESQRY("Salvati ? [D/N] : ", "DN", answer) && answer == "D";
}

}  // namespace

bool view_record(const std::string& nr, const std::string& title_in) {
  if (!services::X_ACCESTEST("V")) return true;
  const TflRow row = screen_row(nr);
  const std::string title = title_in.empty() ? row.denum : title_in;
  RecordFrame frame("V");
  xb::PrivateFrame doc;
  doc.declare("H_DOCOPEL", Value("wget"));
  OperationEnd end(nr);
  // Declared last, so it is destroyed first: the closing entry is written before OperationEnd
  // shows its message and the frames go away.
  ViewLog log(title);
  if (log.failed()) return true;
  if (screen_has_memo(row)) {
    // The form with its memo window; PgDn and PgUp on the memo page
    // through the browse as the form alone does.
    const bool walking = file_browse().is_array();
    for (;;) {
      read_fields();
      run_screen_command(nr);
      const int key = view_with_memo(build_form(row, title), walking);
      if (!walking || (key != xb::key::kPgDn && key != xb::key::kPgUp)) break;
      if (!walk_browse(row, key == xb::key::kPgDn ? 1 : -1)) break;
    }
    return true;
  }
  ui::form::view_pages(
      [&] {
        read_fields();
        run_screen_command(nr);
        const RecordForm form = build_form(row, title);
        ui::H_BEGWINDOW(form.window);
        return form.window;
      },
      file_browse(), [] {}, true, [&row, area = xb::table::work_areas().current_number()] {
        xb::table::work_areas().select(area);
        return row_filter_holds(row, area);
      });
  return true;
}

bool edit_record(int mode, const std::string& nr, const std::string& title_in) {
  const TflRow row = screen_row(nr);
  const std::string title = title_in.empty() ? row.denum : title_in;
  if (!services::X_ACCESTEST("E")) return true;
  RecordFrame frame("E");
  OperationEnd end(nr);
  const Value check = check_block(row);
  for (;;) {
    read_fields();
    run_screen_command(nr);
    const RecordForm form = build_form(row, title);
    // The question comes only after an accepted form. Giving up either one ends the loop, even in
    // mode 2.
    if (!read_screen(form) || !ask_save(row)) {
      ViewLog viewed(title);  // the record was seen, not changed
      break;
    }
    services::save_edit(record_counter_read(), [] { write_with_counter(services::next_counter(record_counter_read())); },
                        save_steps(check, title, row_site(row, "OPER1")));
    repaint_browse_on(xb::table::current_table().recno());
    // Mode 2 goes on to the next record the filter passes; other modes stop after one, without
    // moving the browse.
    if (mode != 2 || !walk_browse(row, 1)) break;
  }
  return true;
}

bool add_records(int mode, const std::string& nr, const std::string& title_in) {
  const TflRow row = screen_row(nr);
  const std::string title = title_in.empty() ? row.denum : title_in;
  if (!services::X_ACCESTEST("A")) return true;
  RecordFrame frame("A");
  OperationEnd end(nr);
  const Value check = check_block(row);
  xb::table::WorkArea& area = xb::table::current_table();
  ui::form::BrowsedAdd around(area.alias(), file_browse());
  const int screen = std::atoi(nr.c_str());
  bool first = true;
  for (;;) {
    init_fields();
    // Carried values go over the initial ones, so this must follow init_fields; the first round
    // has no earlier record to carry from.
    if (!first) copy_carried(screen);
    // The filter's value is put in last, over a carried one, so the new record starts inside the
    // filter. Text is padded to the field's width: AB in a field 5 wide becomes AB and three
    // blanks.
    if (has_row_filter(row)) {
      for (const FieldDescriptor& d : current_fields()) {
        if (xb::trim(d.id()) != row.filc) continue;
        Value v = xb::eval_text(translate_for_record_work(row.filv));
        if ((d.type() == 'C' || d.type() == 'T') && v.is_string()) {
          v = Value(xb::padded(v.str(), static_cast<std::size_t>(d.width())));
        }
        xb::rt().vars.assign(row.filc, v);
      }
    }
    run_screen_command(nr);
    const RecordForm form = build_form(row, title);
    if (!read_screen(form) || !ask_save(row)) break;
    const SaveResult r =
        services::add_record({}, [] { write_with_counter(0); }, save_steps(check, title, row_site(row, "OPER1")));
    if (r == SaveResult::Saved) around.added();
    first = false;
    if (mode != 2) break;
  }
  return true;
}

bool delete_record(const std::string& nr, const std::string& title_in) {
  const TflRow row = screen_row(nr);
  const std::string title = title_in.empty() ? row.denum : title_in;
  if (!services::X_ACCESTEST("D")) return true;
  RecordFrame frame("D");
  OperationEnd end(nr);
  const Value check = check_block(row);
  read_fields();
  run_screen_command(nr);
  const RecordForm form = build_form(row, title);
  bool confirmed = false;
  if (form.memo != 0) {
    confirmed = confirm_delete_with_memo(form);
  } else {
    // Has to live through the question, to keep the form on the screen while it is asked.
    const ui::BegunWindow shown(form.window);
    confirmed = ui::form::confirm_delete();
  }
  // Refusing leaves the same trace as a view: the entry is opened and completed within this
  // statement.
  if (!confirmed) ViewLog viewed(title);
  if (confirmed && !current_period_refused()) {
    const std::string site = row_site(row, "OPER1");
    // save_steps sets verify_before only with a check formula. Here it is replaced in each case,
    // so the references are tested on screens without a formula too, where run_check then passes.
    services::SaveSteps steps = save_steps(check, title, site);
    // Another engine file naming the record refuses the delete, before the
    // check formula's "<".
    steps.verify_before = [check, site] { return references_allow_delete() && run_check(check, "<", site); };
    if (services::delete_record(record_counter_read(), steps) == SaveResult::Saved && file_browse().is_array()) {
      ui::browse::settle_browse(file_browse());
    }
  }
  return true;
}

}  // namespace engine
