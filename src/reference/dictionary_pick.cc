/*
 * Shows the dictionary in two pop-up lists and types the user's choice for the field that asked.
 * One is a browse over the terms of a single rubric, whose operation keys and F10 reach a
 * dispatcher that refuses to change reserved records and hands the rest to OP_DICT. The other is a
 * list window over a snapshot of the distinct rubrics, from which the first can be opened to view
 * a rubric's terms. Both work on the area "dict", and the caller's selected area is put back.
 */
#include "reference/dictionary_pick.h"

#include <algorithm>
#include <memory>

#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/list_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_lookup.h"
#include "reference/dictionary_screen.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace reference {
namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr int kDictCtrlY = 537;
constexpr int kDictF10 = -9;
constexpr int kDictAltA = 286, kDictAltS = 287, kDictAltC = 302, kDictAltV = 303, kDictAltM = 306;

// The term list's current record is a term of `rubric` (the list shows a
// line).
bool lists_a_term(const std::string& rubric) {
  WorkArea* d = xb::table::work_areas().find("dict");
  if (d == nullptr || d->eof() || d->lastrec() == 0) return false;
  // With SET DELETED on, a deleted record can still be the current one, but it does not count as a
  // term shown.
  if (xb::rt().settings.deleted && d->deleted()) return false;
  // The stored RUB is compared at its full width, so the rubric passed in must already be padded
  // to 12 characters.
  return d->raw(d->field_index("RUB")) == rubric;
}

// An operation of the term list through its dispatcher, then the list on
// the table's record.
Value term_operation(const std::string& rubric, const char* op, const char* sub) {
  // The rubric is copied into the block, but op and sub are kept as bare pointers; callers must
  // pass string literals or other text that outlives the window.
  return ui::native([rubric, op, sub](std::span<const Value>) {
    const bool adding = std::string_view(op) == "A";
    if (!lists_a_term(rubric)) {
      // Add and copy need a term to take the rubric from; the others one
      // to work on.
      if (adding) ui::H_BEEPKEY();
      return Value();
    }
    // The dispatcher is read from X_OPBLOCK when the key is pressed, not when it is bound. Without
    // a block there the operation is skipped, but the list is still repositioned.
    const Value block = xb::rt().vars.get("X_OPBLOCK");
    if (block.is_block()) xb::eval(block, {Value(op), sub ? Value(sub) : Value()});
    const Value w = ui::active_window();
    if (ui::browse::is_browse(w)) ui::browse::HF_REFRPOS(w, xb::table::aliased_table("dict").recno());
    return Value();
  });
}

// The operation keys of the term list.
void term_keys(const Value& w, const std::string& rubric) {
  using ui::H_NEWKEY;
  using ui::H_SETFUNCKEY;
  H_SETFUNCKEY(w, H_NEWKEY(Value(kDictAltV), "Alt V      - Vizualizare termen", term_operation(rubric, "V", nullptr)));
  H_SETFUNCKEY(w, H_NEWKEY(Value(kDictAltM), "Alt M      - Modificare  termen", term_operation(rubric, "E", nullptr)));
  H_SETFUNCKEY(w, H_NEWKEY(Value(kDictAltA), "Alt A      - Adaugare termen", term_operation(rubric, "A", "r")));
  H_SETFUNCKEY(w, H_NEWKEY(Value(kDictAltC), "Alt C      - Copiere termen", term_operation(rubric, "A", "o")));
  H_SETFUNCKEY(w, H_NEWKEY(Value(kDictAltS), "Alt S      - Stergere    termen", term_operation(rubric, "D", nullptr)));
  H_SETFUNCKEY(w, H_NEWKEY(Value(kDictF10), "F10        - Meniu de operatii", ui::native([](std::span<const Value>) {
                             ui::browse::X_F10("VEroD");
                             return Value();
                           })));
}

Value dictionary_block(const std::string& text) { return xb::eval_text(text); }

// The trimmed text centred in `width`; a longer text stays whole.
std::string centred_heading(std::string_view text, std::size_t width) {
  const std::string t = xb::trim(text);
  // The larger of the two widths keeps the heading whole: a rubric of 10 characters over a width
  // of 4 is padded to 10, not cut to 4.
  return ui::H_PADC(Value(t), static_cast<long long>(std::max(width, t.size())));
}

