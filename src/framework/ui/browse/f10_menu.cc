/*
 * Builds a pop-up of table operations from a fixed list filtered by letters, lets the user pick
 * one and runs it once the pop-up has returned. Each listed item is wrapped by dispatch into an
 * action that calls the block in X_OPBLOCK; X_F10 joins these and the caller's extra commands in
 * one array, which the chosen number then indexes. The current table must be the one the
 * operations are for: its alias selects the item set and its record is where an active browse is
 * placed afterwards.
 */
#include "framework/ui/browse/f10_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/services/catalog.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"

namespace ui::browse {

namespace {

using xb::Value;

// The texts are string literals, so copies kept inside actions stay valid. A key of 0 means no
// shortcut and reaches H_NEWPCMD as NIL.
struct Item {
  char letter;
  const char* text;
  const char* op;
  const char* sub;  // "" none
  int key;
};

constexpr int kAltV = 303, kAltM = 306, kAltT = 276, kAltA = 286, kAltR = 275, kAltC = 302, kAltS = 287,
              kAltN = 305;

// The order here is the menu's order, whatever the order of the letters: "DV" still shows V before
// D. Case counts, as A, r and R are separate items.
const std::vector<Item>& items() {
  static const std::vector<Item> list = {
      {'V', "Vizualizare            Alt V", "V", "", kAltV}, {'E', "Modificare             Alt M", "E", "", kAltM},
      {'t', "Modificare TVA         Alt T", "t", "", kAltT}, {'A', "Adaugare               Alt A", "A", "", kAltA},
      {'r', "Adaugare               Alt A", "A", "r", kAltA}, {'R', "Adaugare retur         Alt R", "A", "R", kAltR},
      {'o', "Copiere                Alt C", "A", "o", kAltC}, {'D', "Stergere               Alt S", "D", "", kAltS},
      {'d', "Stergere toate              ", "d", "", 0}};
  return list;
}

const std::vector<Item>& firm_items(char letter) {
  static const std::vector<Item> view = {{'V', "Vizualizare            Alt V", "V", "F", kAltV},
                                         {'V', "Vizualizare Observatii      ", "V", "O", kAltV},
                                         {'V', "Pagina Web                  ", "V", "W", kAltV}};
  static const std::vector<Item> edit = {{'E', "Modificare             Alt M", "E", "F", kAltM},
                                         {'E', "Modificare Observatii  Alt N", "E", "O", kAltN}};
  return letter == 'V' ? view : edit;
}

Value dispatch(const Item& item) {
  // X_OPBLOCK is looked up when the action runs, not when the menu is built; if it holds no block,
  // nothing is called.
  return native([item](std::span<const Value>) {
    const Value block = xb::rt().vars.get("X_OPBLOCK");
    std::vector<Value> args{Value(item.op)};
    if (*item.sub) args.emplace_back(item.sub);
    if (block.is_block()) xb::eval(block, args);
    return Value(true);
  });
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool X_F10(std::string_view letters, const Value& extra) {
  const Value active = active_window();
  // Only an active browse can count as empty; with another window active, the requested letters
  // are all kept.
  const bool empty = is_browse(active) && browse_is_empty(active);
  const std::string alias = lower(std::string(xb::table::current_table().alias()));
  auto commands = xb::make_array();
  std::size_t widest = 0;
  const auto add = [&](const Item& item) {
    commands->items.push_back(H_NEWPCMD(Value(item.text), dispatch(item), Value(), item.key ? Value(item.key) : Value()));
    widest = std::max(widest, std::string(item.text).size());
  };
  for (const Item& item : items()) {
    if (letters.find(item.letter) == std::string_view::npos) continue;
    if (empty && item.letter != 'A' && item.letter != 'r' && item.letter != 'R') continue;
    if (alias == "firm" && (item.letter == 'V' || item.letter == 'E')) {
      for (const Item& f : firm_items(item.letter)) add(f);
    } else {
      add(item);
    }
  }
  for (std::size_t i = 1; extra.is_array() && i <= length(extra); ++i) {
    commands->items.push_back(element(extra, i));
    widest = std::max(widest, PCmd(element(extra, i)).text().size());
  }
  if (commands->items.empty()) {
    H_BEEPKEY(false);
    return false;
  }
  const int area = xb::table::current_table().number();
  const std::string title = "Operatii/" + lower(services::slot_user_name(services::slot_of_area(area)));
  // With a widest text of 28 characters and a shorter title, the width is 32 and the left column
  // 41, so the menu covers columns 41 to 72.
  const int width = static_cast<int>(std::max(widest, title.size())) + 4;
  const Value state(xb::make_array({Value(1)}));
  const Value menu = H_NEWPULLDOWN("", Value(4), Value(std::max(0, 72 - width + 1)), Value(), Value(), Value(title),
                                   Value("*"), Value(commands), state);
  // Enter only ends the pop-up with true. The option number comes back through state, and the
  // action runs below, when the pop-up no longer covers the browse.
  H_SETEXITKEY(menu, H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie", returning(Value(true))));
  const Value chosen = H_POPUPWINDOW(menu);
  if (!chosen.is_logical() || !chosen.logical()) return false;
  const int option = static_cast<int>(state.arr().at1(1).num_or(0));
  if (option < 1 || option > static_cast<int>(commands->items.size())) return false;
  xb::eval(PCmd(commands->items[static_cast<std::size_t>(option - 1)]).action(), {});
  // The operation may have changed the active window or the table's record, so both are read
  // afresh.
  const Value now = active_window();
  if (is_browse(now)) HF_REFRPOS(now, xb::table::current_table().recno());
  return true;
}

}  // namespace ui::browse
