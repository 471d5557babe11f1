/*
 * Builds, reads and applies the print dialog, with one DialogState shared by the form's blocks and
 * the exported functions. X_PRINTWINDOW resets that state, pairs printer and paper types and
 * builds the items. The item blocks then read and write the state and the print object while the
 * user edits. Field checks call X_VALPRTS and X_VALDEST, which change dependent values and field
 * statuses, and then redisplay. Once the window is accepted, read_print_dialog calls X_VALPRINT,
 * which loads sequences and layout into the object, and a refusal there runs the window again.
 * Pick lists do not set the edited field directly but queue keystrokes, so a choice passes through
 * the field's own check.
 */
#include "print/print_dialog.h"

#include <algorithm>
#include <cctype>

#include "framework/services/catalog.h"
#include "framework/services/station.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/keys.h"
#include "framework/ui/list_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "print/page_layout.h"
#include "print/type_tables.h"
#include "xbase/blanks.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/workarea.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace print {

namespace {

using xb::Value;

// The size of the window: X_PRINTWINDOW centres it with these and derives its bottom and right
// edges from them, so rows and columns in build_items must fit inside.
constexpr int kRows = 14;
constexpr int kCols = 45;
// Printer names are held padded to this width. It must agree with the 50 blanks that DialogState
// gives printer_name at the start.
constexpr std::size_t kNameWidth = 50;

using xb::padded;

std::string upper(std::string s) { return xb::upper_name(s); }

// Only the needle is trimmed. A blank needle would be found in every text, so callers with a
// variable needle test for blank first.
bool contains_nocase(const std::string& hay, const std::string& needle) {
  return upper(hay).find(upper(xb::trim(needle))) != std::string::npos;
}

// Wraps the dialog's array anew at each call, so the item blocks reach the current object through
// the state instead of holding a reference to the PrintObject passed to X_PRINTWINDOW.
PrintObject object() { return PrintObject(dialog_state().object); }

Value block(std::function<Value(std::span<const Value>)> f) { return Value(xb::make_block(std::move(f))); }

// A get/set block over one piece of the state or the object.
Value text_var(std::function<std::string()> get, std::function<void(const std::string&)> set) {
  // Called with a value, the block stores it and then returns what the getter gives, which may
  // differ from the value passed because some setters pad the text.
  return block([get, set](std::span<const Value> a) {
    if (!a.empty()) set(a[0].deref().str_or());
    return Value(get());
  });
}
Value number_var(std::function<int()> get, std::function<void(int)> set) {
  return block([get, set](std::span<const Value> a) {
    // A value that is not a number is ignored and the old one stays. Fractions are cut by the
    // cast, so 2.9 is stored as 2.
    if (!a.empty() && a[0].deref().is_number()) set(static_cast<int>(a[0].deref().num()));
    return Value(get());
  });
}

Value say(int row, int col, std::function<std::string()> text) {
  // The text is a block and not a string, so it is worked out again when the item is shown and
  // follows the state.
  return ui::make_record({Value(row), Value(col), block([text](std::span<const Value>) { return Value(text()); }),
                          Value("")});
}

// The description of one entry field, turned into a GET by make_field. The row and column count
// from the window's origin.
struct Field {
  int row, col;
  Value var;
  std::string name, picture;
  int status;
  std::function<bool()> valid;  // null: always
  std::function<void()> f1;     // null: none
};

xb::GetPtr make_field(const Field& f) {
  xb::GetPtr g = xb::make_get(f.row, f.col, f.var, f.name, f.picture);
  // The check is captured by copy, since the Field it comes from is a temporary that is gone once
  // build_items has added the GET.
  if (f.valid) g->post_block = block([v = f.valid](std::span<const Value>) { return Value(v()); });
  Value f1;
  if (f.f1) f1 = block([h = f.f1](std::span<const Value>) {
    h();
    return Value();
  });
  // The cargo carries the F1 block, NIL when the field has no list, and the status that says
  // whether the field is skipped, valid or not yet filled.
  g->cargo = ui::form::GetCargo::make("", f1, f.status).value();
  return g;
}

// The GET named `name` in the dialog's items.
xb::Get* field_named(const std::string& name) {
  const Value& items = dialog_state().items;
  // Item numbers start at 1. The null test passes over items that hold no GET, such as the labels.
  for (int i = 1; i <= ui::form::item_count(items); ++i) {
    xb::Get* g = ui::form::get_at(items, i);
    if (g && g->name == name) return g;
  }
  return nullptr;
}

// Searches as field_named does but returns the item's Value, which is what H_SETGETSTATUS takes.
// NIL means no such field.
Value field_value(const std::string& name) {
  const Value& items = dialog_state().items;
  for (int i = 1; i <= ui::form::item_count(items); ++i) {
    xb::Get* g = ui::form::get_at(items, i);
    if (g && g->name == name) return items.arr().at1(static_cast<std::size_t>(i));
  }
  return {};
}

void set_status(const std::string& name, int status) {
  const Value g = field_value(name);
  // The NIL test makes this a no-op while the items are not built. X_PRINTWINDOW depends on that,
  // because it calls X_VALPRTS before build_items.
  if (!g.is_nil()) ui::form::H_SETGETSTATUS(g, Value(status), true, false);
}

// Shows every field and say item again with the state as it is now.
void redisplay() {
  DialogState& st = dialog_state();
  // X_PRINTWINDOW fills the items first and the window last, so until it has finished there is
  // nothing to draw and the call returns.
  if (!st.items.is_array() || !st.window.is_array()) return;
  const ui::Window w(st.window);
  const int row = static_cast<int>(w.num(ui::Window::kOriginRow));
  const int col = static_cast<int>(w.num(ui::Window::kOriginCol));
  for (int i = 1; i <= ui::form::item_count(st.items); ++i) {
    const Value& item = st.items.arr().at1(static_cast<std::size_t>(i));
    if (ui::form::is_say_item(item)) {
      ui::form::show_say_item(item, row, col);
    } else if (xb::Get* g = ui::form::get_at(st.items, i)) {
      // The field being edited keeps its buffer, so characters typed but not yet stored survive.
      // The others reload theirs from the variable before they are drawn.
      if (!g->has_focus()) g->update_buffer();
      ui::form::apply_status_colors(*g);
      g->display();
    }
  }
}

// Looks the area up by alias at each call. Code that wants a single record first finds it with
// VF_PRTS and then passes this area to printer_type_of; paps goes with VF_PAPS in the same way.
xb::table::WorkArea& prts() { return xb::table::aliased_table("prts"); }
xb::table::WorkArea& paps() { return xb::table::aliased_table("paps"); }

// Types a choice into the field being edited, then Enter.
void type_choice(const std::string& text) {
  xb::Keyboard& k = xb::keyboard();
  // Ctrl-Y clears the old text first, otherwise the remainder of a longer old value would stay
  // behind the new one. Enter then makes the field store and check the text like hand-typed input.
  k.put(xb::key::kCtrlY);
  k.put_text(text);
  k.put(xb::key::kEnter);
}

// A pull-down of choices; the index chosen (1-based) or 0.
int choose(const std::string& title, const std::vector<std::string>& texts) {
  auto list = xb::make_array();
  for (const std::string& t : texts) list->items.push_back(ui::H_NEWPCMD(Value(t)));
  // The record holds the current line of the menu, starting at 1. It is read again after the popup
  // closes to learn what was chosen.
  const Value state = ui::make_record({Value(1)});
  const Value menu = ui::H_NEWPULLDOWN("", Value(), Value(), Value(), Value(), Value(title), Value(), Value(list), state);
  ui::H_SETEXITKEY(menu, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                      ui::returning(Value(true))));
  ui::H_SETEXITKEY(menu, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire fara selectie",
                                      ui::returning(Value(false))));
  // Esc gives false and so 0, which no entry has, since entries count from 1. Callers can treat
  // the result as a condition.
  if (!ui::H_POPUPWINDOW(menu).logical_or(false)) return 0;
  const Value& chosen = ui::element(state, 1);
  return chosen.is_number() ? static_cast<int>(chosen.num()) : 0;
}

