/*
 * Runs the browse over "cmps" with its menu of field commands, and a pick list over the same
 * table. The browse is a loop: each pass builds commands and columns, runs the window, then saves
 * the filters and the record number, and another pass follows only if a column-set command asked
 * for it. CatalogView carries the chosen set and the filter texts from pass to pass. Commands that
 * write are wrapped by `writing`, which checks the regime when the command is run, and those that
 * alter the current row also by `changing`. OP_CMPS hands the window and the single-field
 * operations to run_entry, while HLP_CMPS needs no more than an open "cmps".
 */
#include "engine/field_window.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/engine_files.h"
#include "engine/field_exports.h"
#include "engine/field_form.h"
#include "engine/field_listings.h"
#include "engine/field_rename.h"
#include "framework/services/app_helpers.h"
#include "framework/services/catalog.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/setting_guard.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

std::string field_window_centred(const std::string& text, int width) {
  // Half the spare room, rounded down, goes to the left and padding fills the right: an
  // 8-character text in 20 gets 6 blanks before it. A text longer than the width gets none.
  const int left = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return xb::padded(std::string(static_cast<std::size_t>(left), ' ') + text, static_cast<std::size_t>(width));
}

// A mark column: the start of the string as wide as its heading; filter n
// keeps the fields marked at position n.
Value mark_column(const std::string& heading_text, const char* field, int width) {
  // For FF and width 20 this builds the value LEFT(FF, 20) and the predicate !EMPTY(SUBSTR(FF,
  // VAL(t), 1)), where t is the filter text. Typing 3 therefore keeps rows whose third mark is not
  // blank.
  const std::string w = std::to_string(width);
  std::string value = "LEFT(";
  value.append(field).append(", ").append(w).append(")");
  std::string predicate = "!EMPTY(SUBSTR(";
  predicate.append(field).append(", VAL(t), 1))");
  return ui::tables::column(field_window_centred(heading_text, width), value, predicate);
}

Value hidden_preset(const std::string& heading, const std::string& value, const std::string& text) {
  Value c = ui::tables::column(heading, value, "H_FDOT(v, t)");
  // kFlags counts from 1 and `items` from 0, hence the subtraction.
  c.arr().items[ui::browse::FColumn::kFlags - 1] = Value("N");
  ui::browse::FColumn(c).set_filter_text(text);
  return c;
}

// Outside maintenance (or in a read-only regime) the catalog is read-only:
// a command that would write signals an invalid key instead.
bool catalog_read_only() {
  // Slot 0 counts as read-only too, so writing needs both a slot for "cmps" and a mode other than
  // "R".
  const int slot = services::slot_of("cmps");
  return slot == 0 || services::slot_mode(slot) == "R";
}

// The regime is tested at each run of the command, not when the menu is built. A refused command
// returns true after the beep, and `fn` is not called. `fn` is captured by value because the
// returned function outlives this call.
std::function<bool()> writing(std::function<bool()> fn) {
  return [fn] { return catalog_read_only() ? (ui::H_BEEPKEY(), true) : fn(); };
}

// A command that changed the current row: the browse shows it again.
Value changing(std::function<bool()> fn) {
  // The record number is read after `fn` has run, so the browse is placed on whatever row the
  // command left current. This happens whatever `fn` returns; its result is passed on unchanged.
  // No browse means nothing to refresh.
  return ui::tables::on_record([fn] {
    const bool r = fn();
    const Value browse = ui::tables::window_browse();
    if (browse.is_array()) ui::browse::HF_REFRPOS(browse, xb::table::aliased_table("cmps").recno());
    return r;
  });
}

// The list is limited to the file of the row under the cursor by the first two characters of its
// id, and typing mode .F. makes a choice replace what is in the entry.
Value field_help_block() { return xb::eval_text("{|| HLP_CMPS(NIL, NIL, NIL, .F., LEFT(COMP, 2))}"); }

// The catalog window's columns by name; the filter texts typed in them
// survive a change of column set.
constexpr std::array<const char*, 7> kCatalogColumns = {"Fisier", "Cimp", "Denumire", "FF", "FG", "LL", "Ds"};

