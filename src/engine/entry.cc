/*
 * Runs the current engine file and provides the menu, name and key lookups around it. A pull-down
 * command evaluates op_sal text; run_engine_file then opens the tables in a fixed order, checks
 * access, loads the descriptors and hands control to the file window or to one operation row.
 * Stored formulas see the run through private variables, and X_ARTCALC lets one of them switch the
 * record pass off. Scope guards undo the opening steps in reverse, so an early return needs no
 * cleanup of its own.
 */
#include "engine/entry.h"

#include <optional>

#include "engine/catalog_layouts.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/external_tables.h"
#include "engine/field_descriptor.h"
#include "engine/file_window.h"
#include "engine/imports.h"
#include "engine/operation_window.h"
#include "engine/related_files.h"
#include "engine/tfl_rows.h"
#include "framework/services/error_site.h"
#include "framework/services/access.h"
#include "framework/services/catalog.h"
#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/options.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

std::string lower_code(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Evaluates a stored text in the engine file's work area; NIL for "".
Value run_stored(const std::string& text) {
  if (xb::trim(text).empty()) return Value();
  return xb::eval_text(translate_for_record_work(text));
}

// A missing row, a blank OPER1 and a result that is not logical all count as consent; only a
// logical false refuses.
bool hook(const std::string& nr) {
  const std::optional<TflRow> row = tfl_row(current_code(), kTflHooks, nr);
  if (!row || xb::trim(row->oper[0]).empty()) return true;
  const services::ErrorSite site(row_site(*row, "OPER1"));
  return run_stored(row->oper[0]).logical_or(true);
}

// The 1-based descriptor indexes of the progress fields: code + "03" to
// code + "08", each when it is open and has a screen label.
std::vector<int> progress_fields() {
  std::vector<int> out;
  const Value& list = current_entry().descriptors();
  if (!list.is_array()) return out;
  const std::string code = current_code();
  // The result follows the field number, not the descriptor order: with code "AB" it looks for
  // "AB03" first and "AB08" last. The first descriptor with the id settles that number, even when
  // it is closed or unlabelled.
  for (int n = 3; n <= 8; ++n) {
    std::string id = code;
    id.append("0").append(std::to_string(n));
    for (std::size_t i = 0; i < list.arr().size(); ++i) {
      const FieldDescriptor d(list.arr().items[i]);
      if (xb::trim(d.id()) != id) continue;
      if (d.open() && !xb::trim(d.screen_label()).empty()) out.push_back(static_cast<int>(i) + 1);
      break;
    }
  }
  return out;
}

Value run_operation_row(const TflRow& row, bool no_ask) {
  const bool ask = !(no_ask || tipf_has(row, '-'));
  bool pass = false;
  // oper counts from 0, so 1 to 4 are OPER2 to OPER5; oper[0] and oper[5] run once, outside the
  // record pass.
  for (int i = 1; i <= 4; ++i) pass = pass || !xb::trim(row.oper[i]).empty();
  const std::vector<int> progress = progress_fields();
  // Declared here so that the window operation_window puts in it lives until this function
  // returns, through the pass and OPER6.
  std::optional<ui::BegunWindow> window;
  if (!operation_window(window, row, ask, pass, static_cast<int>(progress.size()))) return Value(false);
  if (!services::H_LOGLOCK()) return Value(false);
  services::H_LOG("<", Value(), row.denum);
  services::H_LOGUNLOCK();
  ui::H_MESHLP("Asteptati !");
  Value result(true);
  {
    const services::ErrorSite site(row_site(row, "OPER1"));
    run_stored(row.oper[0]);
  }
  // X_ARTCALC is read only after OPER1 has run, so that formula can cancel the pass by setting it
  // to false; a value that is not logical leaves the pass on. OPER6 runs either way, and only the
  // pass can change the returned value from true.
  if (pass && xb::rt().vars.get("X_ARTCALC").logical_or(true)) {
    std::vector<Value> indexes;
    for (const int i : progress) indexes.emplace_back(i);
    result = ui::run_operation("SAL_CALCN", {Value(xb::make_array(std::move(indexes)))});
  }
  {
    const services::ErrorSite site(row_site(row, "OPER6"));
    run_stored(row.oper[5]);
  }
  services::H_LOG(">", Value(), row.denum);
  xb::keyboard().clear();
  return result;
}

}  // namespace