void font_list() {
  // The fonts come from the printer type's record, so with an unknown type no list is opened.
  if (!VF_PRTS(object().printer_type())) return;
  const PrinterType t = printer_type_of(prts());
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) texts.push_back(std::to_string(i + 1) + " - " + t.font_names[i]);
  // Just the position is typed, not the font's name: the second line types "2", which the FONT
  // field then checks.
  if (const int n = choose("FONTURI", texts)) type_choice(std::to_string(n));
}

void destination_list() {
  DialogState& st = dialog_state();
  std::vector<std::string> texts = {"IMPRIMANTA", "ECRAN     ", "DISC      "};
  // rfind with position 0 is a starts-with test. PDF is offered when a system printer is required
  // and the system text begins with "WI".
  const bool pdf = st.printer_required && xb::trim(st.sini.system).rfind("WI", 0) == 0;
  if (pdf) texts.push_back("PDF      ");
  const int n = choose("", texts);
  if (n == 0) return;
  // PDF is appended last, so 4 can mean nothing else. It is not a destination of its own: a
  // printer whose name contains "PDF" is put in the printer field and IMPRIMANTA is typed. A
  // printer that already matches is kept, and when none exists the warning leaves the destination
  // as it was.
  if (n == 4) {
    if (!contains_nocase(st.printer_name, "PDF")) {
      const auto it = std::find_if(st.printers.begin(), st.printers.end(),
                                   [](const platform::SystemPrinter& p) { return contains_nocase(p.name, "PDF"); });
      if (it == st.printers.end()) {
        ui::H_MESWAR("Nu exista imprimanta PDF !", 0.0);
        return;
      }
      st.printer_name = padded(it->name, kNameWidth);
    }
    type_choice("IMPRIMANTA");
    return;
  }
  // Output to the screen needs no system printer, so the name is blanked before the choice is
  // typed.
  if (n == 2) st.printer_name = std::string(kNameWidth, ' ');
  type_choice(xb::trim(texts[static_cast<std::size_t>(n - 1)]));
}

