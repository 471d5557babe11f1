/*
 * Builds the two browses over the formula table cmpf, one for calculation formulas and one for
 * export formulas. Each builder makes its columns, with a hidden key column first that limits the
 * rows to one field and kind, puts the area on the first matching formula and hands over to
 * formula_window for the frame and keys. The column blocks read whatever record cmpf stands on
 * when they are called. X_OPER decides both the starting filter and whether the changing keys are
 * offered, so it must be set before a browse is built.
 */
#include "engine/formula_window.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/export_formula_text.h"
#include "engine/formula_catalog_reads.h"
#include "engine/formula_form.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace engine {

namespace {

using ui::browse::H_NEWFCOLUMN;
using xb::Value;
using xb::table::WorkArea;

// Stands in the first titled column of a row whose FCALC cannot be read as operand lists.
constexpr const char* kMalformedExport = "de structura in formula de export !";

WorkArea& formula_window_area() { return xb::table::aliased_table("cmpf"); }

// The raw field is returned untrimmed; the key column joins three such fields and compares them by
// position.
std::string formula_window_field(const char* name) {
  WorkArea& a = formula_window_area();
  return std::string(a.raw(a.field_index(name)));
}

Value formula_window_text(std::string text) { return Value(std::move(text)); }

// "Formula calcul" (14 characters) in a width of 61 gets 23 blanks before it. Text wider than the
// column gets none.
std::string formula_window_centred(const std::string& text, int width) {
  const int left = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return xb::padded(std::string(static_cast<std::size_t>(left), ' ') + text, static_cast<std::size_t>(std::max(width, 1)));
}

// The hidden key column: the browse keeps to the rows beginning with the
// field and kind.
Value formula_key_column(const std::string& prefix) {
  return H_NEWFCOLUMN(Value("Cheie"), ui::native([](std::span<const Value>) {
                        return formula_window_text(formula_window_field("COMP") + formula_window_field("FEXP") +
                                                   formula_window_field("TIPF"));
                      }),
                      Value(""), Value("NL"), ui::native([](std::span<const Value> a) {
                        // The block gets the row's key and the filter text and passes keys that
                        // begin with it. An empty filter passes every row, and a key shorter than
                        // the filter fails.
                        const std::string v = a.empty() ? std::string() : a[0].str_or();
                        const std::string t = a.size() < 2 ? std::string() : a[1].str_or();
                        return Value(v.compare(0, t.size(), t) == 0);
                      }),
                      Value(prefix), Value(1), Value());
}

// The column's block owns the value function, so whatever that function captures lives as long as
// the column.
Value formula_text_column(const std::string& heading, std::function<std::string()> value, const std::string& picture) {
  return H_NEWFCOLUMN(Value(heading), ui::native([value = std::move(value)](std::span<const Value>) {
                        return formula_window_text(value());
                      }),
                      Value(picture), Value(""), Value(), Value(""), Value(), Value());
}

// The row's first list, parsed once for all the columns of a painted row.
struct ParsedRow {
  std::uint32_t recno = 0;
  std::string text;
  std::optional<ExportOperands> operands;
  // Kept apart from operands, because an empty operands is also the remembered result for a
  // malformed row.
  bool parsed = false;

  const std::optional<ExportOperands>& of_current() {
    WorkArea& a = formula_window_area();
    const std::string now = formula_window_field("FCALC");
    // The text is compared as well as the record number, so a formula edited in place is parsed
    // again.
    if (!parsed || a.recno() != recno || now != text) {
      recno = a.recno();
      text = now;
      operands = read_export_operands(text, 1);
      // A faulty second list marks the whole row malformed, although only the first is displayed.
      if (operands && !read_export_operands(text, 2)) operands.reset();
      parsed = true;
    }
    return operands;
  }
};

std::string formula_window_prefix() {
  const Value op = xb::rt().vars.exists("X_OPER") ? xb::rt().vars.get("X_OPER") : Value();
  // An add starts on a blank key, so formulas of existing fields stay out until follow_field sets
  // the real one.
  if (op.str_or() == "A") return std::string(8, ' ');
  return formula_field_id() + formula_kind();
}

// The browse on the field's first formula of the kind.
void formula_window_first() {
  // Unlike first_formula in the pane, this leaves order 1 and the found row in place, as the
  // browse is to start there.
  const ui::AreaSelection selected("cmpf");
  WorkArea& a = formula_window_area();
  a.set_order(1);
  xb::SettingGuard soft(xb::rt().settings.softseek, true);
  a.seek(Value(formula_field_id() + formula_kind()), true);
}

// The row operations ask this first. On an empty browse it beeps and their key blocks return true
// without running the operation; without a browse to ask, the check passes.
bool on_formula_or_beep() {
  const Value browse = formula_browse();
  if (ui::browse::is_browse(browse) && ui::browse::browse_is_empty(browse)) {
    ui::H_BEEPKEY();
    return false;
  }
  return true;
}

Value formula_window(const Value& columns, int top, bool full_keys) {
  const xb::Screen& s = xb::screen();
  const Value w = ui::browse::H_NEWFILEWINDOW("", Value(top), Value(0), Value(s.max_row() - 1), Value(s.max_col()),
                                              Value(""), Value(), columns,
                                              ui::make_record({Value("cmpf"), Value(1), Value(1), Value(1)}));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire", ui::returning(Value(true))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kTab), "Tab        - Salt la fereastra de sus",
                                   ui::returning(Value(true))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kShiftTab), "Shift Tab  - Salt la fereastra de sus",
                                   ui::returning(Value(true))));
  // w is captured by reference only for the calls made in this function; the block stored in a key
  // keeps just its own copy of fn.
  const auto key_of = [&w](int code, const char* help, std::function<bool()> fn) {
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(code), help, ui::native([fn = std::move(fn)](std::span<const Value>) {
                                       return Value(fn());
                                     })));
  };
  key_of(xb::key::alt('V'), "Alt V      - Vizualizare formula", [] { return !on_formula_or_beep() || CMPF_VIEW(); });
  if (full_keys) {
    key_of(xb::key::alt('M'), "Alt M      - Modificare formula", [] { return !on_formula_or_beep() || CMPF_EDIT(); });
    // Adding needs no current row, so this key skips the empty-browse check that copying makes.
    key_of(xb::key::alt('A'), "Alt A      - Adaugare formula", [] { return CMPF_ADD("r"); });
    key_of(xb::key::alt('C'), "Alt C      - Copiere formula", [] { return !on_formula_or_beep() || CMPF_ADD("o"); });
    key_of(xb::key::alt('S'), "Alt S      - Stergere formula", [] { return !on_formula_or_beep() || CMPF_DELETE(); });
    key_of(xb::key::f_key(10), "F10        - Meniu de operatii", [] { return ui::browse::X_F10("VEAoD"); });
  } else {
    key_of(xb::key::f_key(10), "F10        - Meniu de operatii", [] { return ui::browse::X_F10("V"); });
  }
  // A caller that wants the window reachable by name declares the variable beforehand; otherwise
  // nothing is stored.
  if (xb::rt().vars.exists(kFormulaBrowseVariable)) xb::rt().vars.assign(kFormulaBrowseVariable, w);
  return w;
}