Value run_engine_file(const Value& mode_in, const Value& nr_in, const Value& no_ask, const Value& op_code) {
  const std::string code = current_code();
  xb::PrivateFrame frame;
  frame.declare("X_OPER", mode_in);
  frame.declare("X_NROPER", nr_in);
  frame.declare("X_CODOPER", op_code.is_string() ? op_code : Value(code));
  frame.declare("X_ARTCALC", Value(true));
  if (!code.empty() && code[0] == 'E') {
    frame.declare("CODEXPORT", Value(""));
    frame.declare("FISSURSA", Value("  "));
    frame.declare("CODCIMP", Value(""));
    frame.declare("DENUMIRECIMP", Value(""));
  }
  const std::string mode = mode_in.is_string() ? mode_in.str() : std::string();
  // Only NIL means browsing. An empty string is not NIL and matches neither letter, so it is
  // refused like any other wrong mode.
  if (!mode_in.is_nil() && mode != "O" && mode != "I") {
    ui::H_MESERR("Apel op_sal ERONAT !", 0.0);
    return Value(false);
  }
  if (code.empty()) return Value(false);
  const std::string nr = nr_in.is_string() ? nr_in.str() : std::string();
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int caller = areas.current_number();
  // The common exit also closes the tables the formulas' procedures opened.
  struct ExternalFiles {
    ~ExternalFiles() {
      // A destructor must not let an exception out, least of all while another one unwinds the
      // stack, as that would end the program; failures to close are therefore swallowed.
      try {
        close_external_tables();
      } catch (...) {
      }
    }
  } external;
  services::TableUse use;
  const std::string alias = lower_code(code);
  // Codes that begin with 'E' are opened exclusively for "O" as well, which fill_export_file
  // demands of its target before it empties it. Other operations share the file and take a file
  // lock instead.
  const bool exclusive = mode == "I" || (mode == "O" && code[0] == 'E');
  if (!use.open(Value(alias), exclusive ? "E" : "")) return Value(false);
  const int area = areas.number_of(alias);
  struct Back {
    int area;
    ~Back() {
      xb::table::work_areas().select(area);
    }
  } back{caller};
  areas.select(area);
  bool file_locked = false;
  if (mode == "O" && !exclusive) {
    if (!services::H_FILLOCK()) return Value(false);
    file_locked = true;
  }
  // The first of the guards to be destroyed, so the lock is released before the caller's area is
  // selected and the tables are closed. After the explicit close at the end the area may be gone,
  // hence the null test.
  struct Unlock {
    int area;
    bool on;
    ~Unlock() {
      if (on)
        if (xb::table::WorkArea* a = xb::table::work_areas().find(area)) a->unlock();
    }
  } unlock{area, file_locked};
  const int period = current_entry().period_field();
  // Initial operation "02" runs without the period filter. For file 7 the filter text is
  // FIELDGET(x_fisiere[7,5])==Perioada .AND. ! DELETED().
  if (period > 0 && !(mode == "I" && nr == "02")) {
    const std::string filter =
        "FIELDGET(x_fisiere[" + std::to_string(current_file()) + ",5])==Perioada .AND. ! DELETED()";
    areas.current()->set_filter(xb::compile(filter), filter);
    areas.current()->go_top();
  }
  if (!use.open(Value(std::string(kTflAlias)), "R")) return Value(false);
  areas.select(area);
  std::optional<TflRow> op;
  if (mode == "O" || mode == "I") {
    op = tfl_row(code, mode == "O" ? kTflOperation : kTflInitial, nr);
    // The row is looked up afresh here, after the caller has chosen its number, so it can have
    // disappeared in between.
    if (!op) {
      ui::H_MESERR("Modificari de alt utilizator. Operatie abandonata !", 0.0);
      return Value(false);
    }
    std::string sub = op && tipf_has(*op, 'R') ? "R" : "";
    if (!services::X_ACCESTEST(mode, sub)) return Value(false);
  } else if (!services::X_ACCESTEST(mode)) {
    return Value(false);
  }
  if (!load_descriptors()) return Value(false);
  for (const char* a : {"cf", "funi", "dict"}) {
    if (services::slot_of(a) && !use.open(Value(std::string(a)), "R")) return Value(false);
  }
  areas.select(area);
  if (!open_related_files(use)) return Value(false);
  areas.select(area);
  if (!hook("01")) return Value(false);
  areas.select(area);
  Value result;
  if (mode.empty()) {
    result = Value(run_file_window());
  } else {
    result = run_operation_row(*op, no_ask.logical_or(false) || mode == "I");
  }
  areas.select(area);
  // Runs while the tables are still open, also after a declined question or a failed pass; its
  // answer is ignored. The early returns above skip it.
  hook("02");
  use.close();
  return result;
}