void printer_list() {
  DialogState& st = dialog_state();
  const int count = static_cast<int>(st.printers.size());
  int start = 0;
  // Entry 0 is the blank one, so the search begins at 1 and start == 0 means nothing found yet.
  // The name in the field is tried first, then the default printer; failing both, the list opens
  // on the blank entry.
  for (int i = 1; i < count && !start; ++i)
    if (!xb::trim(st.printer_name).empty() && contains_nocase(st.printers[i].name, st.printer_name)) start = i;
  for (int i = 1; i < count && !start; ++i)
    if (st.printers[i].is_default) start = i;
  const Value state = ui::make_record({Value(start + 1), Value(1), Value(count)});
  auto name_of = [](int i) {
    const DialogState& s = dialog_state();
    // Takes a line number from 1. A number outside the list, or the 0 used when the block gets no
    // argument, yields an empty record instead of reading past the vector.
    return i >= 1 && i <= static_cast<int>(s.printers.size()) ? s.printers[i - 1] : platform::SystemPrinter{};
  };
  std::string heading = "Imprimanta";
  // Centres the heading over the column: 10 letters in a width of 50 get 20 blanks in front.
  heading = std::string((kNameWidth - heading.size()) / 2, ' ').append(heading);
  const Value columns(xb::make_array(
      {ui::H_NEWLCOLUMN(Value(padded(heading, kNameWidth)),
                        block([name_of](std::span<const Value> a) {
                          return Value(padded(name_of(a.empty() ? 0 : static_cast<int>(a[0].num_or(0))).name, kNameWidth));
                        })),
       ui::H_NEWLCOLUMN(Value("Impl."), block([name_of](std::span<const Value> a) {
                          return Value(name_of(a.empty() ? 0 : static_cast<int>(a[0].num_or(0))).is_default ? "DA   "
                                                                                                              : "     ");
                        }))}));
  // Ten rows around the middle of the screen: with a last row of 24 the window runs from 7 to 16.
  // The lower bound of 0 keeps it on a short screen.
  const int top = std::max(0, xb::screen().max_row() / 2 - 5);
  const Value w = ui::H_NEWLISTWINDOW("", Value(top), Value(), Value(top + 9), Value(""), Value(), columns, state);
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                   ui::returning(Value(true))));
  if (!ui::H_POPUPWINDOW(w).logical_or(false)) return;
  const int chosen = ui::ListState(state).current();
  // Choosing the blank first entry types no text, just the clearing key and Enter, so it empties
  // the field.
  if (chosen >= 1 && chosen <= count) type_choice(xb::rtrim(st.printers[chosen - 1].name));
}

bool page_range_valid() {
  const PrintObject o = object();
  if (!ui::form::H_VALRANGE(Value(0), Value(999))) return false;
  // Shared by both page fields. A last page of 0 skips the comparison: 5 to 0 passes, while 5 to 3
  // is refused.
  return ui::form::H_VALID(o.last_page() == 0 || o.page() <= o.last_page(), "Prima pagina > Ultima pagina");
}

bool printer_type_valid() {
  PrintObject o = object();
  if (!ui::form::H_VALID(VF_PRTS(o.printer_type()), "Tip imprimanta INEXISTENTA !")) return false;
  // A new type can change the font name, the line density and the printer field, so these are
  // worked out first and the whole form is drawn afterwards.
  X_VALPRTS(o);
  redisplay();
  return true;
}

// The Windows printer field's check.
bool printer_name_valid() {
  const DialogState& st = dialog_state();
  if (!st.printer_required) return true;
  // The whole name must match here, unlike the containment used to preselect a printer. Because
  // the list starts with a blank entry, a blank name also passes.
  const std::string typed = upper(xb::trim(st.printer_name));
  const bool known = std::any_of(st.printers.begin(), st.printers.end(), [&](const platform::SystemPrinter& p) {
    return upper(xb::trim(p.name)) == typed;
  });
  return ui::form::H_VALID(known, "Imprimanta eronata !");
}

// The layout asked of the printer and paper types by the dialog's values.
LayoutRequest layout_request(const PrintObject& o, const PrinterType& t, const PaperType& p) {
  // Page length and width come from the dialog's state, margins and text width from the object.
  // X_VALPRINT writes the worked-out length and width back to the state, so a later request starts
  // from those.
  const DialogState& st = dialog_state();
  LayoutRequest r;
  r.printer = t.caps();
  r.paper = p.size;
  r.lpi = o.line_density();
  r.page_length = st.page_length;
  r.page_width = st.page_width;
  r.width = o.width();
  r.odd = {o.left_odd(), o.right_odd()};
  r.even = {o.left_even(), o.right_even()};
  return r;
}

// The character density the job will go out at with the values shown: the
// one the layout picks when the types are known, else (and while the job
// runs, the type tables closed) the object's.
int planned_cpi() {
  const PrintObject o = object();
  xb::table::WorkAreas& areas = xb::table::work_areas();
  if (!areas.find(std::string_view("prts")) || !areas.find(std::string_view("paps"))) return o.char_density();
  if (!VF_PRTS(o.printer_type()) || !VF_PAPS(o.paper_type())) return o.char_density();
  const LayoutResult result = work_out_layout(layout_request(o, printer_type_of(prts()), paper_type_of(paps())));
  return result.layout ? result.layout->cpi : o.char_density();
}

