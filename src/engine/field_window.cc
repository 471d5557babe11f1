#include "engine/field_window.h"

#include <algorithm>

#include "engine/engine_files.h"
#include "engine/field_form.h"
#include "engine/field_rename.h"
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
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

std::string field_window_centred(const std::string& text, int width) {
  const int left = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return xb::padded(std::string(static_cast<std::size_t>(left), ' ') + text, static_cast<std::size_t>(width));
}

// A mark column: the start of the string as wide as its heading; filter n
// keeps the fields marked at position n.
Value mark_column(const std::string& heading_text, const char* field, int width) {
  const std::string w = std::to_string(width);
  std::string value = "LEFT(";
  value.append(field).append(", ").append(w).append(")");
  std::string predicate = "!EMPTY(SUBSTR(";
  predicate.append(field).append(", VAL(t), 1))");
  return ui::tables::column(field_window_centred(heading_text, width), value, predicate);
}

Value hidden_preset(const std::string& heading, const std::string& value, const std::string& text) {
  Value c = ui::tables::column(heading, value, "H_FDOT(v, t)");
  c.arr().items[ui::browse::FColumn::kFlags - 1] = Value("N");
  ui::browse::FColumn(c).set_filter_text(text);
  return c;
}

// Outside maintenance (or in a read-only regime) the catalog is read-only:
// a command that would write signals an invalid key instead.
bool catalog_read_only() {
  const int slot = services::slot_of("cmps");
  return slot == 0 || services::slot_mode(slot) == "R";
}

std::function<bool()> writing(std::function<bool()> fn) {
  return [fn] { return catalog_read_only() ? (ui::H_BEEPKEY(), true) : fn(); };
}

// A command that changed the current row: the browse shows it again.
Value changing(std::function<bool()> fn) {
  return ui::tables::on_record([fn] {
    const bool r = fn();
    const Value browse = ui::tables::window_browse();
    if (browse.is_array()) ui::browse::HF_REFRPOS(browse, xb::table::aliased_table("cmps").recno());
    return r;
  });
}

Value field_help_block() { return xb::eval_text("{|| HLP_CMPS(NIL, NIL, NIL, .F., LEFT(COMP, 2))}"); }

bool field_catalog_window() {
  const std::string code = current_code();
  const xb::Screen& scr = xb::screen();
  const std::array<int, 3> w = mark_heading_widths(6 + 30 + 2, scr.max_col() + 1);
  ui::tables::TableWindow t;
  t.alias = "cmps";
  t.title = "Cimpuri / " + current_entry().plural();
  const bool narrow = scr.max_col() + 1 <= 83;
  const auto on = [](FieldOperation op) {
    if (op == FieldOperation::View) return ui::tables::on_record([op] { return field_screen(op); });
    return changing(writing([op] { return field_screen(op); }));
  };
  t.commands = Value(xb::make_array(
      {ui::H_NEWBCMD(Value(narrow ? "Vizualiz." : "Vizualizare"),
                     Value(xb::make_array({ui::H_NEWPCMD(Value("Cimp"), on(FieldOperation::View))}))),
       ui::H_NEWBCMD(Value(narrow ? "Modific." : "Modificare"),
                     Value(xb::make_array({ui::H_NEWPCMD(Value("Cimp"), on(FieldOperation::Edit)),
                                           ui::H_NEWPCMD(Value("Atasare cimp la ferestre/liste"),
                                                         on(FieldOperation::Marks)),
                                           ui::H_NEWPCMD(Value("Cod cimp"), changing(writing([] { return field_rename(); })))}))),
       ui::H_NEWBCMD(Value("Adaugare"),
                     Value(xb::make_array({ui::H_NEWPCMD(Value("Creare "), ui::tables::action(writing([] {
                                                           ui::form::BrowsedAdd around("cmps",
                                                                                       ui::tables::window_browse());
                                                           return field_screen(FieldOperation::Add,
                                                                               [&around] { around.added(); });
                                                         }))),
                                           ui::H_NEWPCMD(Value("Copiere"), ui::tables::on_record(writing([] {
                                                           ui::form::BrowsedAdd around("cmps",
                                                                                       ui::tables::window_browse());
                                                           return field_screen(FieldOperation::Copy,
                                                                               [&around] { around.added(); });
                                                         })))}))),
       ui::H_NEWBCMD(Value("Stergere"), ui::tables::on_record(writing([] { return field_delete(); }))),
       ui::H_NEWBCMD(Value("Desch/inch"), changing(writing([] { return field_open_close(); }))),
       ui::H_NEWBCMD(Value(scr.max_col() + 1 <= 88 ? "Esc" : "Esc-revenire"), ui::returning(Value(false)))}));
  t.columns = Value(xb::make_array(
      {hidden_preset("Fisier", "LEFT(COMP, 2)", code),
       ui::tables::column(" Cimp ", "COMP", "H_FDOT(v, t)", 1, "", field_help_block()),
       ui::tables::column(xb::widened("Denumire", 30), "DENUM", "H_FNAME(UPPER(v), t)"),
       mark_column("F.fisier", "FF", w[0]), mark_column("F.articol", "FG", w[1]), mark_column("Liste", "LL", w[2]),
       [] {
         Value c = ui::tables::column("Ds", "IF(DESCH, 'D', 'N')", "H_FDOT(v, t)");
         ui::browse::FColumn(c).set_filter_text("D");
         return c;
       }()}));
  ui::tables::run_table_window(t);
  return true;
}

}  // namespace

std::array<int, 3> mark_heading_widths(int fixed_width, int columns) {
  std::array<int, 3> w = {20, 20, 20};
  // Fixed columns each take a separator too: Cimp, name, Ds.
  const auto total = [&] { return fixed_width + 3 + w[0] + w[1] + w[2] + 3 + 1; };
  for (int turn = 0; total() > columns && (w[0] > 1 || w[1] > 1 || w[2] > 1); turn = (turn + 1) % 3) {
    if (w[static_cast<std::size_t>(turn)] > 1) --w[static_cast<std::size_t>(turn)];
  }
  return w;
}

bool OP_CMPS() {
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
  const std::string c = code.is_string() ? xb::trim(code.str()) : std::string();
  if (!c.empty()) {
    const int n = find_file(c);
    p.title = services::slot_user_name(services::slot_of("cmps"));
    if (p.title.empty()) p.title = p.user_name;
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
    p.columns.insert(p.columns.begin(), H_NEWFCOLUMN(Value("Fisier"), block("{|| LEFT(COMP, 2)}"), Value(""), Value("N"),
                                                     block("{|v, t| H_FDOT(v, t)}"), Value(c), Value(), Value()));
  }
  const bool trimmed = typing.is_nil();
  p.code = xb::eval_text(trimmed ? "{|| TRIM(COMP)}" : "{|| COMP}");
  p.clears = !trimmed;
  p.position = [](const std::string& v) {
    xb::table::WorkArea& a = xb::table::aliased_table("cmps");
    a.set_order(1);
    a.seek(Value(xb::padded(v, 6)), true);
  };
  return ui::browse::run_pick_list(p, top, left, bottom, trimmed ? Value(false) : Value(typing.logical_or(false)));
}

}  // namespace engine
