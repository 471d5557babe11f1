/*
 * Builds the windows over the exchange-rate table: the full browse with its menu bar, the pick
 * list, and the pull-down of bank pages. OP_CSCH is the entry point; it gives run_entry one
 * callback per action and one that opens the list or the browse according to the mode. The
 * builders at the top turn block text and lambdas into the columns, keys and commands those
 * windows use. Browse, list and actions share the current record of the table under kRatesAlias,
 * which must be open before any rate column is built. register_rate_screens makes the functions
 * callable by name.
 */
#include "reference/rates/rates_catalog.h"

#include <algorithm>
#include <cstdint>

#include "framework/services/external_commands.h"
#include "framework/services/params.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_lookup.h"
#include "reference/rates/bnr_frames.h"
#include "reference/rates/rates_forms.h"
#include "reference/rates/rates_lists.h"
#include "reference/rates/rates_table.h"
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

constexpr const char* kNoPages = "Nu exista pagini definite in parametrii pentru cursuri de schimb !";
constexpr const char* kPagesTitle = "Vizualizare cursuri de schimb";

// Evaluating the text "{|| MONEDA}" yields the block itself, not the field's value; the block
// reads the field later, on whichever row is current.
Value rates_block(const std::string& text) { return xb::eval_text(text); }

// Adapts a plain function to a menu command: the arguments of the call are ignored and the bool
// becomes the command's result.
Value rates_action(std::function<bool()> fn) {
  return ui::native([fn = std::move(fn)](std::span<const Value>) { return Value(fn()); });
}

// An action on the browse's current row; nothing on an empty browse.
Value on_browsed_rate(std::function<bool()> fn) {
  return ui::native([fn = std::move(fn)](std::span<const Value>) {
    // X_WFILE is the private variable CSCH_ALL declares for its browse. It may not exist when the
    // action is started from elsewhere, so it is tested before it is read.
    const Value browse = xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value();
    if (ui::browse::is_browse(browse) && ui::browse::browse_is_empty(browse)) return Value(true);
    WorkArea& a = xb::table::aliased_table(kRatesAlias);
    // The table is tested too, because without a browse this is the only check that there is a row
    // to act on.
    if (a.eof() || a.lastrec() == 0) return Value(true);
    return Value(fn());
  });
}

// Typed "aaaa.ll.zz" and sought in order 2 as DTOS holds it: the dots
// dropped ("2024.01" seeks "202401").
Value date_column() {
  const Value column =
      ui::browse::H_NEWFCOLUMN(Value("   Data   "), rates_block("{|| H_DTOC(DATAC, 'aaaa.ll.zz')}"), Value(""),
                               Value(""), rates_block("{|v, t| H_FDOT(v, t)}"), Value(""), Value(2),
                               rates_block("{|c| H_HCALENDAR(, , c[6], 'aaaa.ll.zz')}"));
  // The heading's blanks make it ten characters, the width of "aaaa.ll.zz". Without this block the
  // typed dots would go into the key, which has none.
  ui::browse::FColumn(column).set_seek(rates_block("{|t| STRTRAN(t, '.', '')}"));
  return column;
}

// The terms of "Moneda" typed trimmed into the filter.
Value currency_column(const std::string& heading, const std::string& text) {
  // `text` is the filter the column starts with: empty in the full browse, the caller's currency
  // code in the pick list.
  return ui::browse::H_NEWFCOLUMN(
      Value(heading), rates_block("{|| MONEDA}"), Value(""), Value(""), rates_block("{|v, t| H_FDOT(v, t)}"),
      Value(text), Value(1),
      Value(xb::make_block([](std::span<const Value>) {
        // The dictionary is opened by operation name, limited to the "Moneda" terms.
        return ui::run_operation("OP_DICT", {Value("H"), Value("Moneda"), Value(false)});
      })));
}