bool lpi_valid() {
  const PrintObject o = object();
  PrinterType t;
  // With no record found, the test below runs on a default PrinterType. Otherwise 6 or 8 passes
  // only if the printer has a sequence for that density.
  if (VF_PRTS(o.printer_type())) t = printer_type_of(prts());
  const int lpi = o.line_density();
  return ui::form::H_VALID((lpi == 6 && !t.lpi6.empty()) || (lpi == 8 && !t.lpi8.empty()),
                           "Densitate rinduri: 6 sau 8 lpi !");
}

// Adds labels and fields in window order. The blocks go through dialog_state() and object() and
// capture neither the object nor the local state, because they go on running after this function
// returns. DEST must stay the last item, since its entry block is attached to the last element.
Value build_items(PrintObject& o) {
  DialogState& st = dialog_state();
  auto items = xb::make_array();
  auto add_say = [&](int row, int col, std::function<std::string()> text) {
    items->items.push_back(say(row, col, std::move(text)));
  };
  auto add_field = [&](const Field& f) {
    items->items.emplace_back(std::static_pointer_cast<xb::Object>(make_field(f)));
  };
  const auto fixed = [](std::string s) { return [s] { return s; }; };
  add_say(0, 1, fixed("Cod lista:"));
  add_field({0, 17, text_var([] { return dialog_state().code_field; }, [](const std::string& s) { dialog_state().code_field = s; }),
             "CODE", "", ui::form::kSkipped, nullptr, nullptr});
  add_say(1, 1, fixed("Tip imprimanta:"));
  add_field({1, 17, text_var([] { return padded(object().printer_type(), 10); },
                             [](const std::string& s) { object().set_printer_type(padded(s, 10)); }),
             "PRTS", "@!", ui::form::kValid, printer_type_valid,
             [] { HLP_PRTS(Value(), Value(), Value(), Value()); }});
  add_say(2, 1, fixed("Tip hartie:"));
  add_field({2, 17, text_var([] { return padded(object().paper_type(), 10); },
                             [](const std::string& s) { object().set_paper_type(padded(s, 10)); }),
             "PAPS", "@!", ui::form::kValid,
             [] { return ui::form::H_VALID(VF_PAPS(object().paper_type()), "Tip hartie INEXISTENTA !"); },
             [] { HLP_PAPS(Value(), Value(), Value(), Value()); }});
  add_say(3, 1, fixed("Font:"));
  add_field({3, 17, number_var([] { return dialog_state().font; },
                               [](int n) {
                                 // The typed number is kept in the state even when wrong, so the
                                 // check can see and refuse it. The object takes it only from 1 to
                                 // 4: if 7 is typed over font 2, the state holds 7 and the object
                                 // still 2. X_VALPRTS depends on this when it uses the object's
                                 // font as an index.
                                 dialog_state().font = n;
                                 // set_font takes the number together with the four sequences, so
                                 // the present sequences are handed back unchanged.
                                 PrintObject p = object();
                                 p.set_font(n >= 1 && n <= 4 ? n : p.font(),
                                            {p.font_sequence(1), p.font_sequence(2), p.font_sequence(3),
                                             p.font_sequence(4)});
                               }),
             "FONT", "9", ui::form::kValid,
             [] {
               const int f = dialog_state().font;
               if (!ui::form::H_VALID(f >= 1 && f <= 4, "Font: 1, 2, 3 sau 4 !")) return false;
               PrintObject p = object();
               X_VALPRTS(p);
               redisplay();
               return true;
             },
             font_list});
  // Padded to a fixed 23 columns so that a shorter font name wipes out a longer one shown before.
  add_say(3, 19, [] { return padded("-> " + dialog_state().font_name, 23); });
  // The gaps in this label leave column 17 for the density digit and columns 24 and 25 for the
  // characters per inch drawn by the items that follow.
  add_say(4, 1, fixed("Densitate:       lpi x   cpi"));
  add_field({4, 17, number_var([] { return object().line_density(); },
                               [](int n) { object().set_line_density(n, object().line_density_sequence()); }),
             "LPI", "9", ui::form::kValid, lpi_valid, X_VIEWFORMAT});
  add_say(4, 24, [] {
    // Worked out again at each display, so the figure follows changes of printer, paper and line
    // density before the dialog is accepted.
    std::string s = std::to_string(planned_cpi());
    return std::string(s.size() < 2 ? 2 - s.size() : 0, ' ').append(s);
  });
  add_say(5, 1, fixed("Format pagina:       x"));
  add_say(5, 17, [] {
    std::string s = std::to_string(dialog_state().page_length);
    return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ').append(s);
  });
  add_say(5, 25, [] {
    std::string s = std::to_string(dialog_state().page_width);
    return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ').append(s);
  });
  add_say(6, 1, fixed("Nr.pagina:"));
  // The page fields start out skipped and X_VALDEST opens them when the destination allows a page
  // range. The Z in the picture shows 0 as blanks.
  add_field({6, 17, number_var([] { return object().page(); }, [](int n) { object().set_page(n); }), "FIRSTPG",
             "@Z 9999", ui::form::kSkipped, page_range_valid, nullptr});
  add_say(6, 22, [] { return dialog_state().dash; });
  add_field({6, 25, number_var([] { return object().last_page(); }, [](int n) { object().set_last_page(n); }),
             "LASTPG", "@Z 9999", ui::form::kSkipped, page_range_valid, nullptr});
  add_say(7, 1, fixed("Lista sumara ?"));
  // When the object's summary value is NIL the list has no such choice, and the field is skipped.
  add_field({7, 17, text_var([] { return dialog_state().summary; }, [](const std::string& s) { dialog_state().summary = s; }),
             "SUMMARY", "@!", o.summary().is_nil() ? ui::form::kSkipped : ui::form::kValid,
             [] {
               const std::string s = xb::trim(dialog_state().summary);
               return ui::form::H_VALID(s == "D" || s == "N", "Eronat, tastati: D,N");
             },
             nullptr});
  add_say(8, 1, fixed("Imprimanta:"));
  // The S25 picture scrolls the 50-character name inside 25 columns, so it fits the window.
  add_field({8, 17, text_var([] { return dialog_state().printer_name; },
                             [](const std::string& s) { dialog_state().printer_name = padded(s, kNameWidth); }),
             "PRINTER", "@S25", st.printer_required ? ui::form::kValid : ui::form::kSkipped, printer_name_valid,
             printer_list});
  add_say(9, 1, fixed("Destinatia:"));
  add_field({9, 17, text_var([] { return dialog_state().destination; },
                             [](const std::string& s) { dialog_state().destination = padded(s, 10); }),
             "DEST", "@!", xb::trim(st.destination).empty() ? ui::form::kNotFilled : ui::form::kValid,
             [] {
               PrintObject p = object();
               // The check may switch the page fields, the dash and the shown code, so the form is
               // drawn again whether or not the destination was accepted.
               const bool ok = X_VALDEST(p);
               redisplay();
               return ok;
             },
             destination_list});
  // An empty destination opens its list on entry.
  xb::get_of(items->items.back())->pre_block = block([](std::span<const Value>) {
    if (xb::trim(dialog_state().destination).empty()) destination_list();
    // Entry is allowed even if the list was left with Esc; the destination can then be typed by
    // hand.
    return Value(true);
  });
  return Value(items);
}

}  // namespace

