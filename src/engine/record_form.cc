/*
 * Turns field descriptors into an input form and runs it until the record is accepted or given up.
 * build_form picks the current file's fields marked for the screen, lays them out and gives each
 * input its help, status and leaving block. read_form pops up the finished window and passes an
 * accepted record to check_accepted_record, whose result ends the loop or runs the form again.
 * Field values live in runtime variables named by the field ids, and X_OPER, which has to be set
 * beforehand, steers statuses, title and recalculation.
 */
#include "engine/record_form.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "framework/services/error_site.h"
#include "engine/calculation.h"
#include "engine/descriptor_picture.h"
#include "engine/engine_files.h"
#include "engine/form_layout.h"
#include "engine/lookup_window.h"
#include "engine/operation_menus.h"
#include "engine/record_fields.h"
#include "framework/ui/calendar.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/memo_window.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/special_characters.h"
#include "framework/ui/window.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_lookup.h"
#include "reference/dictionary_pick.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

constexpr int kRecordFormF10 = -9;

std::string form_operation() { return xb::rt().vars.get("X_OPER").str_or(); }

// The key fields of the files whose records are named by one field.
bool form_key_field(const FieldDescriptor& d) {
  const std::string code = current_code();
  const std::string id = xb::trim(d.id());
  auto is = [&](const char* file, const char* suffix) { return code == file && id == code + suffix; };
  return is("L_", "00") || is("P_", "03") || is("N_", "05") || is("G_", "12");
}

// The host's maintenance mode (X_OPTLOC("M")); off when the host has none.
bool maintenance_mode() {
  if (!xb::rt().registry->find("X_OPTLOC")) return false;
  return xb::call("X_OPTLOC", {Value("M")}).logical_or(false);
}

// The tests run from strongest to weakest: view, delete or an X mark skip the field whatever its
// type, then F fields are skipped outside maintenance mode, and what is left goes to field_status,
// which is told whether the field is a key.
int form_status(const FieldDescriptor& d, char mark) {
  const std::string op = form_operation();
  if (op == "V" || op == "D" || mark == 'X') return ui::form::kSkipped;
  if (d.type() == 'F' && !maintenance_mode()) return ui::form::kSkipped;
  return ui::form::field_status(op, form_key_field(d));
}

// The rubric check: the term exists; a field wider than one term holds a
// list of terms and is not checked.
std::string rubric_check(const FieldDescriptor& d) {
  if (d.reference_kind() != 'D' || (d.type() != 'C' && d.type() != 'T')) return {};
  const std::string value = field_value(d).str_or();
  if (xb::trim(value).empty()) return {};
  const int width = rubric_term_width(d.reference());
  // With terms 4 wide, a field 12 wide is a list and passes here, while a field 4 wide goes on to
  // the lookup. A term width of 0 goes on too.
  if (width > 0 && width < d.width()) return {};
  const reference::RubricTerm t = reference::dict_rubric_term(xb::padded(d.reference(), reference::kRubricWidth), value);
  return t.rubric && !t.lookup.found ? std::string("Termen INEXISTENT !") : std::string();
}

// The field's own validation block (descriptor items 8 and 9) with the
// screen's check, in the order the operator says.
bool combined_check(const FieldDescriptor& d, const std::function<bool()>& own) {
  // The caller's own check also fills its error text, so the order matters: with ~.AND. a refusal
  // by the field's block leaves own unrun and the text empty. With an operator not listed here the
  // block is not evaluated.
  const std::string op = d.validation_op();
  const Value& block = d.validation();
  auto field = [&] {
    const services::ErrorSite site("Cimpul " + xb::trim(d.id()) + " FVAL");
    return !block.is_block() || xb::eval(block, {}).logical_or(false);
  };
  if (op == ".AND.~") return own() && field();
  if (op == ".OR.~") return own() || field();
  if (op == "~.AND.") return field() && own();
  if (op == "~.OR.") return field() || own();
  return own();
}

