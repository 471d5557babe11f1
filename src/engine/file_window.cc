#include "engine/file_window.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/services/error_site.h"
#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/lookup_window.h"
#include "engine/operation_menus.h"
#include "engine/record_fields.h"
#include "engine/record_screens.h"
#include "engine/tfl_rows.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_pick.h"
#include "framework/ui/table_window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

// The filter of the browse window shown: FILC and FILV, "" when none.
struct WindowFilter {
  std::string field, value;
};
constexpr int kFileWindowF10 = -9;

WindowFilter& window_filter() { return xb::rt().state<WindowFilter>(); }

std::string centred(const std::string& title, int width) {
  const int w = std::max(width, static_cast<int>(title.size()));
  const int left = (w - static_cast<int>(title.size())) / 2;
  std::string s(static_cast<std::size_t>(left), ' ');
  s += title;
  return xb::padded(s, static_cast<std::size_t>(w));
}

// F1 of a column over a rubric's field: the rubric's terms, the chosen one
// typed as the column's filter.
Value column_help(const FieldDescriptor& d) {
  if (d.type() == 'D') return xb::eval_text("{|c| H_HCALENDAR(, , c[6], 'aaaa.ll.zz')}");
  if (d.reference_kind() == 'N') return reference_lookup(d, false);
  if (d.reference_kind() != 'D') return Value();
  const std::string rubric = xb::padded(d.reference(), reference::kRubricWidth);
  return ui::native([rubric](std::span<const Value>) {
    const Value args(xb::make_array(
        {Value(5), Value(), Value(19), xb::eval_text("{|t| t}"), Value(rubric), Value(""), Value(true)}));
    return Value(reference::HELP_DICT(args));
  });
}

Value column_of(const FieldDescriptor& d, const std::string& heading_in) {
  const std::string column = field_column(xb::trim(d.id()));
  const int width = d.type() == 'D' ? 10 : d.width();
  const std::string heading = centred(heading_in, width);
  const int order = static_cast<int>(d.index_order().num_or(0));
  switch (d.type()) {
    case 'N': return ui::tables::column(heading, column, "H_FNUM(v, t)");
    case 'D':
      return ui::tables::column(heading, "H_DTOC(" + column + ",'AAAA.LL.ZZ')", "H_FDOT(v, t)", order, "",
                                column_help(d));
    case 'T':
    case 'F':
      return ui::tables::column(heading, column, order ? "H_FDOT(v, t)" : "H_FNAME(UPPER(v), t)", order,
                                         order ? "C" : "", column_help(d));
    case 'C': return ui::tables::column(heading, column, "H_FDOT(v, t)", order, "", column_help(d));
    // A memo, or a type the catalogue does not know: its text, whatever the
    // column's own type.
    default: return ui::tables::column(heading, "LEFT(TRANSFORM(" + column + ", ''), 40)", "", 0);
  }
}

// The current record of the engine file can be worked on.
bool on_record() {
  xb::table::WorkArea* a = xb::table::work_areas().current();
  return a != nullptr && ui::tables::has_record(std::string(a->alias()));
}

// A total row: the file's first field is its row-type field (the code
// alone) and the current record has it set; such rows are not edited.
bool total_row() {
  const std::vector<FieldDescriptor> fields = current_fields();
  if (fields.empty() || xb::trim(fields.front().id()) != current_code()) return false;
  xb::table::WorkArea* a = xb::table::work_areas().current();
  const int i = a ? a->field_index(field_column(xb::trim(fields.front().id()))) : -1;
  return i >= 0 && !xb::is_empty(a->get(i));
}

// A beep, and the window goes on.
Value beep_action() {
  return ui::tables::action([] {
    ui::H_BEEPKEY();
    return true;
  });
}

// One run of the bar and the browse over one window of the file; a chosen
// window ends it and is run next.
struct FileWindowRun {
  Value browse, bar, columns;
  int area = 0;
  std::optional<TflRow> next_window;
};

Value items_of(std::vector<Value> items) {
  if (items.empty()) items.push_back(ui::H_NEWPCMD(Value(""), beep_action()));
  return Value(xb::make_array(std::move(items)));
}

