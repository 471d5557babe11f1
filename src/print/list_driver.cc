/*
 * Runs a list from a browse or a plain table: completes the print object, shows the print dialog,
 * prints, and puts the work area back. The entry points X_LIST, X_HFLIST and X_SELLIST all end in
 * `run_list`, which publishes the object, browse and window as PRIVATE variables for scripts and
 * filter expressions. The records are narrowed by a filter text that calls back into `HF_FILTER`
 * with the browse held in X_WFILE, so that variable must stay visible while the filter is in use.
 * The column filters also supply the selection text for the titles.
 */
#include "print/list_driver.h"

#include <optional>

#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filtered_set.h"
#include "framework/ui/drivers.h"
#include "framework/ui/records.h"
#include "print/job.h"
#include "print/print_dialog.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/workarea.h"
#include "xbase/variables.h"

namespace print {

namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr std::size_t kBrowseOrder = 4;  // slot of the browse state: index order

// Kept in the runtime's state: `X_LHEADERI` sets it and `X_CHEADER` reads it. Off means a header
// with the company name alone.
struct HeaderOption {
  bool on = false;
};

Value text_block(std::string s) {
  return Value(xb::make_block([s](std::span<const Value>) { return Value(s); }));
}

// Anything that is not a browse gives no columns, which callers treat as no selection. The
// window's items are counted from 1.
std::vector<ui::browse::Column> browse_columns(const Value& browse) {
  std::vector<ui::browse::Column> out;
  if (!ui::browse::is_browse(browse)) return out;
  const ui::Window w(browse);
  for (std::size_t i = 1; i <= ui::length(w.items()); ++i)
    out.push_back(ui::browse::FColumn(ui::element(w.items(), i)).column());
  return out;
}

// What X_LIST found and puts back.
class AreaKeeper {
 public:
  AreaKeeper(bool filter, bool order) : keep_filter_(filter), keep_order_(order) {
    xb::table::WorkAreas& areas = xb::table::work_areas();
    entry_ = areas.current_number();
    if (WorkArea* a = areas.current()) {
      used_ = true;
      recno_ = a->recno();
      order_ = a->order();
      filter_ = a->filter_block();
      filter_text_ = a->filter_text();
    }
  }
  // Covers early returns and breaks, where `restore` was not reached. An exception must not leave
  // a destructor, or the program would terminate.
  ~AreaKeeper() {
    try {
      restore();
    } catch (...) {
      // The program is ending or the area is gone: nothing more to put back.
    }
  }
  void restore() {
    if (done_) return;
    // Set before the work, so a restore that throws halfway is not tried again by the destructor.
    done_ = true;
    xb::table::WorkAreas& areas = xb::table::work_areas();
    areas.make_current(entry_);
    WorkArea* a = areas.current();
    if (!a || !used_) return;
    if (keep_order_) a->set_order(order_);
    if (keep_filter_) {
      if (filter_) a->set_filter(filter_, filter_text_);
      else a->clear_filter();
    }
    // The record comes last, after order and filter, so neither of them can leave the area on a
    // different row.
    a->go_to(recno_);
  }

