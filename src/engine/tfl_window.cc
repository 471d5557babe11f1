/*
 * Builds the catalog window of the current engine file: a menu of commands over a browse, both
 * handed to the generic table window. Each command is an action wrapped in layers. Writing
 * commands get a guard that beeps while the catalog is read-only, and commands that alter existing
 * rows also get a step that repositions the browse. The entry point supplies callbacks to a shared
 * entry runner and refreshes the stored counts before the window shows them.
 */
#include "engine/tfl_window.h"

#include <functional>
#include <string>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_form.h"
#include "engine/tfl_listing.h"
#include "engine/tfl_marks.h"
#include "engine/tfl_operations.h"
#include "framework/services/catalog.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

// Outside maintenance (or in a read-only regime) the catalog only shows.
bool tfl_read_only() {
  // No slot for the alias counts as read-only, so the mode is only asked for a real slot.
  const int slot = services::slot_of(kTflAlias);
  return slot == 0 || services::slot_mode(slot) == "R";
}

// The test runs each time the command is used, not when the menu is built. The comma expression
// makes a refused command yield true after the beep.
std::function<bool()> tfl_writing(std::function<bool()> fn) {
  return [fn] { return tfl_read_only() ? (ui::H_BEEPKEY(), true) : fn(); };
}

// A command that changed rows: the browse shows them again.
Value tfl_changing(std::function<bool()> fn) {
  return ui::tables::on_record([fn] {
    const bool r = fn();
    // The record number is read after fn has run, so the browse goes to whatever row the command
    // left current. This happens whether fn gave true or false.
    const Value browse = ui::tables::window_browse();
    if (browse.is_array()) ui::browse::HF_REFRPOS(browse, xb::table::aliased_table(kTflAlias).recno());
    return r;
  });
}

Value tfl_hidden_preset(const std::string& heading, const std::string& value, const std::string& text) {
  Value c = ui::tables::column(heading, value, "H_FDOT(v, t)");
  // FColumn positions count from 1, as xBase arrays do, while `items` counts from 0, hence the
  // minus one.
  c.arr().items[ui::browse::FColumn::kFlags - 1] = Value("N");
  ui::browse::FColumn(c).set_filter_text(text);
  return c;
}

// "Adaugare" / a kind: the new definition, the browse on it once saved.
Value tfl_add_item(char kind) {
  // Adding needs no current row, so it uses action rather than on_record and also works while the
  // browse is empty. The callback holds `around` by reference, so it may only be called while
  // tfl_screen is still running.
  return ui::H_NEWPCMD(Value(tfl_kind_label(kind)), ui::tables::action(tfl_writing([kind] {
                         ui::form::BrowsedAdd around(kTflAlias, ui::tables::window_browse());
                         return tfl_screen(TflOperation::Add, kind, [&around] { around.added(); });
                       })));
}

