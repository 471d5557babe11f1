/*
 * Shows the chart of accounts in a browse and the balance screen of one account over it. Alt V
 * leads straight to the balance screen, F10 through a small menu. The balance screen works out all
 * its lines first, then opens a window that draws them and gives back the key that closed it. When
 * started from a browse, PgDn and PgUp use that key to move on to another account and show the
 * screen again. The chart's record pointer is shared by the browse, the calculations and the
 * paging, so each step takes care where it leaves it.
 */
#include "formula/accounts/account_window.h"

#include <optional>
#include <string>

#include "formula/accounts/database.h"
#include "formula/accounts/ledger_functions.h"
#include "formula/accounts/period.h"
#include "formula/extraction/cell_picture.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/alert.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace formula::accounts {

namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr int kAltV = 303;
constexpr int kF10 = -9;
// Fifteen characters, as wide as the dashes under the two column headings, so the amounts line up
// with them.
constexpr const char* kAmount = "999999999999.99";

// The database in force takes precedence; without one, the work area with the alias "cont" serves
// as the chart.
WorkArea& chart() {
  if (OpenDatabase* db = current_database()) return db->cont();
  return xb::table::aliased_table("cont");
}

// A field the table does not have reads as empty text, so callers need not test for it.
std::string field_text(WorkArea& area, const char* name) {
  const int i = area.field_index(name);
  return i >= 0 ? area.get(i).str_or() : std::string();
}

// Open, with function A, P or B.
bool qualifies(WorkArea& cont) {
  if (cont.eof()) return false;
  const int open = cont.field_index("DESCH");
  // A chart without the DESCH field has no open accounts, so none of its rows qualifies.
  if (open < 0 || !cont.get(open).logical_or(false)) return false;
  const std::string function = field_text(cont, "FUNCTIA");
  // Only the first character counts, and a blank one, which marks an undefined (group) account,
  // fails.
  return !function.empty() && (function[0] == 'A' || function[0] == 'P' || function[0] == 'B');
}

// The unit factor and unit name of the statement "sitb" stands on.
struct Unit {
  double factor = 1;
  std::string name;
};

// Without a "sitb" area, or with it at end of file, the factor stays 1 and the name empty, so
// amounts appear unscaled. A factor text that yields no value also leaves 1 but keeps the name.
Unit statement_unit() {
  Unit u;
  WorkArea* sitb = xb::table::work_areas().find(std::string_view("sitb"));
  if (!sitb || sitb->eof()) return u;
  u.name = ui::trim(field_text(*sitb, "UM_DEN"));
  const extraction::UnitFactor f = extraction::evaluate_unit_factor(field_text(*sitb, "UM_FCT"));
  if (f) u.factor = *f;
  return u;
}

// One line of the balance screen, with its row counted from the window's origin. An empty `debit`
// makes it a heading without amounts. The plus words serve the total lines: row 9 shows sid + rpd
// on the debit side and sic + rpc on the credit side.
struct Row {
  int row;
  const char* value_label;
  const char* quantity_label;
  const char* debit;  // account function words; "" none
  const char* credit;
  const char* debit_plus = "";  // added to the first
  const char* credit_plus = "";
};

// The account functions by their words (sid = SID, ...).
const Row kRows[] = {
    {6, "Sold inceput an:", "Stoc inceput an:", "sid", "sic"},
    {7, "Date precedente:", "Date precedente:", "", ""},
    {8, "- rulaj  ", "- miscari", "rpd", "rpc"},
    {9, "- total sume   ", "- total miscari", "sid", "sic", "rpd", "rpc"},
    {10, "- sold", "- stoc", "spd", "spc"},
    {12, "Rulaj curent:   ", "Miscari curente:", "rdb", "rcr"},
    {14, "Date finale:", "Date finale:", "", ""},
    {15, "- rulaj  ", "- miscari", "rfd", "rfc"},
    {16, "- total sume   ", "- total miscari", "sid", "sic", "rfd", "rfc"},
    {17, "- sold", "- stoc", "sfd", "sfc"},
};

// The lines of the balance screen of the current account: {row, column, text}.
struct Text {
  int row, col;
  std::string text;
};

