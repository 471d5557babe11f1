/*
 * Shows the intervals of one function in a browse and lets the user view, add, change, delete and
 * try them out. The function is given by the variables CF_COD and CF_TIP, not by arguments.
 * FUNI_WFILE builds the browse, binds the keys that X_OPER allows and leaves the window in
 * FUNI_BROWSE, where the FUNI_ operations find it again to repaint it. Those operations work on
 * the current record of "funi" through a RecordBuffer and interval_form, and end by moving the
 * browse to the record they reached.
 */
#include "reference/intervals_screen.h"

#include <algorithm>
#include <functional>
#include <string>

#include "framework/services/access.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/guards.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "framework/ui/question.h"
#include "framework/ui/window.h"
#include "reference/cf_layouts.h"
#include "reference/cf_lookups.h"
#include "reference/constants.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace reference {
namespace {

using services::SaveResult;
using ui::form::FormItems;
using ui::form::RecordBuffer;
using xb::Value;

// The variable through which FUNI_WFILE passes its window to the operations.
constexpr const char* kIntervalBrowse = "FUNI_BROWSE";

xb::table::WorkArea& funi_area() { return xb::table::aliased_table("funi"); }

// A variable that does not exist reads as an empty Value, so the callers fall back on their
// defaults.
Value interval_var(std::string_view name) { return xb::rt().vars.exists(name) ? xb::rt().vars.get(name) : Value(); }

// Padded to the field's width, because it is compared with the raw COD field and serves as the
// first part of the key.
std::string function_code() { return xb::padded(interval_var("CF_COD").str_or(), kCfCodeWidth); }

// A missing or empty type counts as progressive.
char function_type() {
  const std::string t = interval_var("CF_TIP").str_or("P");
  return t.empty() ? 'P' : t[0];
}

Value interval_browse() { return interval_var(kIntervalBrowse); }

std::string interval_picture(const char* field) {
  return CF_FUNI_PICT(funi_area(), field, std::string(1, function_type()));
}

// The function shows no interval at the browse's place.
bool no_interval() {
  // The position is tested before the code, so COD is compared only on a real, visible row. A row
  // of another function counts as none, since the table holds the intervals of many functions
  // together.
  xb::table::WorkArea& a = funi_area();
  if (a.eof() || a.lastrec() == 0 || (xb::rt().settings.deleted && a.deleted())) return true;
  return std::string(a.raw(a.field_index("COD"))) != function_code();
}

// The browse repainted on the current interval at once, its highlight on
// its last line when `last`.
void show_interval(bool last) {
  const Value browse = interval_browse();
  // Without a browse on the screen there is nothing to repaint, so the operations also work when
  // called alone.
  if (!ui::browse::is_browse(browse)) return;
  if (last) {
    ui::Window w(browse);
    w.set_data_at(12, w.data_at(7));
  }
  ui::browse::HF_REFRPOS(browse, funi_area().recno(), true);
}

// The limit is written right-aligned in 15 characters with 2 decimals, so 1250.5 becomes 8 blanks
// and "1250.50". For limits that are not negative, the order of the texts is then the order of the
// numbers.
std::string interval_key(const RecordBuffer& b) {
  return function_code() + xb::str_number(b.get("ARGI").number(), 15, 2);
}

// The proposal of F1 on a progressive function's fixed amount: COFCT at the
// new lower limit over the intervals stored, in an options box.
Value proposed_amount_help() {
  return ui::native([](std::span<const Value>) {
    std::string error;
    // The limit comes from the form's own variable, so the amount follows what has just been typed
    // there and not what is stored.
    const Value amount = COFCT(Value(function_code()), interval_var("FUNI_ARGI"), Value(2), error);
    if (!error.empty()) {
      ui::H_MESERR(error, 0.0);
      return Value();
    }
    const std::string text = xb::trim(xb::str_number(amount.number(), 15, 2));
    // Centred in a line of 26: "1250.00" has 7 characters, so (26 - 7) / 2 = 9 blanks go before it
    // and the rest after. The min keeps the unsigned subtraction from wrapping on a longer text.
    std::string centred((26 - std::min<std::size_t>(26, text.size())) / 2, ' ');
    centred += text;
    centred.resize(26, ' ');
    const Value lines(xb::make_array({Value("Cota fixa calculata pe baza"), Value("  intervalului precedent:  "),
                                      Value(centred), Value("        Acceptati ?       ")}));
    // The box leaves its choice in this array, with "Da" as 1 and proposed at the start. Both an
    // accepted box and the choice 1 are required below.
    const Value state(xb::make_array({Value(1)}));
    const Value box = ui::H_NEWOPTIONS("", Value(2), Value(46), Value(), Value(), Value(), Value(),
                                       Value(xb::make_array({lines, Value(xb::make_array({Value("Da"), Value("Nu")}))})),
                                       state);
    if (ui::H_POPUPWINDOW(box).logical_or(false) && state.arr().at1(1).num_or(0) == 1) {
      // The amount reaches the field as if typed: Ctrl-Y clears it, the text follows and Enter
      // leaves it. The keys wait in the buffer until the form reads them again, after this block
      // has returned.
      xb::Keyboard& k = xb::keyboard();
      k.put(xb::key::kCtrlY);
      k.put_text(text);
      k.put(xb::key::kEnter);
    }
    return Value();
  });
}

// Zero is accepted; only a value below it gives the message. An empty text lets the user leave the
// field.
std::string non_negative(const RecordBuffer& b, const char* field) {
  return b.get(field).num_or(0) < 0 ? std::string("Numarul trebuie sa fie pozitiv !") : std::string();
}

// The interval form for the buffer's operation.
Value interval_form(RecordBuffer& b) {
  // As the rules refer to the buffer, it has to live until the form has ended.
  const std::string op = b.operation();
  const char type = function_type();
  const int status = ui::form::field_status(op, false);
  FormItems f;
  // Every amount starts in column 30 and takes its picture from the function's type; the rule and
  // the F1 help are optional.
  const auto field = [&](int row, const char* name, std::function<std::string()> rule = {}, Value f1 = {}) {
    return f.field(row, 30, ui::form::variable_block(b.variable(name)), b.variable(name), interval_picture(name),
                   status, std::move(rule), std::move(f1));
  };
  f.say(0, 2, "Daca argumentul (X) este in intervalul:");
  f.say(1, 2, "    limita inferioara (LI):");
  field(1, "ARGI", [&b] { return non_negative(b, "ARGI"); });
  f.say(2, 2, "    limita superioara (LS):");
  field(2, "ARGS", [&b] { return non_negative(b, "ARGS"); });
  f.say(3, 2, "Atunci");
  f.say(4, 2, "    cota fixa         (CF):");
  // The help is offered only when adding to a progressive function.
  field(4, "CFIX", {}, type == 'P' && op == "A" ? proposed_amount_help() : Value());
  // The percentage takes a row of its own, so for a progressive function the text below starts one
  // row lower and the window is one row higher.
  int row = 6;
  if (type == 'P') {
    f.say(5, 2, "    cota procentuala  (CP):");
    field(5, "CPRO");
    // The field fills columns 30 to 29 + size, so 31 + size leaves one blank before the sign.
    f.say(5, 31 + static_cast<int>(interval_picture("CPRO").size()), "%");
    row = 7;
  }
  f.say(row, 2, "Valoarea functiei se calculeaza astfel:");
  f.say(row + 1, 2,
        type == 'P'   ? "    Daca LI < X <= LS, atunci COFCT(cod,X) = CF+(X-LI)*CP/100"
        : type == 'F' ? "    Daca LI <= X < LS, atunci COFCT(cod,X) = CF"
                      : "    Daca LI <= X <= LS, atunci COFCT(cod,X) = CF");
  const int rows = type == 'P' ? 13 : 12;
  const int cols = type == 'P' ? 70 : 54;
  const xb::Screen& s = xb::screen();
  const int top = std::max(0, (s.max_row() + 1 - rows) / 2);
  const int left = std::max(0, (s.max_col() + 1 - cols) / 2);
  return f.window(ui::form::title_prefix(op) + "FUNCTIE PE INTERVAL", top, left, top + rows - 1, left + cols - 1);
}

// The function's last interval, read into the buffer; false when it has none.
bool read_last_interval(RecordBuffer& b) {
  xb::table::WorkArea& a = funi_area();
  {
    // The search uses the code alone, without a limit, and its failure means that the function has
    // no interval yet.
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    if (!VF_FUNI(function_code()).found) return false;
  }
  const int order = a.order();
  // Order 1 runs by code and lower limit, so walking it forward to the end of the code ends at the
  // highest limit. The order found is set back afterwards.
  a.set_order(1);
  std::uint32_t last = a.recno();
  for (; !a.eof() && std::string(a.raw(a.field_index("COD"))) == function_code(); a.skip(1)) {
    // Deleted rows do not count while they are hidden, but the walk still goes past them.
    if (!(xb::rt().settings.deleted && a.deleted())) last = a.recno();
  }
  a.set_order(order);
  // The walk stops one row too far, on another function or at the end of the table, so the table
  // is moved back before the buffer is read.
  a.go_to(last);
  b.read();
  return true;
}

// The next interval proposed after the one in the buffer.
void propose_next(RecordBuffer& b) {
  // All four values are taken before any is set, since the new fixed amount depends on the old
  // limits. After 1000 to 2000 with CFIX 100 and CPRO 20 comes an interval from 2000 with CFIX 100
  // + 1000 * 20 / 100 = 300; its upper limit and percentage are left at 0 for the user.
  const double argi = b.get("ARGI").num_or(0);
  const double args = b.get("ARGS").num_or(0);
  const double cfix = b.get("CFIX").num_or(0);
  const double cpro = b.get("CPRO").num_or(0);
  b.set("ARGI", Value(args));
  b.set("CFIX", Value(cfix + xb::round_number((args - argi) * cpro / 100, 2).num_or(0)));
  b.set("ARGS", Value(0));
  b.set("CPRO", Value(0));
  b.set("NB_UPD", Value(0));
}

}  // namespace