 private:
  bool keep_filter_, keep_order_;
  bool done_ = false;
  bool used_ = false;
  int entry_ = 1;
  std::uint32_t recno_ = 0;
  int order_ = 0;
  xb::BlockPtr filter_;
  std::string filter_text_;
};

// The defaults the object takes from the current area.
void complete_defaults(PrintObject& o) {
  WorkArea* a = xb::table::work_areas().current();
  const int slot = a ? services::slot_of(a->alias()) : 0;
  // An area outside the catalog has slot 0 and gives an empty user name.
  const std::string user = slot ? xb::trim(services::slot_user_name(slot)) : std::string();
  if (o.header().is_nil()) o.set_header(X_CHEADER(o.width()));
  if (xb::trim(o.code()).empty() && a) o.set_code(a->alias());
  // The name must be settled before the titles, because the default title is built from it.
  if (xb::trim(o.name()).empty()) o.set_name(user);
  if (o.titles().is_nil()) {
    // The third title is left NIL on purpose: `X_PRINTTITLE` puts the selection text in the first
    // NIL entry.
    o.set_titles(Value(xb::make_array(
        {text_block(""), text_block("Lista de " + X_FIRSTLOWER(xb::trim(o.name()))), Value(), text_block("")})));
  }
  if (!o.monitor().is_block()) {
    o.set_monitor(Value(xb::make_block([](std::span<const Value> a) {
      if (!a.empty())
        if (std::optional<PrintObject> p = PrintObject::of(a[0])) X_PRINTMONIT(*p);
      return Value();
    })));
  }
}

// Restricts the area to the browse's records; the composed filter is
// compiled once.
void filter_to_browse(const Value& browse) {
  WorkArea* a = xb::table::work_areas().current();
  if (!a) return;
  const Value order = ui::Window(browse).state_at(kBrowseOrder);
  if (order.is_number()) a->set_order(static_cast<int>(order.num()));
  const std::string old = xb::trim(a->filter_text());
  // The parentheses keep an .OR. in the old filter from widening the result. With an old filter
  // A=1 .OR. B=2 the text ends in ".AND. (A=1 .OR. B=2)". The expression names x_wFile, the
  // PRIVATE variable declared by `run_list`.
  std::string text = "hf_Filter (x_wFile) .AND. ! DELETED()";
  if (!old.empty()) text.append(" .AND. (").append(old).append(")");
  xb::rt().vars.assign("X_PRINTFILT", Value(text));
  a->set_filter(xb::compile(text), text);
  // Moves to the first record that passes the new filter.
  a->go_top();
}

// Whether the catalog knows the table and its file is there.
bool table_exists(const char* alias) {
  const int slot = services::slot_of(alias);
  return slot && !xb::table::locate_file(xb::trim(services::slot_file_name(slot)), ".dbf").empty();
}

// Both tables are checked before either is opened. Their filters leave only rows whose USED field
// contains U visible to the dialog.
bool open_types(services::TableUse& use) {
  if (!table_exists("prts") || !table_exists("paps")) return false;
  if (!use.open(Value(xb::make_array({Value("prts"), Value("paps")})), "SR")) return false;
  const std::string usable = "'U' $ USED";
  for (const char* alias : {"prts", "paps"}) {
    WorkArea& a = xb::table::aliased_table(alias);
    a.set_filter(xb::compile(usable), usable);
    a.go_top();
  }
  return true;
}

// A block gets the print object; without one the registered H_REPORT runs with the object and its
// summary. If neither exists, the job has no body output.
void run_body(PrintObject& o, const Value& body) {
  if (body.is_block()) {
    xb::eval(body, {o.value()});
  } else if (xb::rt().registry->find("H_REPORT")) {
    xb::call("H_REPORT", {o.value(), o.summary()});
  }
}

// Looks the viewer up by name and does nothing when it is not registered. The file name carries
// the workstation id, so stations sharing the directory do not open each other's screen list.
void show_on_screen(const PrintObject& o) {
  if (!xb::rt().registry->find("H_VIEWFILE")) return;
  const std::string path = services::alias_path("lst") + "ECRAN" + services::H_STATID() + ".LST";
  xb::call("H_VIEWFILE", {Value(path), Value(o.name()), Value(o.width() + 2), Value(o.page_length()), Value("V")});
}

// The result tells whether the dialog was accepted, not whether the job began: the result of
// `run_job` is not used. With `hf` true the area's filter is used as it stands and H_DOCOPEL is
// not declared.
bool run_list(const Value& object, const Value& dialog, const Value& body, const Value& browse, bool hf) {
  std::optional<PrintObject> po = PrintObject::of(object);
  if (!po) return false;
  PrintObject o = *po;
  const bool has_browse = ui::browse::is_browse(browse);
  // Only what this run may change is put back: with a browse the order, and the filter too unless
  // `hf` is set. The area and record are restored in either case. Declared before the PRIVATE
  // frame, the keeper is destroyed after it.
  AreaKeeper keeper(!hf && has_browse, has_browse);
  xb::PrivateFrame frame;
  frame.declare("X_OPRINT", o.value());
  frame.declare("X_WFILE", browse);
  frame.declare("X_WPRINT", Value());
  WorkArea* area = xb::table::work_areas().current();
  frame.declare("X_FILT", Value(area ? area->filter_text() : std::string()));
  frame.declare("X_PRINTFILT", Value());
  if (!hf) frame.declare("H_DOCOPEL", Value("imprim"));
  complete_defaults(o);
  if (has_browse && area) {
    if (!hf) filter_to_browse(browse);
    X_PRINTTITLE(o, browse);
  }
  // Opening the type tables can change the current area, so the list's area number is noted first.
  const int list_area = xb::table::work_areas().current_number();
  bool accepted = false;
  Value window;
  {
    services::TableUse types;
    if (!open_types(types)) return false;
    window = dialog.is_array() ? dialog : X_PRINTWINDOW(o);
    if (window.is_nil()) return false;
    xb::rt().vars.assign("X_WPRINT", window);
    // The window guard lives until the end of this block, so it also spans the printing.
    ui::BegunWindow shown(window);
    accepted = read_print_dialog(o);
    // The type tables serve only the dialog; they are closed and the list's area is made current
    // again before the body reads records from it.
    types.close();
    xb::table::work_areas().make_current(list_area);
    if (accepted) run_job(o, [&] { run_body(o, body); });
  }
  // The caller's area is put back before the viewer starts; the destructor then finds nothing left
  // to do.
  keeper.restore();
  if (accepted && xb::trim(dialog_state().destination).rfind("ECRAN", 0) == 0) show_on_screen(o);
  return accepted;
}

}  // namespace