std::string item_text(const TflRow& r) { return r.nr + " " + r.denum; }

bool add_offered(const TflRow& r) {
  const WindowFilter& f = window_filter();
  if (f.field.empty() || !has_row_filter(r)) return true;
  return r.filc == f.field && r.filv == f.value;
}

// The items of one record command, for the current record.
std::vector<Value> record_items(char letter, int area) {
  std::vector<Value> items;
  for (const TflRow& r : tfl_rows(current_code(), kTflScreen)) {
    if (!row_visible(r)) continue;
    const std::string nr = r.nr;
    const std::string title = r.denum;
    if (letter == 'V' && tipf_has(r, 'V') && row_filter_holds(r, area)) {
      items.push_back(ui::H_NEWPCMD(Value(item_text(r)), ui::tables::action([nr, title] {
                                      if (on_record()) view_record(nr, title);
                                      return true;
                                    })));
    } else if (letter == 'E' && (tipf_has(r, 'M') || tipf_has(r, 'm')) && row_filter_holds(r, area)) {
      const int mode = tipf_has(r, 'm') ? 2 : 1;
      items.push_back(ui::H_NEWPCMD(Value(item_text(r)), ui::tables::action([nr, title, mode] {
                                      if (on_record()) edit_record(mode, nr, title);
                                      return true;
                                    })));
    } else if (letter == 'A' && (tipf_has(r, 'A') || tipf_has(r, 'a')) && add_offered(r)) {
      const int mode = tipf_has(r, 'a') ? 2 : 1;
      items.push_back(ui::H_NEWPCMD(Value(item_text(r)), ui::tables::action([nr, title, mode] {
                                      add_records(mode, nr, title);
                                      return true;
                                    })));
    }
  }
  return items;
}

// The lists offered under "Listare selectiva": numbers 01-20 written with
// two digits, or command and document lists, as adding would offer them
// under the window's filter. Each prints its list from the row chosen.
std::vector<Value> list_items() {
  std::vector<Value> items;
  for (const TflRow& r : tfl_rows(current_code(), kTflList)) {
    if (!row_visible(r) || !add_offered(r)) continue;
    const int n = std::atoi(r.nr.c_str());
    char two[8];
    std::snprintf(two, sizeof two, "%02d", n);
    const std::string kind = xb::trim(r.tipl);
    if (n < 1 || (n > 20 && kind != "P" && kind != "D") || r.nr != two) continue;
    const std::string nr = r.nr;
    const std::uint32_t recno = r.recno;
    items.push_back(ui::H_NEWPCMD(Value(item_text(r)), ui::tables::action([nr, recno] {
                                    ui::run_operation("SAL_PRINT", {Value(nr), Value(static_cast<double>(recno))});
                                    return true;
                                  })));
  }
  return items;
}

// A bar command whose pull-down follows the current record.
Value record_command(const char* text, char letter, int area) {
  const Value items = items_of(record_items(letter, area));
  const xb::ArrayPtr list = items.array();
  std::weak_ptr<xb::Array> weak = list;
  return ui::H_NEWBCMD(Value(text), items, Value(), ui::native([weak, letter, area](std::span<const Value>) {
                         if (const xb::ArrayPtr l = weak.lock()) {
                           xb::table::WorkAreas& w = xb::table::work_areas();
                           const int was = w.current_number();
                           w.select(area);
                           const bool offered = letter == 'A' || (on_record() && !(letter == 'E' && total_row()));
                           l->items = items_of(offered ? record_items(letter, area) : std::vector<Value>{})
                                          .arr()
                                          .items;
                           w.select(was);
                         }
                         return Value(true);
                       }));
}

// "Listare selectiva": its items built again each time it is highlighted,
// so that a list added meanwhile in the catalog is offered.
Value list_command(int area) {
  const Value items = items_of(list_items());
  std::weak_ptr<xb::Array> weak = items.array();
  return ui::H_NEWBCMD(Value("Listare selectiva"), items, Value(), ui::native([weak, area](std::span<const Value>) {
                         if (const xb::ArrayPtr l = weak.lock()) {
                           xb::table::WorkAreas& w = xb::table::work_areas();
                           const int was = w.current_number();
                           w.select(area);
                           l->items = items_of(list_items()).arr().items;
                           w.select(was);
                         }
                         return Value(true);
                       }));
}

}  // namespace