// Paging moves the table, so the browse is brought to the last interval viewed once the pages end.
bool FUNI_VIEW() {
  const ui::AreaSelection funi_current("funi");
  if (no_interval()) return true;
  RecordBuffer b("funi", "V");
  if (!b.allowed()) return true;
  const Value browse = interval_browse();
  ui::form::view_pages(
      [&b] {
        b.read();
        const Value form = interval_form(b);
        ui::H_BEGWINDOW(form);
        return form;
      },
      browse, [] {});
  show_interval(false);
  return true;
}

// The browse is repainted even when the form was abandoned or the save did not succeed, so it
// shows the row as the table now holds it.
bool FUNI_EDIT() {
  const ui::AreaSelection funi_current("funi");
  if (no_interval()) return true;
  RecordBuffer b("funi", "E");
  if (!b.allowed()) return true;
  b.read();
  if (ui::H_POPUPWINDOW(interval_form(b)).logical_or(false)) b.save();
  show_interval(false);
  return true;
}

// After a removal the next interval becomes current. If there is none of this function, the search
// goes back to the function's first.
bool FUNI_DELETE() {
  const ui::AreaSelection funi_current("funi");
  if (no_interval()) return true;
  RecordBuffer b("funi", "D");
  if (!b.allowed()) return true;
  b.read();
  const Value form = interval_form(b);
  ui::H_BEGWINDOW(form);
  const bool confirmed = ui::form::confirm_delete();
  ui::H_ENDWINDOW(form);
  xb::table::WorkArea& a = funi_area();
  // Noted before the removal, so the step to the following interval starts from the removed row's
  // place.
  const std::uint32_t recno = a.recno();
  if (confirmed && b.remove() == SaveResult::Saved) {
    a.go_to(recno);
    a.skip(1);
    if (no_interval()) {
      // With softseek on, a function left without intervals still gives a position, at the next
      // higher key.
      xb::SettingGuard soft(xb::rt().settings.softseek, true);
      VF_FUNI(function_code());
    }
  }
  show_interval(false);
  return true;
}