bool X_LIST(const Value& object, const Value& dialog, const Value& body, const Value& browse) {
  return run_list(object, dialog, body, browse, false);
}

bool X_HFLIST(const Value& object, const Value& dialog, const Value& body, const Value& browse) {
  return run_list(object, dialog, body, browse, true);
}

// Takes the browse from the caller's X_WFILE before `run_list` declares its own variable of that
// name. The NIL dialog makes `run_list` build the standard one.
bool X_SELLIST(const Value& columns, const Value& groups, const Value& body, const Value& left_odd,
               const Value& left_even, bool hf) {
  NewPrint p;
  p.columns = columns;
  p.groups = groups;
  p.page_length = Value(0);
  p.left_odd = left_odd;
  p.left_even = left_even;
  PrintObject o = H_NEWPRINT(p);
  const Value browse = xb::rt().vars.get("X_WFILE");
  return run_list(o.value(), Value(), body, browse, hf);
}

// With the option off the header is the name alone. With it on, locality and fiscal code join the
// name on one line only if the width allows 31 columns besides the texts. For a name of 20 and a
// second part of 25, the limit is 76: width 76 gives one line, 75 gives two.
Value X_CHEADER(int width) {
  const std::string name = xb::trim(services::X_SOCDATA("").str_or());
  if (!xb::rt().state<HeaderOption>().on) return Value(xb::make_array({Value(name)}));
  const std::string locality = xb::trim(services::X_SOCDATA("LOCALITATE").str_or());
  const std::string fiscal = xb::trim(services::X_SOCDATA("COD_FISCAL").str_or());
  std::string second = locality;
  if (!fiscal.empty()) second.append(second.empty() ? "" : ", ").append("CIF: ").append(fiscal);
  if (width < static_cast<int>(name.size() + second.size()) + 31)
    return Value(xb::make_array({Value(name), Value(second)}));
  std::string line = name;
  if (!name.empty() && !second.empty()) line.append(", ");
  return Value(xb::make_array({Value(line.append(second))}));
}