Value rate_column(const std::string& heading, const char* field, bool blank_zero) {
  WorkArea& a = xb::table::aliased_table(kRatesAlias);
  // The field name is spliced into the block text, "{|| CURS}" for "CURS", so it must be a field
  // of the table. The picture is worked out from the open table. Unlike the date and currency
  // columns, this one is given no order to seek in.
  return ui::browse::H_NEWFCOLUMN(Value(heading), rates_block(std::string("{|| ") + field + "}"),
                                  Value(rate_picture(a, field, blank_zero)), Value(""),
                                  rates_block("{|v, t| H_FNUM(v, t)}"), Value(""), Value(), Value());
}

Value rates_pull(std::initializer_list<Value> commands) { return Value(xb::make_array(commands)); }

Value bar_commands(bool pages) {
  // Without the "Vizualizare " command every caption gets a leading blank, so "Modificare "
  // becomes " Modificare ".
  const std::string lead = pages ? "" : " ";
  auto caption = [&lead](const char* text) { return Value(lead + text); };
  xb::ArrayPtr bar = xb::make_array();
  if (pages) {
    int width = 0;
    // CSCH_GETBANCI must have somewhere to put the width, but the bar makes no use of it.
    bar->items.push_back(ui::H_NEWBCMD(Value("Vizualizare "), CSCH_GETBANCI(width)));
  }
  // Modifying and deleting go through on_browsed_rate because they need a current row. Adding, the
  // bank runs and printing use rates_action, so they also work on an empty table.
  bar->items.push_back(ui::H_NEWBCMD(
      caption("Modificare "),
      rates_pull({ui::H_NEWPCMD(Value("Modificare curs operatie"), on_browsed_rate([] { return CSCH_EDIT(RateKind::Operations); })),
            ui::H_NEWPCMD(Value("Modificare curs reevaluare"),
                          on_browsed_rate([] { return CSCH_EDIT(RateKind::Revaluation); }))})));
  bar->items.push_back(ui::H_NEWBCMD(
      caption("Adaugare "),
      rates_pull({ui::H_NEWPCMD(Value("Adaugare curs operatie"), rates_action([] { return CSCH_ADD(RateKind::Operations); })),
            ui::H_NEWPCMD(Value("Preluare curs operatie de la BNR"),
                          rates_action([] { return CSCH_BNROPE(); })),
            ui::H_NEWPCMD(Value("Preluare curs reevaluare de la BNR"),
                          rates_action([] { return CSCH_BNRREV(); }))})));
  bar->items.push_back(ui::H_NEWBCMD(
      caption("Stergere "), rates_pull({ui::H_NEWPCMD(Value("individuala"), on_browsed_rate([] { return CSCH_DELETE(); })),
                                  ui::H_NEWPCMD(Value("selectiva"), on_browsed_rate([] { return CSCH_DELSEL(); }))})));
  bar->items.push_back(ui::H_NEWBCMD(
      caption("Listare selectiva "),
      rates_pull({ui::H_NEWPCMD(Value("Cursuri de operatie"), rates_action([] { return CSCH_PRINT(RateKind::Operations); })),
            ui::H_NEWPCMD(Value("Cursuri de reevaluare"), rates_action([] { return CSCH_PRINT(RateKind::Revaluation); }))})));
  bar->items.push_back(ui::H_NEWBCMD(caption("ESC-revenire "), ui::returning(Value(false))));
  return Value(bar);
}

void position_help(const std::string& value) {
  // An empty value leaves the record where it is instead of seeking an empty key.
  if (!value.empty()) VF_CSCH(value);
}