// State that survives a rebuild of the window. `set` and `filters` carry over, while `shown` and
// `columns` are replaced by each build and must stay in step, since keep_filters pairs them by
// position.
struct CatalogView {
  int set = 1;  // "Fereastra": 1 all, 2 name + windows, 3 name + screens, 4 name + lists
  std::map<std::string, std::string> filters;
  std::vector<std::string> shown;  // the names of the columns built last
  Value columns;

  void build(const std::string& code, int screen_columns) {
    // The 38 is the widths of the id, the name and "Ds". Only set 1 shows all three mark columns
    // and needs them fitted to the screen; the other sets show a single one, which keeps the full
    // 20.
    const std::array<int, 3> fitted = mark_heading_widths(6 + 30 + 2, screen_columns);
    const std::array<int, 3> w = set == 1 ? fitted : std::array<int, 3>{20, 20, 20};
    std::vector<Value> cols;
    shown.clear();
    // A saved text is applied after the column is made, so it replaces any preset. The names are
    // the keys of `filters`, and must be the same here as where the map is seeded.
    const auto add = [&](const char* name, Value c) {
      const auto f = filters.find(name);
      if (f != filters.end()) ui::browse::FColumn(c).set_filter_text(f->second);
      shown.emplace_back(name);
      cols.push_back(std::move(c));
    };
    add("Fisier", hidden_preset("Fisier", "LEFT(COMP, 2)", code));
    add("Cimp", ui::tables::column(" Cimp ", "COMP", "H_FDOT(v, t)", 1, "", field_help_block()));
    add("Denumire", ui::tables::column(xb::widened("Denumire", 30), "DENUM", "H_FNAME(UPPER(v), t)"));
    if (set == 1 || set == 2) add("FF", mark_column("F.fisier", "FF", w[0]));
    if (set == 1 || set == 3) add("FG", mark_column("F.articol", "FG", w[1]));
    if (set == 1 || set == 4) add("LL", mark_column("Liste", "LL", w[2]));
    // The preset "D" is overwritten in `add` when `filters` has an entry for "Ds". An entry that
    // is empty counts as well, so a filter the user cleared stays cleared after a rebuild.
    Value ds = ui::tables::column("Ds", "IF(DESCH, 'D', 'N')", "H_FDOT(v, t)");
    ui::browse::FColumn(ds).set_filter_text("D");
    add("Ds", std::move(ds));
    columns = Value(xb::make_array(std::move(cols)));
  }
  // The filter texts of the columns shown, kept for the next build.
  void keep_filters() {
    // Columns absent from the current set keep their earlier entry, so a text typed under LL
    // returns when LL is shown again. at1 counts from 1, hence i + 1.
    if (!columns.is_array()) return;
    for (std::size_t i = 0; i < shown.size() && i < columns.arr().size(); ++i) {
      filters[shown[i]] = ui::browse::FColumn(columns.arr().at1(i + 1)).filter_text();
    }
  }
};

