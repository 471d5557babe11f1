/*
 * Builds the F10 menus from the TFL rows of the current engine file and acts on the chosen one.
 * Both menus filter the rows, show their texts in one shared pull-down and use the returned number
 * as an index into the same row list, so texts and rows must keep the same order. The work area is
 * noted at the start and selected again, for operations before the run and for screens after the
 * view.
 */
#include "engine/operation_menus.h"

#include <cctype>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/record_screens.h"
#include "framework/services/catalog.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

std::string menu_item_text(const TflRow& r) { return r.nr + " " + r.denum; }

// A pull-down of `texts` at row 4 with its right edge at `right`; the
// number of the chosen item (from 1), 0 on Esc.
int choose_from_menu(const std::string& title, const std::vector<std::string>& texts, int right,
                     const std::string& enter_help) {
  std::vector<Value> items;
  // Every item's action just returns .T.; which one was chosen is read from the state array.
  for (const std::string& t : texts) items.push_back(ui::H_NEWPCMD(Value(t), ui::returning(Value(true))));
  // Slot 1 is the highlighted item: it starts at 1 and holds the choice once the window closes,
  // because the pull-down shares this array.
  const Value state(xb::make_array({Value(1)}));
  const Value pd = ui::H_NEWPULLDOWN("", Value(4), Value(), Value(), Value(right), Value(title), Value(),
                                     Value(xb::make_array(std::move(items))), state);
  ui::H_SETEXITKEY(pd, ui::H_NEWKEY(Value(xb::key::kEnter), enter_help, ui::returning(Value(true))));
  if (!ui::H_POPUPWINDOW(pd).logical_or(false)) return 0;
  return static_cast<int>(state.arr().at1(1).num_or(0));
}

}  // namespace

// The row filter is tested for kind 'O' alone; for 'o' the `area` argument plays no part.
std::vector<TflRow> menu_operations(char kind, int area) {
  std::vector<TflRow> rows;
  for (const TflRow& r : tfl_rows(current_code(), kTflOperation)) {
    if (!row_visible(r)) continue;
    if (kind == 'O') {
      if (!r.oper[0].empty() || !r.oper[5].empty() || tipf_has(r, 'F') || !row_filter_holds(r, area)) continue;
    } else if (!tipf_has(r, 'A') || !tipf_has(r, 'R')) {
      continue;
    }
    rows.push_back(r);
  }
  return rows;
}

bool operations_menu(char kind) {
  const int area = xb::table::work_areas().current_number();
  const std::vector<TflRow> rows = menu_operations(kind, area);
  if (rows.empty()) {
    ui::H_BEEPKEY();
    return false;
  }
  std::vector<std::string> texts;
  for (const TflRow& r : rows) texts.push_back(menu_item_text(r));
  const int right = kind == 'O' ? 72 : xb::screen().max_col() - 4;
  const int chosen =
      choose_from_menu("Operatii / " + current_entry().singular(), texts, right, "Enter      - Acceptare");
  if (chosen < 1) return false;
  // The operation runs on the engine file's record, its table current (the
  // access test names the current table).
  xb::table::work_areas().select(area);
  // The second argument reaches SAL_CALCA as its from-screen flag: .T. makes the operation work on
  // the variables the record screen already holds instead of reading the record into new ones.
  ui::run_operation("SAL_CALCA", {Value(rows[static_cast<std::size_t>(chosen - 1)].nr), Value(kind == 'o')});
  // True means an operation was started; it may still have been refused or abandoned inside.
  return true;
}

bool screens_menu(const Value& browse) {
  const int area = xb::table::work_areas().current_number();
  std::vector<TflRow> rows;
  for (const TflRow& r : tfl_rows(current_code(), kTflScreen)) {
    if (row_visible(r) && tipf_has(r, 'V') && row_filter_holds(r, area)) rows.push_back(r);
  }
  std::vector<std::string> texts;
  for (const TflRow& r : rows) texts.push_back(menu_item_text(r));
  // The catalog slot is looked up by the lower-case code.
  std::string alias = current_code();
  for (char& c : alias) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string name = services::slot_user_name(services::slot_of(alias));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const int chosen =
      choose_from_menu("Operatii/" + xb::rtrim(name), texts, 72, "Enter      - Revenire cu selectie");
  if (chosen < 1) return false;
  const xb::table::WorkArea* a = xb::table::work_areas().current();
  // Noted before the view, which could leave the area on another record. Record numbers start at
  // 1, so 0 stands for no area and skips the repositioning.
  const std::uint32_t recno = a != nullptr ? a->recno() : 0;
  const TflRow& r = rows[static_cast<std::size_t>(chosen - 1)];
  view_record(r.nr, r.denum);
  // The browse is refreshed with its own area current again.
  xb::table::work_areas().select(area);
  if (ui::browse::is_browse(browse) && recno != 0) ui::browse::HF_REFRPOS(browse, recno);
  return true;
}

}  // namespace engine