bool tfl_catalog_window() {
  const std::string code = current_code();
  // max_col is the last column's index, so the screen width is one more. Up to 83 columns the
  // first two labels are shortened; the Esc label has its own limit of 88.
  const bool narrow = xb::screen().max_col() + 1 <= 83;
  ui::tables::TableWindow t;
  t.alias = std::string(kTflAlias);
  t.title = "Operatii, ferestre si liste / " + xb::trim(current_entry().plural());
  const Value beep = ui::native([](std::span<const Value>) {
    ui::H_BEEPKEY();
    return Value(true);
  });
  std::vector<Value> adds;
  // The order of this list is the order of the menu items.
  for (char kind : {kTflHooks, kTflInitial, kTflOperation, kTflWindow, kTflScreen, kTflList, kTflExport}) {
    adds.push_back(tfl_add_item(kind));
  }
  adds.push_back(ui::H_NEWPCMD(Value("--------"), beep));
  // A copy starts from an existing definition, so it needs a current row and goes through
  // on_record.
  adds.push_back(ui::H_NEWPCMD(Value("Copiere"), ui::tables::on_record(tfl_writing([] {
                                 ui::form::BrowsedAdd around(kTflAlias, ui::tables::window_browse());
                                 return tfl_screen(TflOperation::Copy, ' ', [&around] { around.added(); });
                               }))));
  // The read-only guard sits inside the refreshing layer, so the browse is repositioned even after
  // a refused command.
  const auto change = [](TflChange op) { return tfl_changing(tfl_writing([op] { return tfl_operation(op); })); };
  t.commands = Value(xb::make_array(
      {ui::H_NEWBCMD(Value(narrow ? "Vizualiz." : "Vizualizare"),
                     ui::tables::on_record([] { return tfl_screen(TflOperation::View); })),
       ui::H_NEWBCMD(Value(narrow ? "Modific." : "Modificare"),
                     tfl_changing(tfl_writing([] { return tfl_screen(TflOperation::Edit); }))),
       ui::H_NEWBCMD(Value("Operatii"),
                     Value(xb::make_array({ui::H_NEWPCMD(Value("Copiere"), change(TflChange::Copy)),
                                           ui::H_NEWPCMD(Value("Mutare"), change(TflChange::Move)),
                                           ui::H_NEWPCMD(Value("Golire"), change(TflChange::Empty))}))),
       ui::H_NEWBCMD(Value("Adaugare"), Value(xb::make_array(std::move(adds)))),
       ui::H_NEWBCMD(Value("Stergere"), tfl_changing(tfl_writing([] { return tfl_delete(); }))),
       ui::H_NEWBCMD(Value("Listare sel."), ui::tables::action([] { return TFL_PRINT(); })),
       ui::H_NEWBCMD(Value(xb::screen().max_col() + 1 <= 88 ? "Esc" : "Esc-revenire"), ui::returning(Value(false)))}));
  // The help block is compiled from text, so the file's code is written into it as a quoted
  // literal and stays fixed for the life of the window.
  const Value fields_help = xb::eval_text("{|| HLP_CMPS(NIL, NIL, NIL, .F., '" + code + "')}");
  // The column values are expression texts over the row's own fields. ORD is passed along with
  // NCOL and LAT because the limit behind the question mark depends on the kind.
  t.columns = Value(xb::make_array(
      {tfl_hidden_preset("Fisier", "FIS", code), ui::tables::column("  Tip   ", "TIP", "H_FDOT(v, t)", 1),
       ui::tables::column("Nr.", "NR", "H_FDOT(v, t)"),
       ui::tables::column(xb::widened("Denumire", 30), "DENUM", "H_FNAME(UPPER(v), t)"),
       ui::tables::column("Nr.cmp", "TFL_AFNCOL(ORD, NCOL)", ""),
       ui::tables::column("Latime", "TFL_AFLAT(ORD, LAT)", ""),
       ui::tables::column("TipL", "IF(ORD == '5', TIPL, ' ')", "H_FDOT(v, t)"),
       ui::tables::column("Grupa1", "GR1", "H_FDOT(v, t)", 0, "", fields_help),
       ui::tables::column("Grupa2", "GR2", "H_FDOT(v, t)", 0, "", fields_help)}));
  ui::tables::run_table_window(t);
  return true;
}

}  // namespace

bool OP_TFL(const Value& mode) {
  // Without a current engine file there is nothing to list, so it answers true before any table is
  // opened.
  if (current_code().empty()) return true;
  ui::form::EntryOperations ops;
  ops.window = [](const std::string&) {
    // The refresh comes before the window so that the browse shows the new counts, and it is
    // skipped when the catalog is read-only.
    if (!tfl_read_only()) refresh_definition_counts();
    tfl_catalog_window();
  };
  ops.view = [] { tfl_screen(TflOperation::View); };
  ops.edit = [] { tfl_screen(TflOperation::Edit); };
  ops.remove = [] { tfl_delete(); };
  // New definitions start from the window's own menu; an add through this entry does nothing.
  ops.add = [](const std::string&) {};
  return ui::form::run_entry({std::string(kTflAlias), std::string(kCmpsAlias)}, mode, Value(), ops);
}

}  // namespace engine