std::string menu_letters() {
  std::string letters;
  auto add = [&](char c) {
    if (letters.find(c) == std::string::npos) letters += c;
  };
  const std::string code = current_code();
  for (const TflRow& r : tfl_rows(code, kTflWindow))
    if (row_visible(r)) add('F');
  for (const TflRow& r : tfl_rows(code, kTflScreen)) {
    if (!row_visible(r)) continue;
    std::string t = r.tipf;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t.find('V') != std::string::npos) add('V');
    if (t.find('M') != std::string::npos) add('E');
    if (t.find('A') != std::string::npos) add('A');
    if (t.find('S') != std::string::npos) add('D');
  }
  for (const TflRow& r : tfl_rows(code, kTflOperation))
    if (row_visible(r)) add('O');
  for (const TflRow& r : tfl_rows(code, kTflList))
    if (row_visible(r)) add('L');
  return letters;
}

Value browse_columns(const std::string& nr, const Value& browse) {
  const int n = std::atoi(nr.c_str());
  xb::ArrayPtr cols = xb::make_array();
  WindowFilter& f = window_filter();
  f = WindowFilter{};
  const std::optional<TflRow> row = tfl_row(current_code(), kTflWindow, nr);
  const std::vector<FieldDescriptor> fields = current_fields();
  if (row && has_row_filter(*row)) {
    f.field = row->filc;
    f.value = row->filv;
    const FieldDescriptor* filter_field = nullptr;
    for (const FieldDescriptor& d : fields)
      if (d.open() && d.column() > 0 && xb::trim(d.id()) == row->filc) filter_field = &d;
    if (filter_field == nullptr) {
      ui::H_MESERR("Cimpul:" + row->filc + " absent sau inchis", 0.0);
    } else {
      const services::ErrorSite site(row_site(*row, "FILV"));
      const Value value = xb::eval_text(row->filv);
      Value c = column_of(*filter_field, xb::rtrim(filter_field->column_title()));
      c.arr().items[ui::browse::FColumn::kFlags - 1] = Value("N");
      ui::browse::FColumn(c).set_filter_text(value.str_or());
      cols->items.push_back(c);
    }
  }
  for (const FieldDescriptor& d : fields) {
    // A field whose column is missing from the table is left out (its
    // record screens name it).
    if (!d.open() || d.column() <= 0 || FieldDescriptor::mark(d.window_marks(), n) != 'X') continue;
    cols->items.push_back(column_of(d, xb::rtrim(d.column_title())));
  }
  if (browse.is_array()) ui::Window(browse).set_state_at(2, Value(1));
  return Value(cols);
}