bool run_terms_list(WorkArea& dict, const Value& args) {
  const auto arg = [&](std::size_t i) { return args.is_array() ? args.arr().at1(i) : Value(); };
  const std::string rubric = xb::padded(arg(5).str_or(), kRubricWidth);
  const Value result = arg(4);
  const bool clear = arg(7).is_logical() && arg(7).logical();
  const std::string term = arg(6).str_or();

  const std::uint32_t noted = dict.recno();
  {
    // Soft seek lets an unknown term settle on a later record; the test of RUB below decides
    // whether that record still belongs to the rubric. The guard ends with the braces, so the list
    // runs under the caller's setting.
    xb::SettingGuard<bool> soft(xb::rt().settings.softseek, true);
    VF_DICT(rubric + term);
  }
  if (dict.eof() || dict.raw(dict.field_index("RUB")) != rubric) {
    dict.go_to(noted);
    return false;
  }
  const int lung = dict_term_width(dict);
  const int den_width = std::min(dict.fields()[static_cast<std::size_t>(dict.field_index("DEN"))].length, 60);
  const std::size_t term_width = std::max<std::size_t>(static_cast<std::size_t>(lung), xb::trim(rubric).size());
  std::size_t name_width = static_cast<std::size_t>(den_width);
  const std::size_t total = term_width + 1 + name_width + 1 + 3 + 1 + 1;
  const std::size_t screen = static_cast<std::size_t>(xb::screen().cols());
  // The visible widths and their separators must fit the screen less 1. On 80 columns with LUNG 30
  // and a name of 60 the total is 97, so the name loses 97 - 79 + 2 = 20 and becomes 40; the
  // window is then 30 + 40 + 7 = 77 wide and starts at column 1. The name keeps at least one
  // column.
  if (total > screen - 1) name_width -= std::min(name_width - 1, total - (screen - 1) + 2);

  using ui::browse::H_NEWFCOLUMN;
  ui::browse::PickList p;
  p.alias = "dict";
  p.user_name = "Dictionar";
  // The blocks are compiled from text and cannot see the local variables, so the widths are
  // written in as digits, for example LEFT(TERM, 8); both must be final by now.
  p.columns = {
      H_NEWFCOLUMN(Value("RUB"), dictionary_block("{|| RUB}"), Value(""), Value("N"),
                   dictionary_block("{|v, t| TRIM(v) == TRIM(t)}"), Value(rubric), Value(1), Value()),
      H_NEWFCOLUMN(Value(centred_heading(rubric, term_width)),
                   dictionary_block("{|| LEFT(TERM, " + std::to_string(term_width) + ")}"), Value(""), Value(""),
                   dictionary_block("{|v, t| H_FDOT(UPPER(v), t)}"), Value(""), Value(), Value()),
      H_NEWFCOLUMN(Value(centred_heading("Denumire", name_width)),
                   dictionary_block("{|| LEFT(DEN, " + std::to_string(name_width) + ")}"), Value(""), Value(""),
                   dictionary_block("{|v, t| H_FNAME(UPPER(v), t)}"), Value(""), Value(), Value()),
      H_NEWFCOLUMN(Value("Ord"), dictionary_block("{|| ORD}"), Value(""), Value("L"), Value(), Value(""), Value(),
                   Value())};
  p.position = [rubric](const std::string& v) { VF_DICT(rubric + v); };
  p.entry = "OP_DICT";
  p.dispatcher = Value(ui::native([](std::span<const Value> a) {
    return Value(X_F10OP(a.empty() ? Value() : a[0], a.size() > 1 ? a[1] : Value()));
  }));
  p.keys = [rubric](const Value& w) { term_keys(w, rubric); };
  p.types = result.is_block();
  p.clears = clear;
  if (p.types) {
    p.code = Value(ui::native([result, lung](std::span<const Value>) {
      xb::table::WorkArea& d = xb::table::aliased_table("dict");
      const std::string_view t = d.raw(d.field_index("TERM"));
      return xb::eval(result, {Value(std::string(t.substr(0, static_cast<std::size_t>(lung))))});
    }));
  }
  const int width = static_cast<int>(term_width + name_width + 3 + 3 + 1);
  const int left = std::max(0, (static_cast<int>(screen) - width) / 2);
  const Value top = arg(1).is_number() ? arg(1) : Value(5);
  const Value bottom = arg(3).is_number() ? arg(3) : Value(19);
  return ui::browse::run_pick_list(p, top, Value(left), bottom, Value(false));
}

}  // namespace

bool X_F10OP(const Value& operation, const Value& sub_operation) {
  const std::string op = operation.str_or();
  if (op == "E" || op == "D") {
    WorkArea* d = xb::table::work_areas().find("dict");
    // An empty REZ counts as not reserved. With "dict" closed or at end of file the test is passed
    // over and the operation goes on to OP_DICT.
    if (d != nullptr && !d->eof() && d->get(d->field_index("REZ")).logical_or(false)) {
      std::string text = xb::trim(d->raw(d->field_index("RUB")));
      text += " rezervat. ";
      text += op == "E" ? "Modificare interzisa !" : "Stergere interzisa !";
      ui::H_MESERR(text, 0.0);
      return true;
    }
  }
  OP_DICT(operation, Value(), sub_operation);
  return true;
}

bool HELP_DICT(const Value& arguments) {
  const int area = xb::table::work_areas().current_number();
  bool chosen = false;
  // A "dict" that is already open is used in place, so the chosen term stays current for the
  // caller.
  if (WorkArea* open = xb::table::work_areas().find("dict")) {
    chosen = run_terms_list(*open, arguments);
  } else if (services::slot_of("dict")) {
    services::TableUse use;
    if (use.open(Value("dict"))) chosen = run_terms_list(*xb::table::work_areas().find("dict"), arguments);
    use.close();
  }
  xb::table::work_areas().select(area);
  return chosen;
}