// Returns the previous setting; an argument that is not logical only reads it.
bool X_LHEADERI(const Value& flag) {
  HeaderOption& h = xb::rt().state<HeaderOption>();
  const bool was = h.on;
  if (flag.is_logical()) h.on = flag.logical();
  return was;
}

// Joins the filtered columns with " si " and adds "=" unless the filter begins with its own sign.
// Column Cod with A1 and column Suma with >100 give "Cod=A1 si Suma>100".
std::string selection_text(const Value& browse) {
  std::string out;
  for (const ui::browse::Column& c : browse_columns(browse)) {
    const std::string filter = xb::trim(c.text);
    if (!c.has_filter() || filter.empty()) continue;
    if (!out.empty()) out.append(" si ");
    out.append(xb::trim(c.heading));
    if (std::string_view("<>=#").find(filter[0]) == std::string_view::npos) out.append("=");
    out.append(filter);
  }
  return out;
}

// Without a selection the object stays as it was. Otherwise the code is cut to 6 characters before
// the suffix, so it never exceeds 8: FACTURI becomes FACTUR_S.
void X_PRINTTITLE(PrintObject& o, const Value& browse) {
  const std::string text = selection_text(browse);
  if (text.empty()) return;
  o.set_code(xb::trim(o.code().substr(0, 6)) + "_S");
  o.set_name("Sel. " + X_FIRSTLOWER(o.name()));
  const Value titles = o.titles();
  if (!titles.is_array()) return;
  // Only the first NIL title takes the text; when no title is NIL, the selection appears in the
  // name and code but not in the titles.
  for (Value& t : titles.arr().items) {
    if (t.is_nil()) {
      t = text_block("Selectie: " + text);
      break;
    }
  }
}

// Tests the current record against the browse's column filters and is evaluated through the filter
// text, so the tests are rebuilt on each call. No open area gives false; no filtered column lets
// the record pass.
bool HF_FILTER(const Value& browse) {
  WorkArea* a = xb::table::work_areas().current();
  if (!a) return false;
  std::vector<ui::browse::FilterTest> tests;
  for (const ui::browse::Column& c : browse_columns(browse))
    if (c.has_filter() && !c.text.empty()) tests.push_back({c.value, c.predicate, c.text});
  if (tests.empty()) return true;
  ui::browse::FilteredSet set(*a, std::move(tests));
  return set.passes();
}

void register_list_driver_functions(xb::Registry& r) {
  r.add("X_LIST", [](xb::Args& a) { return Value(X_LIST(a[0], a[1], a[2], a[3])); });
  r.add("X_HFLIST", [](xb::Args& a) { return Value(X_HFLIST(a[0], a[1], a[2], a[3])); });
  r.add("X_SELLIST", [](xb::Args& a) { return Value(X_SELLIST(a[0], a[1], a[2], a[3], a[4])); });
  r.add("X_HFSELLIST", [](xb::Args& a) { return Value(X_SELLIST(a[0], a[1], a[2], a[3], a[4], true)); });
  r.add("X_CHEADER", [](xb::Args& a) { return X_CHEADER(static_cast<int>(a.integer(0))); });
  r.add("X_LHEADERI", [](xb::Args& a) { return Value(X_LHEADERI(a[0])); });
  r.add("X_PRINTTITLE", [](xb::Args& a) {
    if (std::optional<PrintObject> o = PrintObject::of(a[0])) X_PRINTTITLE(*o, a[1]);
    return Value();
  });
  r.add("X_FIRSTLOWER", [](xb::Args& a) { return Value(X_FIRSTLOWER(a.str(0))); }, xb::Purity::Pure);
  // A function already registered under this name is kept, and the filter text then calls that
  // one.
  if (!r.find("HF_FILTER")) r.add("HF_FILTER", [](xb::Args& a) { return Value(HF_FILTER(a[0])); });
}

}  // namespace print
