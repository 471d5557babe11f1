#include "framework/services/param_edit.h"

#include <optional>

#include "framework/services/access.h"
#include "framework/services/table_access.h"
#include "framework/services/update_counter.h"
#include "framework/ui/drivers.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/records.h"
#include "framework/ui/memo_window.h"
#include "framework/services/submemo.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace services {

namespace {

using xb::Value;

constexpr int kParamEditLineLength = 254;

struct EditedStateRecord {
  std::uint32_t recno = 0;
  std::string memo;
  int counter = 0;
};

std::optional<EditedStateRecord> read_state_record() {
  xb::table::WorkArea& area = xb::table::current_table();
  area.go_top();
  if (area.eof()) return std::nullopt;
  const int descr = area.field_index("DESCR");
  if (descr < 0) return std::nullopt;
  EditedStateRecord r;
  r.recno = area.recno();
  r.counter = read_stable([&] { r.memo = area.get(descr).str_or(); });
  return r;
}

// Where editing stopped in a memo window (its kind data 3 and 4), so that a
// window opened again on the same text resumes there.
struct Place {
  Value row = Value(1);
  Value col = Value(0);
};

// The memo window over `text`; the text the user left it with, when the
// window ended with acceptance.
std::optional<std::string> run_window(const std::string& operation, const std::string& text,
                                      const std::string& title, Place& place) {
  const xb::Screen& s = xb::screen();
  auto settings = xb::make_array({Value(operation), Value(4), Value(false), Value(true), Value(kParamEditLineLength),
                                  Value(66)});
  const Value w = ui::H_NEWMEMO("", Value(1), Value(0), Value(s.max_row() - 1), Value(s.max_col()),
                                   Value(operation == "V" ? std::string() : title), Value(), Value(text),
                                   Value(settings));
  auto& data = ui::Window(w).at(ui::Window::kKindData).deref().arr().items;
  data[2] = place.row;
  data[3] = place.col;
  const bool accepted = ui::H_POPUPWINDOW(w).logical_or(false);
  place = {data[2], data[3]};
  if (!accepted) return std::nullopt;
  return ui::memo_text(w);
}

SaveResult save(const EditedStateRecord& record, const std::string& memo) {
  xb::table::WorkArea& area = xb::table::current_table();
  area.go_to(record.recno);
  const int descr = area.field_index("DESCR");
  SaveSteps steps;
  steps.log_text = "Parametri";
  return save_edit(record.counter, [&] { area.put(descr, Value(memo)); }, steps);
}

// Edits until the text is saved or given up. A save refused because another
// station changed the parameters meanwhile (its message shown) opens the
// window again on the user's text, so nothing typed is lost; saving it
// stays refused, as the record read is no longer the stored one.
bool edit(const EditedStateRecord& record, const std::string& submemo, const std::string& title) {
  std::string text = services::H_GETSUBMEMO(record.memo, submemo);
  Place place;
  for (;;) {
    std::optional<std::string> edited = run_window("E", text, title, place);
    if (!edited) return false;
    std::string answer = "D";
    if (!ui::H_MESQRY("Salvati ? [D/N] : ", "DN", answer) || answer != "D") return false;
    std::optional<std::string> memo = services::H_PUTSUBMEMO(record.memo, submemo, *edited);
    if (!memo) {
      ui::H_MESERR("Depasire lungime sir descriptor", 0.0);
    } else {
      const SaveResult r = save(record, *memo);
      if (r != SaveResult::Changed) return r == SaveResult::Saved;
    }
    text = *edited;
  }
}

}  // namespace

bool OP_XPARAM(const std::string& operation_in, const std::string& submemo, const std::string& title) {
  const std::string operation = ui::upper(operation_in);
  xb::PrivateFrame frame;
  frame.declare("H_DOCOPEL", Value("xparam"));
  frame.declare("X_OPER", Value(operation));
  TableUse use;
  if (!use.open(Value("stat"), "S")) return false;
  bool saved = false;
  if (X_ACCESTEST(operation, submemo)) {
    if (std::optional<EditedStateRecord> record = read_state_record()) {
      if (operation == "E") {
        saved = edit(*record, submemo, title);
      } else {
        Place place;
        run_window("V", services::H_GETSUBMEMO(record->memo, submemo), title, place);
      }
    }
  }
  use.close();
  return saved;
}

void register_param_edit_functions(xb::Registry& r) {
  r.add("OP_XPARAM", [](xb::Args& a) { return Value(OP_XPARAM(a.str(0), a.str(1), a.str(2))); });
}

}  // namespace services