// Adds intervals one after another until the form is left without being accepted. A plain add
// continues from the function's last interval, a copy from the current one.
bool FUNI_ADD(std::string_view sub_operation) {
  const ui::AreaSelection funi_current("funi");
  RecordBuffer b("funi", "A");
  if (!b.allowed()) return true;
  const bool copy = sub_operation == "o";
  if (copy && no_interval()) {
    ui::H_BEEPKEY();
    return true;
  }
  ui::form::BrowsedAdd around("funi", interval_browse(), true);
  bool first = true;
  for (;;) {
    // A copy reads the table again on every pass. A plain add reads it only on the first; later
    // passes build on the interval still in the buffer, so a chain of adjoining intervals can be
    // typed without looking up the last one each time.
    if (copy) {
      b.read();
      b.set("NB_UPD", Value(0));
    } else if (first) {
      if (read_last_interval(b)) {
        propose_next(b);
      } else {
        b.blank();
      }
    } else {
      propose_next(b);
    }
    // Set after the buffer is filled, because blank() would otherwise wipe the code and the new
    // row would belong to no function.
    b.set("COD", Value(function_code()));
    first = false;
    if (!ui::H_POPUPWINDOW(interval_form(b)).logical_or(false)) break;
    // Built only after the form, when the lower limit is final. The block below holds a copy of
    // it.
    const std::string key = interval_key(b);
    const auto exists = [key] {
      xb::SettingGuard exact(xb::rt().settings.softseek, false);
      return VF_FUNI(key).found;
    };
    if (b.add(exists, services::UniqueKey{1, Value(key)}) == SaveResult::Saved) {
      around.added();
      show_interval(true);
    }
  }
  return true;
}