// The rate pick list's own keys. Enter and Alt A (the typed add loop, then
// the list on the row added) only when a result is asked; F10 views, and
// adds when a result is asked; Alt V the bank pages.
void rates_pick_keys(const Value& w, bool with_result) {
  // In a list opened only for viewing, Enter is registered with neither a caption nor a value to
  // return.
  if (!with_result) ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "", Value()));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire fara selectie",
                                   ui::returning(Value(false))));
  // The letters choose what the F10 menu offers, so "A" appears only together with the Alt A key
  // below.
  const std::string letters = with_result ? "VA" : "V";
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::f_key(10)), "F10        - Meniu de operatii",
                                   ui::native([letters](std::span<const Value>) {
                                     ui::browse::X_F10(letters);
                                     return Value();
                                   })));
  if (with_result) {
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::alt('a')), "Alt A      - Adaugare curs de schimb",
                                     ui::native([](std::span<const Value>) {
                                       CSCH_ADD(RateKind::Operations);
                                       const Value list = ui::active_window();
                                       // The active window is asked for after the add has
                                       // finished, and refreshed only if it is a browse. The
                                       // refresh goes to the record CSCH_ADD left current.
                                       if (ui::browse::is_browse(list)) {
                                         ui::browse::HF_REFRPOS(list, xb::table::aliased_table(kRatesAlias).recno(), true);
                                       }
                                       return Value();
                                     })));
  }
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::alt('v')), "Alt V      - Vizualizare cursuri de schimb",
                                   ui::native([](std::span<const Value>) { return Value(CSCH_BANCI()); })));
}

// Opened with F5 from a window over "inc" whose MONEDA is filled: the
// list of that currency, on its row in force at the DATA of "inc".
struct IncomingRate {
  // The trimmed code, used as the list's filter; nil when the caller is not such a window.
  Value currency;
  // The text to seek: currency and day together, or the padded currency alone when DATA is empty.
  // Nil along with `currency`.
  Value key;
};
IncomingRate rates_from_incoming() {
  const ui::Window caller(ui::active_window());
  // Another key, or no window at all, gives an empty result, and the list then opens without a
  // filter.
  if (!caller.valid() || caller.last_key() != xb::key::f_key(5)) return {};
  xb::table::WorkAreas& areas = xb::table::work_areas();
  WorkArea* inc = areas.current();
  // The current area itself must be the one known as "inc"; that "inc" is open somewhere is not
  // enough.
  if (inc == nullptr || areas.number_of("inc") != inc->number()) return {};
  const int currency = inc->field_index("MONEDA");
  const int day = inc->field_index("DATA");
  // A negative index means the field is missing, so a table of another structure is turned away
  // before anything is read.
  if (currency < 0 || day < 0) return {};
  const std::string code = xb::trim(inc->raw(currency));
  if (code.empty()) return {};
  const Value date = inc->get(day);
  // Without a day there is no rate in force to find, so the key stops at the currency and the list
  // starts at that currency's rows.
  if (!date.is_date() || date.date().empty()) return {Value(code), Value(xb::padded(code, kCurrencyWidth))};
  return {Value(code), Value(currency_date_key(code, date.date()))};
}

}  // namespace

std::vector<BankPage> bank_pages() {
  std::vector<BankPage> pages;
  // Each entry is expected as a pair whose second element is an array of name and address. Entries
  // of another shape are skipped one by one, so a bad parameter does not hide the good ones. No
  // list at all gives an empty result, which CSCH_ALL and CSCH_BANCI both test for.
  const xb::ArrayPtr pairs = services::XPARAM_LIST("CURS_SCHIMB", "BANCA");
  if (!pairs) return pages;
  for (const Value& pair : pairs->items) {
    const Value& p = pair.deref();
    if (!p.is_array() || p.arr().size() < 2) continue;
    const Value& value = p.arr().at1(2).deref();
    if (!value.is_array() || value.arr().size() < 2) continue;
    const Value& name = value.arr().at1(1).deref();
    const Value& address = value.arr().at1(2).deref();
    if (!name.is_string() || !address.is_string()) continue;
    pages.push_back({xb::trim(name.str()), xb::trim(address.str())});
  }
  return pages;
}