bool field_catalog_window() {
  const std::string code = current_code();
  const xb::Screen& scr = xb::screen();
  // Read once before the loop, so each rebuilt menu offers the same exports.
  const std::vector<ColumnExport> exports = column_exports(code);
  CatalogView view;
  // Seeds for the first build; later passes overwrite them with what the window held when it
  // closed.
  view.filters["Fisier"] = code;
  view.filters["Ds"] = "D";
  bool rebuild = true;
  std::uint32_t record = 0;
  while (rebuild) {
    rebuild = false;
    ui::tables::TableWindow t;
    t.alias = "cmps";
    t.title = "Cimpuri / " + current_entry().plural();
    t.record = record;
    const bool narrow = scr.max_col() + 1 <= 83;
    // Viewing bypasses `writing`, so it works in a read-only regime; the other operations go
    // through both wrappers. `exp` is an export's code and stays empty for the plain "Cimp" items.
    const auto on = [](FieldOperation op, const std::string& exp = {}) {
      if (op == FieldOperation::View) return ui::tables::on_record([op, exp] { return field_screen(op, {}, exp); });
      return changing(writing([op, exp] { return field_screen(op, {}, exp); }));
    };
    // The command holds references to `view` and `rebuild`, which is sound because the window runs
    // inside the loop of this same function. Setting `rebuild` is what tells this exit from an
    // ordinary Esc, which ends the loop.
    const auto show = [&view, &rebuild](int n) {
      return ui::tables::action([&view, &rebuild, n] {
        view.set = n;
        rebuild = true;
        // The pull-down and the window end; the window is built again.
        xb::keyboard().put(xb::key::kEsc);
        xb::keyboard().put(xb::key::kEsc);
        return true;
      });
    };
    const Value sets(xb::make_array({ui::H_NEWPCMD(Value("  Denumire"), show(1)),
                                     ui::H_NEWPCMD(Value("  Denumire+f.fisier"), show(2)),
                                     ui::H_NEWPCMD(Value("  Denumire+f.articol "), show(3)),
                                     ui::H_NEWPCMD(Value("  Denumire+liste"), show(4))}));
    services::X_MARCPDOPT(sets, view.set);
    t.commands = Value(xb::make_array(
        {ui::H_NEWBCMD(Value("Fereastra"), sets),
         ui::H_NEWBCMD(Value(narrow ? "Vizualiz." : "Vizualizare"),
                       with_exports({ui::H_NEWPCMD(Value("Cimp"), on(FieldOperation::View))}, exports,
                                    [&](const ColumnExport& e) { return on(FieldOperation::View, e.code); })),
         ui::H_NEWBCMD(Value(narrow ? "Modific." : "Modificare"),
                       with_exports({ui::H_NEWPCMD(Value("Cimp"), on(FieldOperation::Edit)),
                                     ui::H_NEWPCMD(Value("Atasare cimp la ferestre/liste"), on(FieldOperation::Marks)),
                                     ui::H_NEWPCMD(Value("Cod cimp"), changing(writing([] { return field_rename(); })))},
                                    exports, [&](const ColumnExport& e) { return on(FieldOperation::Edit, e.code); })),
         ui::H_NEWBCMD(Value("Adaugare"),
                       Value(xb::make_array({ui::H_NEWPCMD(Value("Creare "), ui::tables::action(writing([] {
                                               // `around` is built before the form opens and must
                                               // outlive the field_screen call, because the
                                               // callback refers to it. Creation is a plain action,
                                               // available on an empty browse, whereas copying goes
                                               // through on_record as it needs a source row.
                                               ui::form::BrowsedAdd around("cmps", ui::tables::window_browse());
                                               return field_screen(FieldOperation::Add, [&around] { around.added(); });
                                             }))),
                                             ui::H_NEWPCMD(Value("Copiere"), ui::tables::on_record(writing([] {
                                               ui::form::BrowsedAdd around("cmps", ui::tables::window_browse());
                                               return field_screen(FieldOperation::Copy, [&around] { around.added(); });
                                             })))}))),
         ui::H_NEWBCMD(Value("Stergere"), ui::tables::on_record(writing([] { return field_delete(); }))),
         ui::H_NEWBCMD(Value("Desch/inch"), changing(writing([] { return field_open_close(); }))),
         ui::H_NEWBCMD(Value("Listare sel."),
                       with_exports({ui::H_NEWPCMD(Value("Descriere completa"),
                                                   ui::tables::action([] { return CMPS_CPRINT(); })),
                                     ui::H_NEWPCMD(Value("Formule de calcul"),
                                                   ui::tables::action([] { return CMPS_FPRINT(); }))},
                                    exports,
                                    [](const ColumnExport& e) {
                                      // The export is captured by value, since the command runs
                                      // after the reference passed in here is gone.
                                      return ui::tables::action([e] { return CMPS_EPRINT(e.code, e.name); });
                                    })),
         ui::H_NEWBCMD(Value(scr.max_col() + 1 <= 88 ? "Esc" : "Esc-revenire"), ui::returning(Value(false)))}));
    // `view` and the window have to hold the same column array: filters typed during the run are
    // read back from view.columns by keep_filters.
    view.build(code, scr.max_col() + 1);
    t.columns = view.columns;
    ui::tables::run_table_window(t);
    view.keep_filters();
    // Taken after the window closes, so a rebuilt window opens on the row the user last stood on.
    record = xb::table::aliased_table("cmps").recno();
  }
  return true;
}

}  // namespace