// Shows the values of the form's inputs again (after a recalculation).
void show_again(const std::weak_ptr<xb::Array>& items, const xb::Get* leaving) {
  // The list holds the inputs and their blocks hold this pointer, so it is weak to avoid a cycle
  // that would keep the form alive. Once the list is gone there is nothing to redraw.
  const xb::ArrayPtr list = items.lock();
  if (!list) return;
  for (const Value& item : list->items) {
    xb::Get* g = xb::get_of(item);
    if (g == nullptr || g == leaving || g->has_focus()) continue;
    g->update_buffer();
    g->display();
  }
}

Value rubric_help(const FieldDescriptor& d) {
  const std::string rubric = d.reference();
  // A T field 20 wide with terms 4 wide gives false, one 4 wide gives true. max lifts a term width
  // of 0 to 1, so a T field then gives true only up to width 1.
  const bool clear = d.type() == 'C' || d.width() <= std::max(rubric_term_width(rubric), 1);
  return ui::native([rubric, clear](std::span<const Value>) {
    const Value args(xb::make_array({Value(5), Value(), Value(19), xb::eval_text("{|t| t}"),
                                     Value(xb::padded(rubric, reference::kRubricWidth)), Value(""), Value(clear)}));
    return Value(reference::HELP_DICT(args));
  });
}

// F1 on a formula text: the formula help.
Value formula_field_help(const std::string& id) {
  return ui::native([letters = formula_help_letters(id)](std::span<const Value>) {
    return xb::call("HLP_FORMULE", {Value(), Value(), Value(letters)});
  });
}

}  // namespace

std::string formula_help_letters(const std::string& id) {
  return id.rfind("N8", 0) == 0 || id.rfind("T6", 0) == 0 ? "nctfap" : "ctfap";
}