// Returns one pull-down command per bank page and sets `width` to the longest name, or 0 when
// there are no pages. Whatever `width` held before is overwritten.
Value CSCH_GETBANCI(int& width) {
  xb::ArrayPtr items = xb::make_array();
  width = 0;
  for (const BankPage& page : bank_pages()) {
    width = std::max(width, static_cast<int>(page.name.size()));
    // The command runs long after this loop, when the page list is gone, so the lambda keeps its
    // own copy of the address.
    const std::string address = page.address;
    items->items.push_back(ui::H_NEWPCMD(Value(page.name), rates_action([address] { return services::X_WWWRUND(address); })));
  }
  return Value(items);
}

bool CSCH_BANCI() {
  int width = 0;
  const Value items = CSCH_GETBANCI(width);
  // An empty pull-down would have nothing to choose, so a message takes its place. The result is
  // true on every way out and does not tell whether a page was opened.
  if (items.arr().size() == 0) {
    ui::H_MESERR(kNoPages, 0.0);
    return true;
  }
  const int right = 72;
  // The right edge is fixed and the left one follows the longest text. The title has 29
  // characters, so with shorter names the box starts at 72 - (29 + 3) = 40; a 45-character name
  // moves it to 24. Very long names stop at column 0.
  const int left = std::max(0, right - (std::max(width, static_cast<int>(std::string(kPagesTitle).size())) + 3));
  const Value menu = ui::H_NEWPULLDOWN("", Value(4), Value(left), Value(), Value(right), Value(kPagesTitle), Value(),
                                       items, Value(xb::make_array({Value(1)})));
  ui::H_SETEXITKEY(menu, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                      ui::returning(Value(true))));
  ui::H_SETEXITKEY(menu, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  // Esc returns false and a window without a result counts as false, so neither opens a page.
  if (ui::H_POPUPWINDOW(menu).logical_or(false)) {
    // The window's state holds the chosen position counted from 1, matching the order in which
    // CSCH_GETBANCI built the items.
    const std::size_t chosen = static_cast<std::size_t>(ui::Window(menu).state_at(1).num_or(1));
    const Value cmd = ui::element(items, chosen);
    // The second element of a command is its action. It is evaluated here, after the pull-down has
    // returned, and only if it really is a block.
    if (cmd.is_array() && cmd.arr().size() >= 2 && cmd.arr().at1(2).is_block()) xb::eval(cmd.arr().at1(2), {});
  }
  return true;
}

std::vector<std::string> CSCH_LISTMONEDE() {
  std::vector<std::string> codes;
  WorkArea* dict = xb::table::work_areas().find("dict");
  // The dictionary must already be open; otherwise the list is empty and no error is raised.
  if (dict == nullptr) return codes;
  const std::uint32_t was = dict->recno();
  const int order = dict->order();
  dict->set_order(1);
  const std::string rubric = currency_rubric();
  const int rub = dict->field_index("RUB");
  const int term = dict->field_index("TERM");
  const int lung = dict->field_index("LUNG");
  // Order 1 keeps the terms of a rubric together, so the walk stops at the first row of another
  // one. If the rubric has no terms, the soft seek lands on a different rubric or at the end and
  // the loop never starts.
  for (dict->seek(Value(rubric), true); !dict->eof() && dict->raw(rub) == rubric; dict->skip(1)) {
    // Deleted terms are left out only while the DELETED setting is on, as elsewhere in xBase.
    if (xb::rt().settings.deleted && dict->deleted()) continue;
    int width = static_cast<int>(dict->get(lung).num_or(0));
    // LUNG is the term's useful length. A LUNG of 3 cuts the field to its first three characters;
    // 0, a negative value or anything above 30 falls back to 30.
    if (width < 1 || width > 30) width = 30;
    codes.push_back(std::string(dict->raw(term)).substr(0, static_cast<std::size_t>(width)));
  }
  // The caller's order and record in the dictionary are put back, so listing the codes does not
  // move a dictionary window.
  dict->set_order(order);
  dict->go_to(was);
  return codes;
}