std::vector<RubricEntry> dictionary_rubrics(const Value& filter) {
  std::vector<RubricEntry> out;
  WorkArea* found = xb::table::work_areas().find("dict");
  if (!found) return out;
  WorkArea& dict = *found;
  const int area = xb::table::work_areas().current_number();
  // The filter block may name columns such as TIP without an alias, so "dict" must be the selected
  // area while it runs.
  xb::table::work_areas().select(dict.number());
  const std::uint32_t noted = dict.recno();
  const int order = dict.order();
  if (dict.order_count() > 0) dict.set_order(1);
  const int rub = dict.field_index("RUB");
  const int upper = dict.field_index("UPPER");
  for (dict.go_top(); !dict.eof(); dict.skip(1)) {
    // The filter comes before the duplicate test: a rubric is listed when at least one of its
    // records passes, and its width and kind come from the first that does.
    if (filter.is_block() && !xb::eval(filter, {}).logical_or(false)) continue;
    const std::string r(dict.raw(rub));
    // Comparing with the last entry alone is enough because order 1 keeps the records of a rubric
    // together.
    if (!out.empty() && out.back().rubric == r) continue;
    out.push_back({r, dict_term_width(dict), upper >= 0 && dict.get(upper).logical_or(false)});
  }
  dict.set_order(order);
  dict.go_to(noted);
  xb::table::work_areas().select(area);
  return out;
}

bool HLP_DICTR(const Value& top, const Value& left, const Value& bottom, const Value& enter, const Value& filter) {
  if (!xb::table::work_areas().find("dict")) return false;
  auto entries = std::make_shared<std::vector<RubricEntry>>(dictionary_rubrics(filter));
  auto cell = [entries](auto text) {
    return ui::native([entries, text](std::span<const Value> a) {
      const std::size_t i = a.empty() ? 0 : static_cast<std::size_t>(a[0].num_or(0));
      return Value(i >= 1 && i <= entries->size() ? text((*entries)[i - 1]) : std::string());
    });
  };
  const Value columns(xb::make_array(
      {ui::H_NEWLCOLUMN(Value("   Rubrica  "), cell([](const RubricEntry& e) { return e.rubric; })),
       ui::H_NEWLCOLUMN(Value("Latime"), cell([](const RubricEntry& e) {
                          std::string w = std::to_string(e.width);
                          // Right-aligned under the 6-character heading: 30 becomes four blanks
                          // and "30". The min keeps the unsigned subtraction from wrapping.
                          return std::string(6 - std::min<std::size_t>(6, w.size()), ' ') + w;
                        })),
       ui::H_NEWLCOLUMN(Value("Cod/Text"), cell([](const RubricEntry& e) {
                          return std::string(e.code ? "Cod" : "Text");
                        }))}));
  // The window and the blocks share this array; element 1 is the highlighted entry, counted from
  // 1, and is read by Alt V and again after the window closes.
  const Value state(xb::make_array({Value(1), Value(1), Value(static_cast<int>(entries->size()))}));
  const Value w = ui::H_NEWLISTWINDOW("", top, left, bottom, Value("Rubrici"), Value("HELP"), columns, state);
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                   ui::native([](std::span<const Value>) { return Value(true); })));
  // Alt V (and F10's one item): the terms of the highlighted rubric, to
  // view, a little lower and to the right.
  const Value view_terms(ui::native([entries, state, top, left](std::span<const Value>) {
    const std::size_t i = static_cast<std::size_t>(state.arr().at1(1).num_or(0));
    if (i < 1 || i > entries->size()) {
      ui::H_BEEPKEY();
      return Value();
    }
    const Value at_top(top.num_or(5) + 3);
    const Value at_left(left.num_or(0) + 14);
    // The fourth element, the result block, is nil, so the nested list only shows terms and types
    // nothing.
    HELP_DICT(Value(xb::make_array({at_top, at_left, Value(), Value(), Value((*entries)[i - 1].rubric)})));
    return Value();
  }));
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(kDictAltV), "Alt V      - Vizualizare termeni", view_terms));
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(kDictF10), "F10        - Meniu de operatii",
                                   ui::native([](std::span<const Value>) {
                                     ui::browse::X_F10("V");
                                     return Value();
                                   })));
  xb::PrivateFrame frame;
  // X_OPBLOCK is private to this call, so F10 here runs the view, and a calling list finds its own
  // dispatcher again afterwards.
  frame.declare("X_OPBLOCK", view_terms);
  if (!ui::H_POPUPWINDOW(w).logical_or(false) || entries->empty()) return false;
  const std::size_t chosen = static_cast<std::size_t>(state.arr().at1(1).num_or(0));
  if (chosen < 1 || chosen > entries->size()) return false;
  xb::Keyboard& k = xb::keyboard();
  k.put(kDictCtrlY);
  k.put_text((*entries)[chosen - 1].rubric);
  // With SET CONFIRM off the twelfth character already leaves a 12-wide field, and a further Enter
  // would act on the next one. Any value of enter but a logical false counts as yes.
  if (!(enter.is_logical() && !enter.logical()) && xb::rt().settings.confirm) k.put(xb::key::kEnter);
  return true;
}

}  // namespace reference