std::vector<Text> balance_texts(WorkArea& cont, const Unit& unit) {
  const std::string code = field_text(cont, "CONT");
  const std::string um = field_text(cont, "UM");
  // An account with a unit of measure is shown in quantities: the unit goes to the account
  // functions, and the labels speak of stock and movements. With a blank unit NIL is passed and
  // the amounts are values.
  const bool quantity = !ui::trim(um).empty();
  const Value code_value(code), unit_value = quantity ? Value(um) : Value();
  LedgerAccounts functions;
  // Kept so that go_to at the end puts the chart back on this account, should the account
  // functions have moved it.
  const std::uint32_t record = cont.recno();
  auto amount = [&](const char* word) {
    // An empty word gives 0 without a call, so lines without plus words add nothing. The
    // statement's factor scales each amount: with 0.001, a balance of 1500000 shows as 1500.00.
    return *word ? functions.account(word, code_value, unit_value) * unit.factor : 0.0;
  };
  std::vector<Text> out = {{1, 3, "Cont: " + code + " --> " + field_text(cont, "TITLU")},
                           {2, 3, "Um:   " + um},
                           {3, 3, "Functia: " + field_text(cont, "FUNCTIA")},
                           {4, 30, quantity ? "Intrat" : "Debit"},
                           {4, 51, quantity ? "Iesit" : "Credit"},
                           {5, 30, std::string(15, '-')},
                           {5, 51, std::string(15, '-')}};
  for (const Row& r : kRows) {
    out.push_back({r.row, 9, quantity ? r.quantity_label : r.value_label});
    if (!*r.debit) continue;
    out.push_back({r.row, 30, xb::transform(Value(amount(r.debit) + amount(r.debit_plus)), kAmount)});
    out.push_back({r.row, 51, xb::transform(Value(amount(r.credit) + amount(r.credit_plus)), kAmount)});
  }
  cont.go_to(record);
  return out;
}

// Shows the screen once; the key that ended it.
int show_balance(WorkArea& cont, const Unit& unit) {
  Period& period = current_period();
  const bool was_viewing = period.viewing;
  period.viewing = true;
  // Puts the flag back on every way out, exceptions included. It restores the earlier value rather
  // than false, so a caller that was already viewing stays so.
  struct Restore {
    Period& p;
    bool v;
    ~Restore() { p.viewing = v; }
  } restore{period, was_viewing};
  // The amounts are computed while `viewing` is set and before the window opens; the drawing block
  // only copies the finished texts, which it holds by value.
  const std::vector<Text> texts = balance_texts(cont, unit);
  const xb::Screen& s = xb::screen();
  const Value w = ui::H_NEWWINDOW("", Value(0), Value(0), Value(s.max_row() - 1), Value(s.max_col()),
                                  Value("CONT BALANTA"), Value(), Value(), Value(),
                                  ui::native([texts, unit](std::span<const Value> a) {
                                    ui::Window win(a[0]);
                                    xb::Screen& screen = xb::screen();
                                    const int r0 = win.num(ui::Window::kOriginRow), c0 = win.num(ui::Window::kOriginCol);
                                    for (const Text& t : texts) screen.put(r0 + t.row, c0 + t.col, t.text, screen.attr());
                                    if (!unit.name.empty()) {
                                      // The unit name is right-aligned on the window's top line.
                                      // The max keeps a long name from starting left of the
                                      // window's first inner column.
                                      const int col = win.right() - 2 - static_cast<int>(unit.name.size());
                                      screen.put(win.top(), std::max(win.left() + 1, col), unit.name, screen.attr());
                                    }
                                    return Value(ui::next_loop_key(win));
                                  }));
  ui::Window(w).put(ui::Window::kHelpRow, Value("PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire"));
  // A result that is not a number becomes 0, which is neither paging key and so ends the loop in
  // VIEW_CONT.
  return static_cast<int>(ui::H_POPUPWINDOW(w).int_or(0));
}

// The account window's menu: "Vizualizare    Alt V".
void operations_menu() {
  const Value state(xb::make_array({Value(1)}));
  const Value commands(xb::make_array({ui::H_NEWPCMD(Value("Vizualizare    Alt V"))}));
  const Value menu = ui::H_NEWPULLDOWN("", Value(4), Value(54), Value(), Value(), Value("Operatii/ cont"), Value("HELP"),
                                       commands, state);
  ui::H_SETEXITKEY(menu, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                      ui::returning(Value(true))));
  // Enter closes the menu with true. Any other result counts as false and opens nothing, and since
  // there is a single command the chosen item need not be checked.
  if (ui::H_POPUPWINDOW(menu).logical_or(false)) VIEW_CONT();
}

// The arguments are source text compiled at run time, so the field names in the blocks are
// resolved when the browse evaluates them.
Value column(const std::string& args) { return xb::eval_text("H_NEWFCOLUMN(" + args + ")"); }