// The access test covers all four operations; an unknown or empty letter does nothing and still
// gives true.
bool OP_FUNI(const Value& operation, const Value& sub_operation) {
  const ui::AreaSelection funi_current("funi");
  if (!services::X_ACCESTEST()) return true;
  const std::string op = operation.str_or();
  if (op == "V") return FUNI_VIEW();
  if (op == "A") return FUNI_ADD(sub_operation.str_or("r"));
  if (op == "E") return FUNI_EDIT();
  if (op == "D") return FUNI_DELETE();
  return true;
}

// Asks for an argument, shows the function's value and repeats on request. The two variables live
// in a private frame, so they vanish at the end, and the argument last typed is proposed again on
// the next round.
bool FUNI_CALC() {
  xb::table::WorkArea& a = funi_area();
  const std::uint32_t noted = a.recno();
  xb::PrivateFrame frame;
  frame.declare("FUNI_ARGUM", Value(0));
  frame.declare("FUNI_VALC", Value(0));
  const std::string code = function_code();
  for (;;) {
    FormItems f;
    // Declared before the argument's field, whose rule refers to it, but filled only when the
    // value's field is made further down. The rule must therefore test it before use.
    xb::GetPtr value_get;
    f.say(0, 2, "Argument:");
    f.field(0, 12, ui::form::variable_block("FUNI_ARGUM"), "FUNI_ARGUM", interval_picture("ARGI"),
            ui::form::kNotFilled, [&value_get, code] {
              std::string error;
              const Value v = COFCT(Value(code), xb::rt().vars.get("FUNI_ARGUM"), Value(), error);
              // A result that is not a number shows as 0, and the error text, if there is one,
              // follows in a message. The rule returns an empty text either way, so an argument
              // without a value does not hold the user in the field.
              xb::rt().vars.assign("FUNI_VALC", v.is_number() ? v : Value(0));
              if (value_get) {
                ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(value_get)),
                                         Value(ui::form::kSkipped), false, true);
              }
              if (!error.empty()) ui::H_MESERR(error, 0.0);
              return std::string();
            });
    f.say(1, 2, "Valoare:");
    value_get = f.field(1, 12, ui::form::variable_block("FUNI_VALC"), "FUNI_VALC", interval_picture("CFIX"),
                        ui::form::kSkipped);
    // The window stays while the question is asked, its value shown.
    const ui::BegunWindow shown(f.window("CALCULE", 6, 42, 11, 77));
    if (!ui::H_EXECWINDOW(shown.window()).logical_or(false)) break;
    std::string answer = "D";
    if (!ui::H_MESQRY("Continuati ? [D,N] : ", "DN", answer) || answer != "D") break;
  }
  // The record is restored wherever the calculations left the table, so the browse underneath
  // keeps its place.
  a.go_to(noted);
  return true;
}