// Any other X_OPER, or none at all, leaves the browse for viewing only.
bool field_editor_changes() {
  const std::string op = xb::rt().vars.exists("X_OPER") ? xb::rt().vars.get("X_OPER").str_or() : std::string();
  return op == "E" || op == "A";
}

}  // namespace

Value CMPF_WFILE(bool view_only) {
  const int max_col = xb::screen().max_col();
  // On a screen whose last column is 79 this gives 61; a very narrow screen still gets 1.
  const int formula_width = std::max(1, max_col - 18);
  xb::ArrayPtr columns = xb::make_array();
  // The key column has to stay first, since the pane changes the filter through item 1.
  columns->items.push_back(formula_key_column(formula_window_prefix()));
  columns->items.push_back(formula_text_column(
      "   Conditia    ", [] { return formula_window_field("TIPF").substr(0, 15); }, "@!"));
  columns->items.push_back(formula_text_column(
      formula_window_centred("Formula calcul", formula_width),
      [formula_width] { return xb::padded(formula_window_field("FCALC"), static_cast<std::size_t>(formula_width)); },
      "@X"));
  formula_window_first();
  // Both conditions must hold for the changing keys: an editor that edits or adds, and a caller
  // that did not ask for viewing only.
  return formula_window(Value(columns), 17, field_editor_changes() && !view_only);
}

Value CMPE_WFILE() {
  const int max_col = xb::screen().max_col();
  xb::ArrayPtr columns = xb::make_array();
  columns->items.push_back(formula_key_column(formula_window_prefix()));
  columns->items.push_back(formula_text_column(
      "     Conditia     ", [] { return xb::padded(formula_window_field("TIPF"), 18); }, "@!"));
  const ExportTitles titles = CMPE_GETTITLE(formula_kind(), false);
  // Positions are kept rather than titles, because the same index later picks the operand out of
  // the parsed row.
  std::vector<std::size_t> titled;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (!titles[i].empty()) titled.push_back(i);
  }
  const int room = std::max(0, max_col - 19);
  // Each column needs 20 characters; with a last column of 79 the room is 60 and three fit.
  // Further titled columns are dropped from the end.
  const std::size_t most = static_cast<std::size_t>(room / 20);
  if (titled.size() > most) titled.resize(most);
  if (!titled.empty()) {
    const int count = static_cast<int>(titled.size());
    const int width = std::max(1, room / count - 1);
    // The remainder goes to the first column. With room 80 and three columns, width is 25 and the
    // remainder 80 % 26 = 2, so they take 27, 25 and 25 plus one character each, 80 in all.
    const int first_extra = room % (width + 1);
    // One parse serves all the columns of a row; the blocks share this object, which lives as long
    // as they do.
    const auto parsed = std::make_shared<ParsedRow>();
    for (std::size_t c = 0; c < titled.size(); ++c) {
      const int w = width + (c == 0 ? first_extra : 0);
      const std::size_t index = titled[c];
      const bool first_column = c == 0;
      columns->items.push_back(formula_text_column(
          formula_window_centred(titles[index], w),
          [parsed, index, w, first_column] {
            const std::optional<ExportOperands>& ops = parsed->of_current();
            // The message appears once per row; the other columns stay blank.
            if (!ops) return xb::padded(first_column ? kMalformedExport : "", static_cast<std::size_t>(w));
            return xb::padded((*ops)[index], static_cast<std::size_t>(w));
          },
          "@X"));
    }
  }
  // The area is positioned before the window is made, and only after the titles have been read.
  formula_window_first();
  return formula_window(Value(columns), 8, field_editor_changes());
}

}  // namespace engine