bool engine_pull_down(int entry) {
  CurrentFileGuard keep;
  set_current_file(entry);
  const std::string code = current_code();
  if (code.empty()) return true;
  xb::PrivateFrame frame;
  frame.declare("H_DOCUTIL", Value(lower_code(code)));
  int chosen = 1;
  for (;;) {
    // The list is rebuilt on each pass, so operations added or renamed through the catalog editors
    // below appear at once. `chosen` carries the selected row over.
    std::vector<Value> items;
    items.push_back(ui::H_NEWPCMD(Value(current_entry().plural()), xb::eval_text("{|| op_sal()}")));
    const std::string separator(44, static_cast<char>(0xC4));
    bool first = true;
    {
      services::TableUse use;
      if (use.open(Value(std::string(kTflAlias)), "R")) {
        for (const TflRow& r : tfl_rows(code, kTflOperation)) {
          if (!row_visible(r) || tipf_has(r, 'A')) continue;
          // The separator comes with the first visible operation, so there is none when no row
          // passes. Its action only returns true, so choosing it shows the menu again.
          if (first) items.push_back(ui::H_NEWPCMD(Value(separator), ui::returning(Value(true))));
          std::string text = first ? "Operatia : " : std::string(11, ' ');
          text += r.nr;
          text += " ";
          text += r.denum;
          items.push_back(ui::H_NEWPCMD(Value(text), xb::eval_text("{|| op_sal('O','" + r.nr + "')}")));
          first = false;
        }
      }
      use.close();
    }
    items.push_back(ui::H_NEWPCMD(Value(separator), ui::returning(Value(true))));
    items.push_back(ui::H_NEWPCMD(Value("Descriere: cimpuri"), ui::operation_block("OP_CMPS")));
    items.push_back(ui::H_NEWPCMD(Value("           operatii/ferestre/liste"), ui::operation_block("OP_TFL")));
    // This array is how the selected row comes back: it goes in holding `chosen` and is read again
    // after the popup, counted from 1.
    const Value state(xb::make_array({Value(chosen)}));
    const Value list(xb::make_array(std::move(items)));
    const Value pd = ui::H_NEWPULLDOWN("", Value(), Value(), Value(), Value(), Value(current_entry().plural()), Value(),
                                       list, state);
    ui::Window w(pd);
    ui::H_SETEXITKEY(pd, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Selectare operatie", ui::returning(Value(true))));
    const Value answer = ui::H_POPUPWINDOW(pd);
    if (!answer.logical_or(false)) return true;
    chosen = static_cast<int>(state.arr().at1(1).num_or(1));
    const Value action = ui::PCmd(list.arr().at1(static_cast<std::size_t>(chosen))).action();
    if (action.is_block()) xb::eval(action, {});
  }
}

bool file_names(const Value& selection) {
  services::TableUse use;
  if (!use.open(Value("file"), "R")) return false;
  xb::table::WorkArea& a = xb::table::aliased_table("file");
  const int alias_i = a.field_index("ALIAS");
  const int open_i = a.field_index("OPEN");
  const int user_i = a.field_index("USER");
  const int single_i = a.field_index("USER_SG");
  const std::string appl = xb::trim(xb::rt().vars.get("H_APPLCODE").str_or());
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const std::string alias = xb::rtrim(a.get(alias_i).str_or());
    if (alias.size() != 2) continue;
    const std::string open = open_i >= 0 ? xb::trim(a.get(open_i).str_or()) : std::string();
    // A blank OPEN leaves the file to all applications; otherwise it must contain the application
    // code. An empty code is found in every text and so excludes nothing.
    if (!open.empty() && open.find(appl) == std::string::npos) continue;
    for (int n = 1; n <= file_count(); ++n) {
      FileEntry e = file_entry(n);
      const std::string code = xb::trim(e.code());
      if (code.empty() || lower_code(code) != lower_code(alias)) continue;
      if (selection.is_string() && selection.str().find(code) == std::string::npos) continue;
      if (selection.is_block() && !xb::eval(selection, {Value(code)}).logical_or(false)) continue;
      const std::string plural = user_i >= 0 ? xb::rtrim(a.get(user_i).str_or()) : std::string();
      const std::string singular = single_i >= 0 ? xb::rtrim(a.get(single_i).str_or()) : plural;
      e.set_names(plural, singular.empty() ? plural : singular);
    }
  }
  use.close();
  return true;
}

RecordLookup record_exists(const std::string& code, const Value& key) {
  RecordLookup out;
  const int n = find_file(code);
  FileEntry e = n ? file_entry(n) : FileEntry(FileEntry::create(""));
  const std::string singular = e.singular();
  // The adjective agrees with the noun: "Factura" ends in 'a' and gives "Factura EXISTENTA", while
  // "Client" gives "Client EXISTENT".
  const bool feminine = !singular.empty() && (singular.back() == 'a' || singular.back() == 'e');
  xb::table::WorkArea* a = nullptr;
  if (n) {
    const Value slot = xb::rt().vars.get("fil_" + code);
    if (slot.is_number()) a = xb::table::work_areas().find(static_cast<int>(slot.num()));
  }
  if (a != nullptr && a->order_count() > 0) {
    const std::uint32_t was = a->recno();
    const int order = a->order();
    a->set_order(1);
    const std::string k = key.str_or();
    // The current record is tried first: if its key begins with the one asked for, there is no
    // seek and the pointer stays, which matters when several records share that beginning.
    const bool here = !a->eof() && a->current_key(1).compare(0, k.size(), k) == 0 && !a->deleted();
    out.found = here || a->seek(key);
    if (out.found && a->deleted()) out.found = false;
    if (out.found) {
      const int i = a->field_index("NB_UPD");
      out.counter = i < 0 ? 0 : static_cast<int>(a->get(i).num_or(0));
    } else {
      // A miss puts the pointer back; a hit leaves it on the record found, so callers see the area
      // moved.
      a->go_to(was);
    }
    a->set_order(order);
  }
  out.message = singular + (out.found ? " EXISTENT" : " INEXISTENT") + (feminine ? "A" : "") + " in " + e.plural() + " !";
  return out;
}

}  // namespace engine