// Builds the browse of the current function's intervals. It must run after CF_COD, CF_TIP and
// X_OPER have their values: the code, the columns and the keys are settled here, once.
Value FUNI_WFILE() {
  const std::string code = function_code();
  const char type = function_type();
  // Each block owns a copy of the field's name, as it is called long after this function has
  // returned. The picture is applied when the row is painted, and a shorter text is right-aligned
  // to 15 characters.
  const auto amount = [](const char* field) {
    const std::string name = field;
    return ui::native([name](std::span<const Value>) {
      xb::table::WorkArea& a = funi_area();
      const std::string shown = xb::transform(a.get(a.field_index(name)), interval_picture(name.c_str()));
      return Value(shown.size() >= 15 ? shown : std::string(15 - shown.size(), ' ') + shown);
    });
  };
  using ui::browse::H_NEWFCOLUMN;
  xb::ArrayPtr columns = xb::make_array();
  // This column holds the browse to one function: its filter text is the padded code and its test
  // accepts a COD that begins with that text. As the text has the field's full width, a longer
  // code with the same beginning does not pass.
  columns->items.push_back(
      ui::browse::H_NEWFCOLUMN(Value("Cod functie "), ui::native([](std::span<const Value>) {
                                 xb::table::WorkArea& a = funi_area();
                                 return Value(std::string(a.raw(a.field_index("COD"))));
                               }),
                               Value(""), Value("N"),
                               ui::native([](std::span<const Value> a) {
                                 const std::string v = a.empty() ? std::string() : a[0].str_or();
                                 const std::string t = a.size() < 2 ? std::string() : a[1].str_or();
                                 return Value(v.compare(0, t.size(), t) == 0);
                               }),
                               Value(code), Value(1), Value()));
  const struct {
    const char* heading;
    const char* field;
  } shown[] = {{"Lim. inferioara", "ARGI"}, {"Lim. superioara", "ARGS"}, {"   Cota fixa   ", "CFIX"},
               {"     Cota %    ", "CPRO"}};
  for (const auto& c : shown) {
    // Only a progressive function has a percentage to show.
    if (std::string(c.field) == "CPRO" && type != 'P') continue;
    columns->items.push_back(H_NEWFCOLUMN(Value(c.heading), amount(c.field), Value(""), Value(""), Value(), Value(""),
                                          Value(), Value()));
  }
  {
    // Places the table on the function's first interval before the window is made. With softseek
    // on, a function without intervals still gives a position, at the next higher key.
    xb::SettingGuard soft(xb::rt().settings.softseek, true);
    const ui::AreaSelection funi_current("funi");
    VF_FUNI(code);
  }
  const xb::Screen& s = xb::screen();
  const Value w = ui::browse::H_NEWFILEWINDOW("", Value(11), Value(0), Value(s.max_row() - 1), Value(s.max_col()),
                                              Value(""), Value(), Value(columns),
                                              ui::make_record({Value("funi"), Value(1), Value(1), Value(1)}));
  // Enter, Tab and Shift Tab end the window with true and Esc with false, so the caller can tell
  // giving up from moving on.
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire", ui::returning(Value(true))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kTab), "Tab        - Salt la fereastra de sus",
                                   ui::returning(Value(true))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kShiftTab), "Shift Tab  - Salt la fereastra de sus",
                                   ui::returning(Value(true))));
  // Wraps a plain function as a block for the key. The window is used only during this call, so
  // holding it by reference is enough.
  const auto key_of = [&w](int code_, const char* help, std::function<bool()> fn) {
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(code_), help, ui::native([fn = std::move(fn)](std::span<const Value>) {
                                       return Value(fn());
                                     })));
  };
  // Viewing offers only the calculation; editing and adding offer the full set of operations and
  // put the menu on F10 instead. Any other value leaves just the exit keys.
  const std::string op = interval_var("X_OPER").str_or();
  if (op == "V") {
    key_of(xb::key::f_key(10), "F10        - Calcule", [] { return FUNI_CALC(); });
  } else if (op == "E" || op == "A") {
    key_of(xb::key::alt('V'), "Alt V      - Vizualizare functie pe interval", [] { return FUNI_VIEW(); });
    key_of(xb::key::alt('M'), "Alt M      - Modificare functie pe interval", [] { return FUNI_EDIT(); });
    key_of(xb::key::alt('A'), "Alt A      - Adaugare functie pe interval", [] { return FUNI_ADD("r"); });
    key_of('A', "", [] { return FUNI_ADD("r"); });
    key_of(xb::key::alt('C'), "Alt C      - Copiere functie pe interval", [] { return FUNI_ADD("o"); });
    key_of(xb::key::alt('S'), "Alt S      - Stergere functie pe interval", [] { return FUNI_DELETE(); });
    key_of(xb::key::f_key(10), "F10        - Meniu de operatii", [] { return ui::browse::X_F10("VEAoD"); });
  }
  // Assigned only where the caller has declared the variable. Without it the window is still
  // returned, but the operations find no browse to repaint.
  if (xb::rt().vars.exists(kIntervalBrowse)) xb::rt().vars.assign(kIntervalBrowse, w);
  return w;
}

// FUNI_WFILE hands its window to the xBase side; the others return a logical value. FUNI_ADD
// without an argument is a plain add.
void register_intervals_screen(xb::Registry& r) {
  r.add("OP_FUNI", [](xb::Args& a) { return Value(OP_FUNI(a[0], a[1])); });
  r.add("FUNI_WFILE", [](xb::Args&) { return FUNI_WFILE(); });
  r.add("FUNI_CALC", [](xb::Args&) { return Value(FUNI_CALC()); });
  r.add("FUNI_VIEW", [](xb::Args&) { return Value(FUNI_VIEW()); });
  r.add("FUNI_ADD", [](xb::Args& a) { return Value(FUNI_ADD(a.str(0, "r"))); });
  r.add("FUNI_EDIT", [](xb::Args&) { return Value(FUNI_EDIT()); });
  r.add("FUNI_DELETE", [](xb::Args&) { return Value(FUNI_DELETE()); });
}

}  // namespace reference
