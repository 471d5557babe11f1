/*
 * Lets the user pick a definition of one kind from "tfl" and, in mark mode, sets its mark in the
 * form field being typed. HLP_TFL describes the browse in a PickList, runs it and then reads the
 * number from the row on which the catalog stands. The cursor position in the field and the
 * definition number are the same thing here: the position chooses the starting row, and the chosen
 * number decides where mark_at puts the "X".
 */
#include "engine/tfl_pick.h"

#include <string>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_window.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/form/state.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"

namespace engine {
namespace {

using xb::Value;

// Evaluating the text of a code block gives the block itself, which the browse can run later for
// each row.
Value tfl_pick_block(const std::string& text) { return xb::eval_text(text); }

// The preset is what restricts the list, here to one file and one kind. The value text is placed
// inside a block's source, so it must be a valid expression such as a field name.
Value tfl_pick_hidden(const char* heading, const char* value, const std::string& preset) {
  using ui::browse::H_NEWFCOLUMN;
  return H_NEWFCOLUMN(Value(heading), tfl_pick_block(std::string("{|| ") + value + "}"), Value(""), Value("N"),
                      tfl_pick_block("{|v, t| H_FDOT(v, t)}"), Value(preset), Value(), Value());
}

// The mark put at position n of the field being typed (when blank there),
// the cursor on it.
void mark_at(xb::Get& get, int n) {
  std::string b = get.buffer();
  // Only the upper bound is tested here; the caller has already refused numbers below 1.
  if (n > static_cast<int>(b.size())) return;
  // A position that already holds a character keeps it, and only the cursor moves.
  if (b[static_cast<std::size_t>(n - 1)] == ' ') {
    b[static_cast<std::size_t>(n - 1)] = 'X';
    // The new text is assigned through the field's own block and the buffer is then reloaded from
    // it, so the variable and the text on screen agree.
    xb::eval(get.block, {Value(b)});
    get.update_buffer();
  }
  get.set_pos(n);
  get.display();
}

}  // namespace

bool HLP_TFL(const Value& top, const Value& left, const Value& bottom, const Value& mark_mode, const Value& kind_in) {
  if (!xb::table::work_areas().find(kTflAlias)) return false;
  // Only the first character counts, and browse windows are assumed when no kind is given.
  const std::string kind = kind_in.str_or("2").substr(0, 1);
  const bool marking = mark_mode.logical_or(false);
  // Taken before the list opens, so the mark goes to the field that was active when help was asked
  // for.
  xb::Get* field = ui::form::active_get();
  ui::browse::PickList p;
  p.alias = std::string(kTflAlias);
  p.title = std::string("Tipuri de ") + (kind == "2" ? "ferestre fisier" : kind == "3" ? "ferestre articol" : "liste");
  p.columns = {tfl_pick_hidden("Fisier", "FIS", current_code()), tfl_pick_hidden("Tip", "ORD", kind),
               ui::browse::H_NEWFCOLUMN(Value("Nr"), tfl_pick_block("{|| NR}"), Value(""), Value(""),
                                        tfl_pick_block("{|v, t| H_FDOT(v, t)}"), Value(""), Value(1), Value()),
               ui::browse::H_NEWFCOLUMN(Value(xb::widened("Denumire", 30)), tfl_pick_block("{|| DENUM}"), Value(""),
                                        Value(""), tfl_pick_block("{|v, t| H_FNAME(UPPER(v), t)}"), Value(""), Value(),
                                        Value())};
  p.code = tfl_pick_block("{|| NR}");
  // Alt V views the definition, F10 offers the operations in view mode.
  p.entry = "OP_TFL";
  p.keys = [](const Value& w) {
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::f_key(10)), "F10        - Meniu de operatii",
                                     ui::native([](std::span<const Value>) {
                                       ui::browse::X_F10("V");
                                       return Value();
                                     })));
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::alt('v')), "Alt V      - Vizualizare definitie",
                                     ui::native([](std::span<const Value>) {
                                       OP_TFL(Value("V"));
                                       return Value();
                                     })));
  };
  // In mark mode the list must not type the number into the field, because the mark is set below
  // instead.
  p.types = !marking;
  const std::string code = current_code();
  const int start = field != nullptr ? field->pos() : 1;
  // The list starts on the definition numbered as the cursor's position,
  // else on the kind's first.
  const auto stand = [code, kind, start] {
    xb::table::WorkArea& a = xb::table::aliased_table(kTflAlias);
    a.set_order(1);
    char nr[4];
    // With the cursor on position 7 the number sought is "07"; the remainder keeps it to two
    // digits, which the key and the small buffer both need.
    std::snprintf(nr, sizeof nr, "%02d", start % 100);
    // When no definition has that number, the shorter key of file and kind finds the first one of
    // the kind.
    if (!a.seek(Value(code + kind + nr), true)) a.seek(Value(code + kind), true);
  };
  p.position = [stand](const std::string&) { stand(); };
  stand();
  const bool chosen = ui::browse::run_pick_list(p, top, left, bottom, Value(false));
  // Outside mark mode there is nothing left to do with the field.
  if (!chosen || !marking) return chosen;
  xb::table::WorkArea& a = xb::table::aliased_table(kTflAlias);
  const int n = std::atoi(xb::trim(std::string(a.raw(a.field_index("NR")))).c_str());
  const int widest = kind == std::string(1, kTflList) ? 15 : 20;
  // A list numbered 16 has no position in a 15-character string, so the key beeps, the field stays
  // as it was and the answer is false as for no choice.
  if (n < 1 || n > widest || field == nullptr) return ui::H_BEEPKEY(), false;
  mark_at(*field, n);
  return true;
}

}  // namespace engine