std::array<int, 3> mark_heading_widths(int fixed_width, int columns) {
  std::array<int, 3> w = {20, 20, 20};
  // Fixed columns each take a separator too: Cimp, name, Ds.
  const auto total = [&] { return fixed_width + 3 + w[0] + w[1] + w[2] + 3 + 1; };
  // On 80 columns 25 places must go, one per turn, which gives 11, 12 and 12. The second condition
  // ends the loop once all three are 1, even if the total is still too wide; a heading already at
  // 1 just passes its turn.
  for (int turn = 0; total() > columns && (w[0] > 1 || w[1] > 1 || w[2] > 1); turn = (turn + 1) % 3) {
    if (w[static_cast<std::size_t>(turn)] > 1) --w[static_cast<std::size_t>(turn)];
  }
  return w;
}

bool OP_CMPS() {
  // With no current file there is nothing to show, and the call returns true before run_entry is
  // reached.
  if (current_code().empty()) return true;
  ui::form::EntryOperations ops;
  ops.window = [](const std::string&) { field_catalog_window(); };
  ops.view = [] { field_screen(FieldOperation::View); };
  ops.edit = [] { field_screen(FieldOperation::Edit); };
  ops.remove = [] { field_delete(); };
  ops.add = [](const std::string&) { field_screen(FieldOperation::Add); };
  return ui::form::run_entry({"cmps", "cmpf", "tfl", "dict", "cf"}, Value(), Value(), ops);
}

bool HLP_CMPS(const Value& top, const Value& left, const Value& bottom, const Value& typing, const Value& code) {
  if (!xb::table::work_areas().find("cmps")) return false;
  ui::browse::PickList p;
  p.alias = "cmps";
  p.user_name = "Descrieri de cimpuri";
  // A code that is not a string, or is blank, gives the list over all files, without the "Fisier"
  // column and the longer title.
  const std::string c = code.is_string() ? xb::trim(code.str()) : std::string();
  if (!c.empty()) {
    const int n = find_file(c);
    p.title = services::slot_user_name(services::slot_of("cmps"));
    if (p.title.empty()) p.title = p.user_name;
    // find_file gives 0 for an undeclared code; the title then stays without the file's plural
    // name.
    if (n) p.title += " / " + xb::trim(file_entry(n).plural());
  }
  const auto block = [](const std::string& text) { return xb::eval_text(text); };
  using ui::browse::H_NEWFCOLUMN;
  p.columns = {H_NEWFCOLUMN(Value(" Cimp "), block("{|| COMP}"), Value(""), Value(""), block("{|v, t| H_FDOT(v, t)}"),
                            Value(""), Value(1), Value()),
               H_NEWFCOLUMN(Value(xb::widened("Denumire", 30)), block("{|| DENUM}"), Value(""), Value(""),
                            block("{|v, t| H_FNAME(UPPER(v), t)}"), Value(""), Value(), Value()),
               H_NEWFCOLUMN(Value("T"), block("{|| TIP}"), Value(""), Value(""), block("{|v, t| H_FDOT(v, t)}"),
                            Value(""), Value(), Value()),
               H_NEWFCOLUMN(Value("Ds"), block("{|| IF(DESCH, 'D', 'N')}"), Value(""), Value(""),
                            block("{|v, t| H_FDOT(v, t)}"), Value(""), Value(), Value())};
  if (!c.empty()) {
    // The code is passed as this column's filter text, and that is what restricts the list to one
    // file.
    p.columns.insert(p.columns.begin(), H_NEWFCOLUMN(Value("Fisier"), block("{|| LEFT(COMP, 2)}"), Value(""), Value("N"),
                                                     block("{|v, t| H_FDOT(v, t)}"), Value(c), Value(), Value()));
  }
  // NIL is told apart from false here: it gives the trimmed id and leaves the existing text in
  // place, while a logical gives the full id and clears the entry first.
  const bool trimmed = typing.is_nil();
  p.code = xb::eval_text(trimmed ? "{|| TRIM(COMP)}" : "{|| COMP}");
  p.clears = !trimmed;
  p.position = [](const std::string& v) {
    xb::table::WorkArea& a = xb::table::aliased_table("cmps");
    // Order 1 is set before the seek, and the typed text is padded to 6, the full length of an id,
    // before it is looked up.
    a.set_order(1);
    a.seek(Value(xb::padded(v, 6)), true);
  };
  return ui::browse::run_pick_list(p, top, left, bottom, trimmed ? Value(false) : Value(typing.logical_or(false)));
}

}  // namespace engine