RecordForm build_form(const TflRow& row, const std::string& title) {
  RecordForm out;
  const int screen = std::atoi(row.nr.c_str());
  const std::vector<FieldDescriptor> fields = current_fields();
  std::vector<int> shown;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDescriptor& d = fields[i];
    if (!d.open() || FieldDescriptor::mark(d.screen_marks(), screen) == ' ') continue;
    if (d.type() == 'M') {
      // Later memo fields on the same screen are dropped: the continue below is reached for them
      // too, so they get neither a window nor an input.
      if (out.memo == 0) {
        // Counted from 1, so that 0 can mean no memo; users subtract 1 again to index the
        // descriptors.
        out.memo = static_cast<int>(i) + 1;
        out.memo_rows = std::max(1, d.decimals());
        out.memo_label = xb::rtrim(d.screen_label());
        out.memo_shown_only = FieldDescriptor::mark(d.screen_marks(), screen) == 'X';
      }
      continue;
    }
    shown.push_back(static_cast<int>(i));
  }
  const xb::Screen& s = xb::screen();
  const std::string op = form_operation();
  const int top = 1;
  // With max_row 24 and a memo of 5 rows the form ends at row 18, and the memo window starts at 24
  // - 5 = 19, right below it. Without a memo it ends at row 23.
  const int bottom = out.memo != 0 ? s.max_row() - out.memo_rows - 1 : s.max_row() - 1;
  const int rows = std::max(1, (bottom - top) - 3);
  std::vector<int> widths;
  for (const int i : shown) widths.push_back(fields[static_cast<std::size_t>(i)].width());
  const std::vector<std::optional<FormSlot>> slots = form_layout(widths, rows, s.max_col(), row.tipl.find('m') != std::string::npos);
  ui::form::FormItems items;
  std::weak_ptr<xb::Array> list = items.items().array();
  for (std::size_t n = 0; n < shown.size(); ++n) {
    if (!slots[n]) continue;
    const FieldDescriptor& d = fields[static_cast<std::size_t>(shown[n])];
    const int r = slots[n]->row;
    const int c = slots[n]->column;
    const int width = slots[n]->width;
    const char mark = FieldDescriptor::mark(d.screen_marks(), screen);
    const std::string id = xb::trim(d.id());
    items.say(r, c, xb::rtrim(d.screen_label()));
    items.say(r, c + 20, ":");
    Value f1;
    // The reference kind is asked before the type, so a date field with a reference gets the
    // lookup and not the calendar.
    if (d.reference_kind() == 'D') {
      f1 = rubric_help(d);
    } else if (d.reference_kind() == 'N') {
      f1 = reference_lookup(d);
    } else if (d.type() == 'D') {
      f1 = ui::native([](std::span<const Value>) { return ui::H_CALENDAR(); });
    } else if (d.type() == 'T') {
      f1 = ui::native([](std::span<const Value>) {
        ui::show_special_characters();
        return Value();
      });
    } else if (d.type() == 'F') {
      f1 = formula_field_help(id);
    }
    std::string picture = descriptor_picture(d, PictureUse::Input, width);
    xb::Get* leaving = nullptr;
    xb::GetPtr g = items.field(r, c + 22, ui::form::variable_block(id), id, picture, form_status(d, mark), {}, f1);
    leaving = g.get();
    // The block runs after build_form has returned, so it copies the descriptor instead of
    // pointing into the local fields vector. leaving is a plain pointer because the input owns
    // this block, and a shared one would keep the input alive through itself.
    g->post_block = ui::native([d, list, leaving](std::span<const Value>) {
      if (form_operation() == "A") {
        calculate_record(CalcMode::AfterField, xb::trim(d.id()));
      } else {
        calculate_record(CalcMode::NotEntered, "");
      }
      // Redrawn before the checks, so computed values are seen even when the check then refuses
      // the field.
      show_again(list, leaving);
      std::string error;
      const bool ok = combined_check(d, [&] {
        error = rubric_check(d);
        if (error.empty()) error = reference_check(d, field_value(d));
        return error.empty();
      });
      return Value(ui::form::H_VALID(ok, error));
    });
  }
  std::string name = current_entry().singular();
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string full = ui::form::title_prefix(op) + name;
  if (!title.empty()) {
    full += " / ";
    full += title;
  }
  out.window = items.window(full, top, 0, bottom, s.max_col());
  // F10: the operations of the current record, with the screen's values.
  ui::H_SETFUNCKEY(out.window, ui::H_NEWKEY(Value(kRecordFormF10), "F10        - Operatii",
                                            ui::native([](std::span<const Value>) {
                                              operations_menu('o');
                                              return Value();
                                            })));
  return out;
}

RecordCheck check_accepted_record() {
  calculate_record(CalcMode::NotEntered, "");
  std::string messages = record_messages(true);
  bool errors = false;
  while (!messages.empty()) {
    // The text *a;**b is cut into *a, shown as a warning, and **b, shown as an error; empty pieces
    // are skipped. Without a semicolon the whole rest is the last piece.
    const std::size_t cut = messages.find(';');
    const std::string one = messages.substr(0, cut);
    messages = cut == std::string::npos ? std::string() : messages.substr(cut + 1);
    if (one.rfind("**", 0) == 0) {
      errors = true;
      ui::H_MESERR(one, 0.0);
      if (xb::keyboard().last_key() == xb::key::kEsc) return RecordCheck::Abandoned;
    } else if (!one.empty()) {
      ui::H_MESWAR(one, 0.0);
    }
  }
  return errors ? RecordCheck::Again : RecordCheck::Passed;
}

bool read_form(const RecordForm& form) {
  for (;;) {
    // Done before each run, so marks from a refused round do not carry into the next.
    reset_no_formula_marks(static_cast<int>(current_fields().size()));
    if (!ui::H_POPUPWINDOW(form.window).logical_or(false)) return false;
    const RecordCheck c = check_accepted_record();
    if (c != RecordCheck::Again) return c == RecordCheck::Passed;
  }
}

}  // namespace engine