namespace {

// F10 on the bar and in the browse: the operations on the current record;
// a beep on an empty browse; the browse repainted after an operation ran.
Value operations_key(const Value& browse, int area) {
  std::weak_ptr<xb::Array> weak = browse.array();
  return ui::H_NEWKEY(Value(kFileWindowF10), "F10        - Operatii", ui::native([weak, area](std::span<const Value>) {
                        xb::table::WorkAreas& w = xb::table::work_areas();
                        const int was = w.current_number();
                        w.select(area);
                        if (!on_record()) {
                          ui::H_BEEPKEY();
                        } else if (operations_menu('O')) {
                          w.select(area);
                          const xb::ArrayPtr b = weak.lock();
                          const xb::table::WorkArea* a = w.current();
                          if (b && a != nullptr) ui::browse::HF_REFRPOS(Value(b), a->recno());
                        }
                        w.select(was);
                        return Value();
                      }));
}

// Builds and runs the bar and the browse with window `window` (none: the
// columns of window 01); the window chosen meanwhile, when one was.
std::optional<TflRow> run_window(const std::optional<TflRow>& window, const Value& bar_state) {
  xb::Screen& s = xb::screen();
  FileWindowRun run;
  run.area = xb::table::work_areas().current_number();
  const std::string letters = menu_letters();
  const std::string code = current_code();
  run.columns = browse_columns(window ? window->nr : std::string("01"), Value());
  run.browse = ui::browse::H_NEWFILEWINDOW("", Value(6), Value(0), Value(s.max_row() - 1), Value(s.max_col()),
                                           Value(""), Value(), run.columns,
                                           ui::make_record({Value(run.area), Value(1), Value(s.max_row() - 13), Value(1)}));
  std::vector<Value> commands;
  std::vector<Value> window_items;
  FileWindowRun* self = &run;
  for (const TflRow& r : tfl_rows(code, kTflWindow)) {
    if (!row_visible(r)) continue;
    window_items.push_back(ui::H_NEWPCMD(Value(item_text(r)), ui::tables::action([self, r] {
                                           // Shown by the next run.
                                           self->next_window = r;
                                           return true;
                                         })));
  }
  if (letters.find('F') != std::string::npos) commands.push_back(ui::H_NEWBCMD(Value("Fereastra"), items_of(window_items)));
  if (letters.find('V') != std::string::npos) commands.push_back(record_command("Vizual.", 'V', run.area));
  if (letters.find('E') != std::string::npos) commands.push_back(record_command("Modif.", 'E', run.area));
  if (letters.find('A') != std::string::npos) commands.push_back(record_command("Adaugare", 'A', run.area));
  if (letters.find('D') != std::string::npos) {
    std::optional<TflRow> del;
    for (const TflRow& r : tfl_rows(code, kTflScreen))
      if (!del && row_visible(r) && tipf_has(r, 'S')) del = r;
    const int area = run.area;
    commands.push_back(ui::H_NEWBCMD(Value("Stergere"), ui::tables::action([del, area] {
                                       if (!del || !on_record() || !row_filter_holds(*del, area)) {
                                         ui::H_BEEPKEY();
                                       } else {
                                         delete_record(del->nr, del->denum);
                                       }
                                       return true;
                                     })));
  }
  if (letters.find('L') != std::string::npos) commands.push_back(list_command(run.area));
  commands.push_back(ui::H_NEWBCMD(Value("Esc-revenire"), ui::returning(Value(false))));
  std::string title = current_entry().plural();
  if (window) {
    title += " / ";
    title += window->denum;
  }
  // On row 1 across the full width: a narrower bar centred would leave the
  // frame of a wider window under it showing at its sides.
  run.bar = ui::H_NEWMENUBAR("", Value(1), Value(0), Value(), Value(s.max_col()), Value(title), Value(),
                             Value(xb::make_array(std::move(commands))), bar_state);
  // Enter ends the bar and its pull-downs (they take the bar's exit keys):
  // the chosen action runs with both closed, and the bar comes back after it
  // with the pull-down shut and the command and option last chosen current.
  ui::H_SETEXITKEY(run.bar, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Acceptare", ui::returning(Value(true))));
  ui::H_SETEXITKEY(run.bar, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(run.browse, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  const Value f10 = operations_key(run.browse, run.area);
  ui::H_SETFUNCKEY(run.bar, f10);
  ui::H_SETFUNCKEY(run.browse, f10);
  xb::PrivateFrame frame;
  frame.declare("X_WFILE", run.browse);
  xb::keyboard().clear();
  for (;;) {
    const Value answer = ui::browse::H_FILEMENU(run.browse, run.bar, Value());
    if (answer.is_logical() && !answer.logical()) break;
    if (!answer.is_logical()) continue;
    xb::table::work_areas().select(run.area);
    const Value result = ui::run_chosen_command(ui::Window(run.bar));
    if (run.next_window || (result.is_logical() && !result.logical())) break;
  }
  xb::keyboard().clear();
  return run.next_window;
}

}  // namespace

bool run_file_window() {
  std::optional<TflRow> window = tfl_row(current_code(), kTflWindow, "01");
  const Value bar_state(xb::make_array({Value(1), Value(1)}));
  for (;;) {
    std::optional<TflRow> next = run_window(window, bar_state);
    if (!next) break;
    window = std::move(next);
  }
  window_filter() = WindowFilter{};
  return true;
}

}  // namespace engine