DialogState& dialog_state() { return xb::rt().state<DialogState>(); }

std::string X_FIRSTLOWER(std::string_view text) {
  std::string s(text);
  // The casts to unsigned char are required because the ctype functions are undefined for negative
  // char values, which accented letters can give. A text of one letter is left as it is.
  if (s.size() >= 2 && std::isupper(static_cast<unsigned char>(s[0])) && std::islower(static_cast<unsigned char>(s[1])))
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

std::string printer_list_path() {
  return services::alias_path("tmp") + "PRINTR" + services::H_STATID() + ".TXT";
}

std::vector<platform::SystemPrinter> dialog_printers() {
  // Several places rely on this blank entry at index 0: searches start from 1, a size above 1
  // means real printers exist, and a blank name passes the printer check.
  std::vector<platform::SystemPrinter> out = {{std::string(kNameWidth, ' '), false}};
  std::vector<platform::SystemPrinter> found;
  if (xb::rt().state<platform::Edition>().linux_utility) {
    const auto& list = platform::cached_printer_list(printer_list_path());
    const std::string def = platform::GETDEFAULTPRINTER(list);
    // When the list names no default, the empty test stops a printer with an empty first field
    // from being marked.
    for (const platform::ListedPrinter& p : platform::GETPRINTERS(list, true, false))
      found.push_back({p.fields[0], !def.empty() && p.fields[0] == def});
  } else {
    found = platform::cups_printers();
  }
  for (platform::SystemPrinter& p : found) {
    const std::string name = xb::trim(p.name);
    if (name.empty() || name.size() > kNameWidth) continue;
    out.push_back({padded(name, kNameWidth), p.is_default});
  }
  return out;
}

// Brings font name, line density and printer field in line with the object's printer type. It must
// follow the filling of st.printers. It also runs after a font change, and each run with a known
// type picks the system printer afresh, replacing one chosen by hand.
void X_VALPRTS(PrintObject& o) {
  DialogState& st = dialog_state();
  const bool known = VF_PRTS(o.printer_type());
  if (!known) {
    const int lpi = o.line_density();
    // Without a printer record there is nothing to compare with, so the density is merely brought
    // to 6 unless it is already 6 or 8.
    if (lpi != 6 && lpi != 8) o.set_line_density(6, o.line_density_sequence());
    st.font_name.clear();
    st.printer_required = false;
    set_status("PRINTER", ui::form::kSkipped);
    return;
  }
  const PrinterType t = printer_type_of(prts());
  // Fonts count from 1 and the names from 0, so the object's font must lie between 1 and 4 here.
  st.font_name = t.font_names[static_cast<std::size_t>(o.font() - 1)];
  const int lpi = o.line_density();
  // Moves to the other density when the printer lacks a sequence for the present one. Both tests
  // use the value read beforehand, so a change from 6 to 8 is not turned back by the second. If
  // neither sequence exists, lpi_valid refuses the field later.
  if (lpi == 6 && t.lpi6.empty()) o.set_line_density(8, o.line_density_sequence());
  else if (lpi == 8 && t.lpi8.empty()) o.set_line_density(6, o.line_density_sequence());
  st.sini = X_SPLIT_SINI("", t.sini);
  // More than one entry, because the first is the blank one.
  const bool real_printers = st.printers.size() > 1;
  const std::string system = xb::trim(st.sini.system);
  // A system printer is needed in two cases: the system is exactly "DOS", its flag is set and
  // printers were found; or the system begins with "WI", whether printers were found or not.
  st.printer_required = (real_printers && system == "DOS" && st.sini.flag) || system.rfind("WI", 0) == 0;
  if (st.printer_required) {
    std::string name;
    const std::string stored = xb::trim(st.sini.name);
    for (std::size_t i = 1; i < st.printers.size() && name.empty(); ++i) {
      // The first hit wins. With no stored name the default printer is taken, otherwise the first
      // whose name contains the stored text; without a hit the name stays blank.
      if (stored.empty() ? st.printers[i].is_default : contains_nocase(st.printers[i].name, stored))
        name = st.printers[i].name;
    }
    st.printer_name = padded(name, kNameWidth);
  } else {
    st.printer_name = padded(xb::trim(st.sini.name), kNameWidth);
  }
  // Must come after the choice above, which would otherwise put a printer name back while the
  // destination is the screen.
  if (xb::trim(st.destination).rfind("ECRAN", 0) == 0) st.printer_name = std::string(kNameWidth, ' ');
  set_status("PRINTER", st.printer_required ? ui::form::kValid : ui::form::kSkipped);
}

bool X_VALDEST(PrintObject& o) {
  DialogState& st = dialog_state();
  const std::string d = upper(xb::trim(st.destination));
  // Only the code shown changes here. The object keeps its own until X_VALPRINT, so going from
  // ECRAN back to another destination shows the original code again.
  const std::string code = padded(o.code(), 8);
  // Opens or closes both page fields together and shows or hides the dash between them.
  auto pages = [&](bool shown) {
    set_status("FIRSTPG", shown ? ui::form::kValid : ui::form::kSkipped);
    set_status("LASTPG", shown ? ui::form::kValid : ui::form::kSkipped);
    st.dash = shown ? "-" : " ";
  };
  if (d.rfind("DISC", 0) == 0) {
    o.set_destination("D");
    st.code_field = code;
    pages(false);
  } else if (d.rfind("IMPRIMANTA", 0) == 0) {
    o.set_destination("P");
    st.code_field = code;
    pages(true);
  } else if (d.rfind("ECRAN", 0) == 0) {
    // The screen shares "D" with the disk; what tells it apart is the code, "ECRAN" plus the
    // station id brought to 8 characters. A station id of "07" would give "ECRAN07" and one blank.
    o.set_destination("D");
    st.code_field = padded("ECRAN" + services::H_STATID(), 8);
    pages(true);
  } else {
    ui::form::H_VALID(false, "Destinatie eronata !");
    // A blank or unknown text opens the list. Returning false keeps the cursor in the field, where
    // the keys queued by the choice are then read.
    destination_list();
    return false;
  }
  return true;
}

namespace {

// The bytes of an escape text; a malformed one warns once per acceptance.
struct Converter {
  std::string code;
  bool warned = false;
  std::string operator()(const std::string& field, const std::string& text) {
    // A malformed text is reported but still converted. One Converter serves a whole X_VALPRINT
    // call, so just the first bad field is named.
    if (!escape_text_valid(text) && !warned) {
      warned = true;
      ui::H_MESWAR("Secventa eronata: " + field + " (" + xb::trim(code) + ") !", 0.0);
    }
    return X_CVSECV(text);
  }
};

}  // namespace

// Loads the object in stages: the printer's sequences, then the layout, then the destination, then
// the page figures. Sequences are already stored when the layout is refused, and they are loaded
// anew at the next attempt.
bool X_VALPRINT(PrintObject& o) {
  DialogState& st = dialog_state();
  if (!VF_PRTS(o.printer_type()) || !VF_PAPS(o.paper_type())) return false;
  const PrinterType t = printer_type_of(prts());
  const PaperType p = paper_type_of(paps());
  Converter cv{t.code};
  SiniParts parts = st.sini;
  // The chosen printer name goes into a copy, so the state keeps the stored name that destination
  // and printer checks still read.
  parts.name = st.printer_name;
  o.set_init_sequence(cv("SINI", X_MERGE_SINI("", parts)));
  o.set_conversion_table(t.cvtbl.empty() ? std::string() : cv("CVTBL", t.cvtbl));
  const char* font_fields[] = {"SF1", "SF2", "SF3", "SF4"};
  std::array<std::string, 4> fonts;
  for (int i = 0; i < 4; ++i) fonts[i] = cv(font_fields[i], t.fonts[i]);
  o.set_font(o.font(), fonts);
  // The on or off setting of each toggle is kept; just its two sequences are replaced by those of
  // the printer type.
  o.set_toggle(0, {o.toggle(0).on, cv("SBLD1", t.bold_on), cv("SBLD0", t.bold_off)});
  o.set_toggle(1, {o.toggle(1).on, cv("SITL1", t.italic_on), cv("SITL0", t.italic_off)});
  o.set_toggle(2, {o.toggle(2).on, cv("SUND1", t.under_on), cv("SUND0", t.under_off)});
  const int lpi = o.line_density();
  o.set_line_density(lpi, cv(lpi == 8 ? "S8LPI" : "S6LPI", t.lpi_text(lpi)));

  const LayoutResult result = work_out_layout(layout_request(o, t, p));
  if (!result.layout) {
    ui::H_MESERR(result.refusal, 0.0);
    // After a refusal the length returns to the object's value. The width returns to its opening
    // value only when the refusal begins with "Lat.". False makes read_print_dialog run the window
    // again.
    st.page_length = o.page_length();
    if (result.refusal.rfind("Lat.", 0) == 0) st.page_width = st.initial_page_width;
    redisplay();
    return false;
  }
  const Layout& l = *result.layout;
  st.page_length = l.page_length;
  st.eject = l.eject;
  static const char* cpi_fields[] = {"S10CPI", "S12CPI", "S17CPI", "S20CPI"};
  // Densities 10, 12 and 17 map to indexes 0, 1 and 2, and whatever else the layout gives is named
  // as S20CPI. The name serves the warning text.
  const int cpi_index = l.cpi == 10 ? 0 : l.cpi == 12 ? 1 : l.cpi == 17 ? 2 : 3;
  o.set_char_density(l.cpi, cv(cpi_fields[cpi_index], t.cpi_text(l.cpi)));
  o.set_margins(l.margins.odd.left, l.margins.odd.right, l.margins.even.left, l.margins.even.right);
  // An eject mode already set in the object takes precedence; the layout's is used just for NIL.
  if (o.eject_mode().is_nil()) o.set_eject_mode(l.eject);

  const std::string d = upper(xb::trim(st.destination));
  if (d.rfind("DISC", 0) == 0 || d.rfind("IMPRIMANTA", 0) == 0) {
    o.set_destination(d.rfind("DISC", 0) == 0 ? "D" : "P");
    o.set_code(padded(o.code(), 8));
  } else if (d.rfind("ECRAN", 0) == 0) {
    o.set_destination("D");
    o.set_code(padded("ECRAN" + services::H_STATID(), 8));
    if (!o.eject_mode().is_number()) o.set_eject_mode(Value(false));
    // The screen gets no printer codes: type, sequences and margins are emptied while the font
    // number, densities and toggle settings stay. This has to follow the layout and sequence
    // steps, which would otherwise fill them again.
    o.set_printer_type("");
    o.set_init_sequence("");
    o.set_conversion_table("");
    o.set_font(o.font(), {"", "", "", ""});
    o.set_line_density(o.line_density(), "");
    o.set_char_density(o.char_density(), "");
    for (int i = 0; i < 3; ++i) o.set_toggle(i, {o.toggle(i).on, "", ""});
    o.set_margins(0, 0, 0, 0);
  }
  // Computed after the margins are final. With even margins 4 and 6, odd margins 5 and 3 and a
  // text width of 80, the result is 10 + 80 = 90; for the screen it is just the text width.
  st.page_width = std::max(o.left_even() + o.right_even(), o.left_odd() + o.right_odd()) + o.width();
  o.set_first_page(o.page());
  o.set_page_length(st.page_length);
  // NIL marks a list without a summary choice and must stay NIL, so a logical is written only when
  // one was there.
  if (!o.summary().is_nil()) o.set_summary(Value(xb::trim(st.summary) == "D"));
  return true;
}

Value X_PRINTWINDOW(PrintObject& o) {
  xb::table::WorkAreas& areas = xb::table::work_areas();
  if (!areas.find(std::string_view("prts")) || !areas.find(std::string_view("paps"))) return {};
  DialogState& st = dialog_state();
  // Clears what an earlier dialog left, items and window included. The object must be set straight
  // after, because object() and the item blocks work through it.
  st = DialogState{};
  st.object = o.array();
  const std::string dest = o.destination();
  // P is looked for before D, so a destination containing both opens as IMPRIMANTA. With neither,
  // the field is blank and its list opens on entry.
  st.destination = dest.find('P') != std::string::npos   ? "IMPRIMANTA"
                   : dest.find('D') != std::string::npos ? "DISC      "
                                                         : std::string(10, ' ');
  st.printers = dialog_printers();
  st.code_field = padded(o.code(), 8);
  st.page_length = o.page_length();
  st.initial_page_width = st.page_width =
      std::max(o.left_even() + o.right_even(), o.left_odd() + o.right_odd()) + o.width();
  st.font = o.font();
  st.summary = o.summary().is_nil() ? " " : o.summary().logical() ? "D" : "N";

  // The result holds indexes into the rows, negative for no match. The two lists read next must
  // come from the same tables in the same order for those indexes to fit.
  const Pairing pair = pair_types(printer_rows(prts()), paper_rows(paps()), xb::trim(o.printer_type()),
                                  xb::trim(o.paper_type()), o.page_length(), st.page_width, o.line_density());
  const std::vector<TypeRow> printers = printer_rows(prts());
  const std::vector<TypeRow> papers = paper_rows(paps());
  o.set_printer_type(pair.printer < 0 ? std::string(10, ' ') : padded(printers[pair.printer].code, 10));
  o.set_paper_type(pair.paper < 0 ? std::string(10, ' ') : padded(papers[pair.paper].code, 10));
  // A density of 0 means the pairing asks for no change.
  if (pair.lpi) o.set_line_density(pair.lpi, o.line_density_sequence());
  // Must run before build_items, which takes the printer field's first status from
  // printer_required.
  X_VALPRTS(o);
  // A first page of 0 or 1 becomes 0 and is shown blank, while 5 stays 5. X_VALPRINT copies the
  // field back to the first page.
  o.set_page(o.first_page() > 1 ? o.first_page() : 0);

  st.items = build_items(o);
  if (pair.printer < 0) {
    ui::form::GetCargo::of(*field_named("PRTS")).set_status(ui::form::kNotFilled);
  }
  if (pair.paper < 0) ui::form::GetCargo::of(*field_named("PAPS")).set_status(ui::form::kNotFilled);
  const xb::Screen& s = xb::screen();
  // Centres the window: on 25 rows and 80 columns, 14 by 45 gives row 5 and column 17. The bound
  // of 0 covers smaller screens.
  const int top = std::max(0, (s.max_row() + 1 - kRows) / 2);
  const int left = std::max(0, (s.max_col() + 1 - kCols) / 2);
  const std::string title = "Listare " + xb::trim(X_FIRSTLOWER(o.name()));
  const int start = pair.printer < 0 ? 2 : pair.paper < 0 ? 3 : ui::form::item_count(st.items);
  st.window = ui::form::H_NEWGETWINDOW("", Value(top), Value(left), Value(top + kRows - 1), Value(left + kCols - 1),
                                       Value(title), Value(), st.items, ui::make_record({Value(start)}));
  return st.window;
}

bool read_print_dialog(PrintObject& o) {
  while (true) {
    const Value r = ui::H_RUNWINDOW();
    // Leaving without acceptance ends the loop with false. An acceptance that X_VALPRINT refuses
    // starts the same window again with the values as they stand.
    if (!r.logical_or(false)) return false;
    if (X_VALPRINT(o)) return true;
  }
}

void X_PRINTMONIT(const PrintObject& o) {
  DialogState& st = dialog_state();
  // Compares the arrays themselves: a job printing with an object other than the dialog's must not
  // draw over this form.
  if (st.object != o.array()) return;
  redisplay();
}

void register_print_dialog_functions(xb::Registry& r) {
  // The printer list file's routines, over the list the dialog reads.
  r.add("GETPRINTERS", [](xb::Args& a) {
    std::vector<Value> out;
    const auto& list = platform::cached_printer_list(printer_list_path());
    for (const platform::ListedPrinter& p : platform::GETPRINTERS(list, a.logical(0, false), a.logical(1, false))) {
      // A printer with a single field is returned as a plain string, one with several as an array
      // of its fields, so the result can mix both shapes.
      if (p.fields.size() == 1) {
        out.emplace_back(p.fields[0]);
        continue;
      }
      std::vector<Value> fields(p.fields.begin(), p.fields.end());
      out.emplace_back(xb::make_array(std::move(fields)));
    }
    return Value(xb::make_array(std::move(out)));
  });
  r.add("GETDEFAULTPRINTER", [](xb::Args&) {
    return Value(platform::GETDEFAULTPRINTER(platform::cached_printer_list(printer_list_path())));
  });
  // Wraps a function so that its print object is the first argument when that is an array, and the
  // variable X_OPRINT otherwise. If neither is a print object the call returns false and the
  // function is not run.
  auto with_object = [](const std::function<Value(PrintObject&)>& f) {
    return [f](xb::Args& a) -> Value {
      Value v = a[0];
      if (!v.is_array()) v = xb::rt().vars.get("X_OPRINT");
      std::optional<PrintObject> o = PrintObject::of(v);
      if (!o) return Value(false);
      return f(*o);
    };
  };
  r.add("X_PRINTWINDOW", [](xb::Args&) {
    // Takes no object argument, unlike the wrapped functions: it works on X_OPRINT and returns NIL
    // when that holds no print object.
    std::optional<PrintObject> o = PrintObject::of(xb::rt().vars.get("X_OPRINT"));
    return o ? X_PRINTWINDOW(*o) : Value();
  });
  r.add("X_VALPRTS", with_object([](PrintObject& o) {
          X_VALPRTS(o);
          return Value(true);
        }));
  r.add("X_VALDEST", with_object([](PrintObject& o) { return Value(X_VALDEST(o)); }));
  r.add("X_VALPRINT", with_object([](PrintObject& o) { return Value(X_VALPRINT(o)); }));
  r.add("X_PRINTMONIT", with_object([](PrintObject& o) {
          X_PRINTMONIT(o);
          return Value();
        }));
  r.add("X_VIEWFORMAT", [](xb::Args&) {
    X_VIEWFORMAT();
    return Value();
  });
}

}  // namespace print