Value account_columns() {
  // Filter for the code, unit and open columns: the value must begin with the typed text, so "40"
  // finds "401" but not "140". The title filter below instead looks for the text anywhere in the
  // upper-cased title.
  const std::string prefix = "{|v, t| LEFT(v, LEN(t)) == t}";
  const std::string functions =
      "{|c| H_HLIST(, , c, 'FUNCTIA CONTULUI', {{' A  - cont de activ', 'A'}, {' P  - cont de pasiv', 'P'}, "
      "{' B  - cont bifunctional', 'B'}, {'\" \" - cont nedefinit (grup)', ' '}})}";
  return Value(xb::make_array(
      {column("'   Cont    ', {|| CONT}, '" + std::string(11, '!') + "', '', " + prefix + ", '', 1, {|c| H_HCODE()}"),
       column("'UM ', {|| UM}, '', '', " + prefix + ", '', , {|c| H_HCODE()}"),
       column("'" + std::string(20, ' ') + "Titlu cont" + std::string(20, ' ') +
              "', {|| TITLU}, '', '', {|v, t| t $ UPPER(v)}, '', , {|c| H_HNAME()}"),
       column("'Fct', {|| FUNCTIA}, '', '', {|v, t| t $ v}, '', , " + functions),
       column("'D', {|| IIF(DESCH, 'D', 'N')}, '', '', " + prefix + ", 'D', , {|c| H_HLOGIC(, , c, 'Cont deschis ?')}")}));
}

bool utility_edition() { return xb::rt().state<platform::Edition>().linux_utility; }

}  // namespace

bool HLP_CONT(const Value& top, const Value& left, const Value& bottom, const Value& path_text) {
  xb::CallFrame call("HLP_CONT");
  WorkArea& cont = chart();
  xb::AreaGuard guard(cont);
  // The column blocks name CONT, UM and the other fields without an alias, so the chart must be
  // the current area before the browse runs. The guard is created ahead of this change.
  xb::table::work_areas().make_current(cont.number());
  const Value state(xb::make_array({Value(cont.number()), Value(1), Value(1), Value()}));
  const Value w = ui::browse::H_NEWFILEWINDOW("", top, left, bottom, Value(),
                                              Value("Planul de conturi din: " + path_text.str_or()), Value("HELP"),
                                              account_columns(), state);
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(kAltV), "Alt V      - Vizualizare cont", ui::native([](std::span<const Value>) {
                                     VIEW_CONT();
                                     return Value();
                                   })));
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(kF10), "F 10       - Operatii/ cont", ui::native([](std::span<const Value>) {
                                     operations_menu();
                                     return Value();
                                   })));
  ui::H_POPUPWINDOW(w);
  // The answer is false however the window was closed; its result is not used.
  return false;
}

void VIEW_CONT() {
  xb::CallFrame call("VIEW_CONT");
  WorkArea& cont = chart();
  // Taken before the balance screen opens a window of its own, as this is the browse that paging
  // steps through.
  const Value browse = ui::active_window();
  const bool in_browse = ui::browse::is_browse(browse);
  if (!qualifies(cont)) {
    ui::H_BEEPKEY();
    return;
  }
  // Read once, so all accounts paged through in one visit share the same factor and unit name.
  const Unit unit = statement_unit();
  for (;;) {
    const int key = show_balance(cont, unit);
    // Paging needs a browse to step through; started from elsewhere, the screen is shown once and
    // any key leaves.
    if (!in_browse || (key != xb::key::kPgDn && key != xb::key::kPgUp)) break;
    const int direction = key == xb::key::kPgDn ? 1 : -1;
    bool next = false;
    // Rows that do not qualify are stepped over: with 101 and 103 open and 102 closed, PgDn on 101
    // shows 103. The loop ends when the browse has no further row in that direction.
    while (const std::optional<std::uint32_t> r = ui::browse::step_browse(browse, direction)) {
      cont.go_to(*r);
      if ((next = qualifies(cont))) break;
    }
    if (!next) break;
  }
  // Paging moved the chart without the browse, so the browse is now brought to the chart's row.
  if (in_browse) ui::browse::HF_REFRPOS(browse, cont.recno());
}

void register_account_window_functions(xb::Registry& r) {
  using xb::Args;
  r.add("HLP_CONT", [](Args& a) {
    // In this edition the registered function only shows a notice and answers true, without
    // opening the browse. VIEW_CONT is registered without such a test.
    if (utility_edition()) {
      xb::alert("implementat local HLP_CONT!");
      return Value(true);
    }
    return Value(HLP_CONT(a[0], a[1], a[2], a[3]));
  });
  r.add("VIEW_CONT", [](Args&) {
    VIEW_CONT();
    return Value();
  });
}

}  // namespace formula::accounts
