/*
 * Lets the user choose a reference code and types the choice into the keyboard buffer, where the
 * field being edited picks it up. The kind decides the source: the dictionary's own pick list or a
 * list window built here from the declared aliases. The window and this code share a state array,
 * from which the chosen row is read after the window closes.
 */
#include "engine/field_reference_pick.h"

#include <memory>
#include <span>
#include <vector>

#include "engine/field_validators.h"
#include "framework/services/catalog.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/list_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "reference/dictionary_pick.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

// The alias keeps its padding because it is typed into the field as it stands; the name is only
// shown.
struct NomenclatorEntry {
  std::string alias;  // padded to 4
  std::string name;
};

// Keeps the order of nomenclator_aliases(). The variable and the catalog slot are looked up by the
// trimmed alias, since the padding is not part of their names.
std::vector<NomenclatorEntry> declared_nomenclators() {
  std::vector<NomenclatorEntry> out;
  for (const std::string& alias : nomenclator_aliases()) {
    const std::string bare = xb::trim(alias);
    if (!xb::rt().vars.exists("fil_" + bare)) continue;
    out.push_back({alias, xb::trim(services::slot_user_name(services::slot_of(bare)))});
  }
  return out;
}

bool pick_nomenclator(const Value& top, const Value& left, const Value& bottom) {
  // Shared with the column blocks, which look up their texts by row in this same list.
  auto entries = std::make_shared<const std::vector<NomenclatorEntry>>(declared_nomenclators());
  if (entries->empty()) return ui::H_BEEPKEY(), false;
  // Makes a column block out of a function on an entry. The window passes a row number counted
  // from 1; no argument or a row outside the list gives an empty text.
  auto cell = [entries](auto text) {
    return ui::native([entries, text](std::span<const Value> a) {
      const std::size_t i = a.empty() ? 0 : static_cast<std::size_t>(a[0].num_or(0));
      return Value(i >= 1 && i <= entries->size() ? text((*entries)[i - 1]) : std::string());
    });
  };
  const std::string heading = " Fisier nomenclator ";
  const Value columns(xb::make_array(
      {ui::H_NEWLCOLUMN(Value("Alias"), cell([](const NomenclatorEntry& e) { return " " + e.alias; })),
       ui::H_NEWLCOLUMN(Value(heading), cell([width = heading.size()](const NomenclatorEntry& e) {
                          return xb::padded(" " + e.name, width);
                        }))}));
  // The first element is the current row, starting at 1, and the last is the number of rows.
  const Value state(xb::make_array({Value(1), Value(1), Value(static_cast<int>(entries->size()))}));
  const Value w = ui::H_NEWLISTWINDOW("", top.is_nil() ? Value(5) : top, left, bottom, Value("Nomenclatoare"),
                                      Value("HELP"), columns, state);
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                   ui::returning(Value(true))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire fara selectie",
                                   ui::returning(Value(false))));
  // Enter closes the window with true and Esc with false, so anything but a selection ends here
  // with no key typed.
  if (!ui::H_POPUPWINDOW(w).logical_or(false)) return false;
  const std::size_t chosen = static_cast<std::size_t>(state.arr().at1(1).num_or(0));
  if (chosen < 1 || chosen > entries->size()) return false;
  xb::Keyboard& k = xb::keyboard();
  // The order matters: the old text is cleared before the code comes in. The final Enter is needed
  // under SET CONFIRM, where a filled field waits for it instead of being left by itself.
  k.put(xb::key::kCtrlY);
  k.put_text((*entries)[chosen - 1].alias);
  if (xb::rt().settings.confirm) k.put(xb::key::kEnter);
  return true;
}

}  // namespace

bool HLP_RN(const std::string& kind, const Value& top, const Value& left, const Value& bottom) {
  if (kind == "D") {
    // The filter is compiled from text and tests whether the application code occurs anywhere in
    // TIP, so a rubric valid for several applications is offered in each of them.
    return reference::HLP_DICTR(top, left, bottom, Value(true), xb::eval_text("{|| H_APPLCODE $ TIP}"));
  }
  if (kind == "N") return pick_nomenclator(top, left, bottom);
  return ui::H_BEEPKEY(), false;
}

}  // namespace engine