bool CSCH_ALL() {
  xb::Screen& s = xb::screen();
  // Read once here because the presence of pages changes the shape of the bar.
  const bool pages = !bank_pages().empty();
  const Value columns = Value(xb::make_array({date_column(), currency_column("Moneda", ""),
                                              rate_column("Curs operatie", "CURS", false),
                                              rate_column("Curs reevaluare", "CURSREV", true)}));
  const Value browse = ui::browse::H_NEWFILEWINDOW(
      "", Value(6), Value(0), Value(s.max_row() - 1), Value(s.max_col()), Value(""), Value(), columns,
      ui::make_record({Value(std::string(kRatesAlias)), Value(1), Value(1), Value(2)}));
  const Value bar = ui::H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(std::string(kRatesUserName)), Value(),
                                     bar_commands(pages), Value(xb::make_array({Value(2), Value(1)})));
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(browse, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  // X_WFILE lasts as long as this frame, so it must stay in scope while H_FILEMENU runs: the
  // commands on the bar find the browse through it.
  xb::PrivateFrame frame;
  frame.declare("X_WFILE", browse);
  ui::browse::jump_browse(browse, 1, false);  // the newest row by date
  // Drops keys typed ahead, so they cannot trigger a command in the newly opened browse.
  xb::keyboard().clear();
  ui::browse::H_FILEMENU(browse, bar, Value());
  return true;
}

bool HLP_CSCH(const Value& top, const Value& left, const Value& bottom, const Value& result, const Value& currency,
              const Value& key, bool revaluation) {
  // Unlike the browse, the list may be asked for while the table is closed; it then reports that
  // nothing was chosen.
  if (!xb::table::work_areas().find(kRatesAlias)) return false;
  WorkArea& a = xb::table::aliased_table(kRatesAlias);
  const std::string code = currency.is_string() ? xb::trim(currency.str()) : std::string();
  ui::browse::PickList p;
  p.alias = std::string(kRatesAlias);
  p.user_name = std::string(kRatesUserName);
  p.columns = {currency_column("Mon", code), date_column(), rate_column("Curs oper", "CURS", false)};
  // The pictures of the short headings: the heading is the column's width.
  if (revaluation) p.columns.push_back(rate_column("Curs reev", "CURSREV", true));
  // `result` decides what a choice yields: a block is evaluated on the chosen row, any other value
  // gives the trimmed currency code. Nil still sets this default but makes the list view-only
  // below.
  if (result.is_block()) {
    const Value block = result;
    p.code = Value(xb::make_block([block](std::span<const Value>) { return xb::eval(block, {}); }));
  } else {
    p.code = rates_block("{|| TRIM(MONEDA)}");
  }
  p.position = position_help;
  p.entry = "OP_CSCH";
  // Only a request for a result turns this on, and rates_pick_keys uses the same answer to offer
  // Enter and Alt A.
  p.types = !result.is_nil();
  p.keys = [with_result = p.types](const Value& w) { rates_pick_keys(w, with_result); };
  // Noted before the positioning below moves the record, so a cancelled list can return to it.
  const std::uint32_t noted = a.recno();
  {
    // With soft seek a missing day lands on the next key, which for a currency held newest first
    // is the latest earlier row. With rows on the 5th and the 1st, a key for the 3rd finds the
    // 1st. The guard covers only this block, so the list itself runs with the caller's setting.
    xb::SettingGuard soft(xb::rt().settings.softseek, true);
    if (key.is_string() && !key.str().empty()) {
      VF_CSCH(key.str());
    } else if (!code.empty()) {
      VF_CSCH(xb::padded(code, kCurrencyWidth));
    } else {
      a.go_top();
    }
  }
  // Only a logical true is passed on as true; a block or any other value gives false.
  const Value enter = result.is_logical() && result.logical() ? Value(true) : Value(false);
  const bool chosen = ui::browse::run_pick_list(p, top, left, bottom, enter);
  // After a choice the record stays on the chosen row, where the caller can read its fields.
  if (!chosen) a.go_to(noted);
  return chosen;
}

bool OP_CSCH(const Value& operation, const Value& sub_operation) {
  ui::form::EntryOperations ops;
  ops.view = [] { CSCH_BANCI(); };
  ops.edit = [] { CSCH_EDIT(RateKind::Operations); };
  ops.remove = [] { CSCH_DELETE(); };
  ops.add = [](const std::string&) { CSCH_ADD(RateKind::Operations); };
  // The sub-operation "r" only adds the revaluation column to the list; the edit and add callbacks
  // stay on operations rates.
  const bool revaluation = sub_operation.is_string() && sub_operation.str() == "r";
  // Read before run_entry, while the calling window and its area are still the current ones. The
  // lambda keeps a copy for when the list is opened.
  const IncomingRate incoming = rates_from_incoming();
  ops.window = [revaluation, incoming](const std::string& mode) {
    if (mode == "H") {
      // The nil result makes this a list for viewing; only callers of HLP_CSCH itself can ask for
      // a value back.
      HLP_CSCH(Value(), Value(), Value(), Value(), incoming.currency, incoming.key, revaluation);
    } else {
      CSCH_ALL();
    }
  };
  // "dict" is named beside the rates table because the currency terms are read from it.
  return ui::form::run_entry({std::string(kRatesAlias), "dict"}, operation, sub_operation, ops);
}

void register_rate_screens(xb::Registry& r) {
  using xb::Args;
  r.add("OP_CSCH", [](Args& a) { return Value(OP_CSCH(a[0], a[1])); });
  r.add("CSCH_ALL", [](Args&) { return Value(CSCH_ALL()); });
  // Callers by name pass no RateKind, so each kind has its own name: the plain one for operations,
  // the REV one for revaluation.
  r.add("CSCH_ADD", [](Args&) { return Value(CSCH_ADD(RateKind::Operations)); });
  r.add("CSCH_ADDREV", [](Args&) { return Value(CSCH_ADD(RateKind::Revaluation)); });
  r.add("CSCH_EDIT", [](Args&) { return Value(CSCH_EDIT(RateKind::Operations)); });
  r.add("CSCH_EDITREV", [](Args&) { return Value(CSCH_EDIT(RateKind::Revaluation)); });
  r.add("CSCH_DELETE", [](Args&) { return Value(CSCH_DELETE()); });
  r.add("CSCH_DELSEL", [](Args&) { return Value(CSCH_DELSEL()); });
  r.add("CSCH_BANCI", [](Args&) { return Value(CSCH_BANCI()); });
  r.add("CSCH_GETBANCI", [](Args& a) {
    int width = 0;
    const Value items = CSCH_GETBANCI(width);
    // The width goes back to the caller through its first argument, as the C++ function does
    // through its reference.
    a.set(0, Value(width));
    return items;
  });
  r.add("CSCH_LISTMONEDE", [](Args&) {
    std::vector<Value> codes;
    for (const std::string& c : CSCH_LISTMONEDE()) codes.emplace_back(c);
    return Value(xb::make_array(std::move(codes)));
  });
  r.add("HLP_CSCH", [](Args& a) { return Value(HLP_CSCH(a[0], a[1], a[2], a[3], a[4], a[5], a.logical(6))); });
  r.add("CSCH_BNROPE", [](Args&) { return Value(CSCH_BNROPE()); });
  r.add("CSCH_BNRREV", [](Args&) { return Value(CSCH_BNRREV()); });
  r.add("CSCH_PRINT", [](Args& a) {
    // Any text other than "r" prints the operations rates.
    return Value(CSCH_PRINT(a.str(0) == "r" ? RateKind::Revaluation : RateKind::Operations));
  });
}

}  // namespace reference
