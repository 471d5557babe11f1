/*
 * Runs an engine file's stored operation, either over all the records its filter accepts or on the
 * current record alone. Both ways read the operation's row, compile its formulas once and hand
 * each record to the same step, which loads the record into variables, calls a formula and writes
 * the variables back. The filter is state shared by the pass and the XOP_ functions, and the
 * private variable SAL_OPMODE lets a formula stop the writing. The single-record way adds the
 * access test, confirmation, record lock and log entries around that step.
 */
#include "engine/operation_pass.h"

#include <optional>

#include "engine/calculation.h"
#include "engine/calculation_plan.h"
#include "engine/catalog_layouts.h"
#include "engine/catalog_lookups.h"
#include "engine/descriptor_load.h"
#include "engine/descriptor_picture.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/operation_progress.h"
#include "engine/record_variables.h"
#include "framework/services/access.h"
#include "framework/services/error_site.h"
#include "framework/services/event_log.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/stdlib/transform.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Value;

// Held in the runtime's state, so a filter built by XOP_BLD_OBJ is still there when the pass and
// XOP_FILTER ask for it.
struct OperationState {
  OperationFilter filter;
};

OperationState& operation_state() { return xb::rt().state<OperationState>(); }

// A copy of the row's texts, which stays usable after the tfl area is closed.
struct OperationRow {
  std::string title;  // DENUM trimmed
  // Flags tested by letter: "R" runs without writing, "D" puts the highlight on " Da ", "-" skips
  // the confirmation.
  std::string tipf;
  std::vector<std::string> formulas;  // OPER2-OPER5
  std::vector<std::string> explanations;  // EXPL1-EXPL4
  // The filter's field name, and its value as an expression still to be evaluated.
  std::string filc, filv;
};

// The operation's per-record formulas as a stored text's site.
std::string operation_site(const std::string& number) {
  return current_code() + " " + tfl_kind_label(kTflOperation) + " " + number + " OPER2-OPER5";
}

// A column the table lacks reads as empty text.
std::string operation_text(xb::table::WorkArea& a, const std::string& column) {
  const int i = a.field_index(column);
  return i < 0 ? std::string() : xb::rtrim(a.raw(i));
}

// The key is the file code, the operation kind and the number run together, so the number must
// have its leading zero. Gives nothing when the catalog cannot be opened or has no such row.
std::optional<OperationRow> read_operation_row(const std::string& code, const std::string& number) {
  const xb::ArrayPtr state = xb::make_array();
  if (!services::H_USEALIAS(Value(std::string(kTflAlias)), state, "R")) return std::nullopt;
  std::optional<OperationRow> out;
  std::string key = code;
  key += kTflOperation;
  key += number;
  const CatalogLookup found = catalog_lookup(Catalog::Windows, key);
  // The texts are read from the area's current record, so the lookup above has to come first: it
  // is what places tfl on the row.
  xb::table::WorkArea* tfl = xb::table::work_areas().find(kTflAlias);
  if (found.found && tfl) {
    OperationRow r;
    r.title = xb::trim(found.description);
    r.tipf = operation_text(*tfl, "TIPF");
    for (int i = 2; i <= 5; ++i) r.formulas.push_back(xb::trim(operation_text(*tfl, "OPER" + std::to_string(i))));
    for (int i = 1; i <= 4; ++i) r.explanations.push_back(operation_text(*tfl, "EXPL" + std::to_string(i)));
    r.filc = xb::trim(operation_text(*tfl, "FILC"));
    r.filv = xb::trim(operation_text(*tfl, "FILV"));
    out = std::move(r);
  }
  // Reached whether or not the row was found, so that the catalog is handed back either way.
  services::H_CLOSEALIAS(Value(), state);
  return out;
}

// The number 7 becomes "07" and 12 stays "12"; a text is only trimmed, and a missing variable
// gives "".
std::string operation_number() {
  const Value v = xb::rt().vars.exists("X_NROPER") ? xb::rt().vars.get("X_NROPER") : Value();
  if (v.is_number()) {
    std::string s = std::to_string(static_cast<long long>(v.num()));
    return s.size() < 2 ? "0" + s : s;
  }
  return xb::trim(v.str_or());
}

// Texts match by prefix: "ABC" begins with "AB", "A" does not, and an empty wanted text accepts
// any text. Numbers, dates and logicals must be equal. Values of different types, or NIL, never
// match.
bool operation_begins_with(const Value& have, const Value& want) {
  if (have.is_string() && want.is_string()) return have.str().compare(0, want.str().size(), want.str()) == 0;
  if (have.is_number() && want.is_number()) return have.num() == want.num();
  if (have.is_date() && want.is_date()) return have.date() == want.date();
  if (have.is_logical() && want.is_logical()) return have.logical() == want.logical();
  return false;
}

struct CompiledOperation {
  std::vector<xb::BlockPtr> formulas;
  char mode = 'W';
};

// Empty formulas are left out, so OPER2 and OPER4 alone run as two consecutive steps. Compiling
// here spares a pass from doing it again for each record.
CompiledOperation compile_operation(const OperationRow& row) {
  CompiledOperation c;
  for (const std::string& f : row.formulas)
    if (!f.empty()) c.formulas.push_back(xb::compile(f));
  c.mode = row.tipf.find('R') != std::string::npos ? 'R' : 'W';
  return c;
}

// Algorithm 4 step 4 for the current record: each formula on the record
// read afresh, written back while the mode allows it.
void run_formulas_on(xb::table::WorkArea& area, RecordColumns& columns, const CompiledOperation& op,
                     std::uint32_t recno, bool read, const RecordWrite& how) {
  reset_no_formula_marks(columns.list ? static_cast<int>(columns.list->items.size()) : 0);
  // Set again for each record: a formula that changes the mode affects its own write and the
  // formulas after it, but not the next record.
  xb::rt().vars.assign("SAL_OPMODE", Value(std::string(1, op.mode)));
  for (const xb::BlockPtr& f : op.formulas) {
    area.go_to(recno);
    // Reading again before each formula lets it see what the previous one stored. Without `read`
    // the variables keep the values the caller put there.
    if (read) read_record_variables(area, columns);
    const int order = area.order();
    f->call({});
    // A formula may select another area, change the order or move the record. All three are put
    // back before the write, which would otherwise land on the wrong record.
    xb::table::work_areas().select(area.number());
    area.set_order(order);
    area.go_to(recno);
    const std::string mode = xb::rt().vars.get("SAL_OPMODE").str_or();
    // Both modes must allow it: a formula can turn writing off, but cannot turn it on for an
    // operation marked "R".
    if (op.mode == 'W' && mode.find('W') != std::string::npos) write_record_variables(area, columns, how);
  }
}

// The record's messages after the operation come from the record as stored;
// they read the error-level fields' variables alone, so only those are read
// again (all of them when one has no column found).
void read_message_fields(xb::table::WorkArea& area, RecordColumns& columns) {
  const std::shared_ptr<const CalculationPlan> plan = calculation_plan();
  if (!plan) return;
  for (const PlannedField& f : plan->fields) {
    // Only open fields that give an error level matter to the messages.
    if (!f.open || !f.error_field) continue;
    const RecordColumns::Field* found = nullptr;
    for (const RecordColumns::Field& c : columns.fields)
      if (c.column >= 0 && c.variable == f.variable) found = &c;
    if (!found) {
      read_record_variables(area, columns);
      return;
    }
    xb::rt().vars.assign(found->variable, area.get(found->column));
  }
}

// The confirmation window: the value of the field leading order 1, the
// explanations, " Da " / " Nu " with " Da " highlighted when TIPF has "D".
bool operation_confirmed(const OperationRow& row, xb::table::WorkArea& area) {
  std::vector<Value> lines;
  // The first entry belongs to order 1; when it is empty the window shows the explanations alone.
  const std::vector<std::string> leads = index_lead_fields();
  if (!leads.empty() && !leads[0].empty()) {
    for (const Value& item : current_entry().descriptors().arr().items) {
      const FieldDescriptor d(item);
      if (d.id() != leads[0]) continue;
      const int column = area.field_index(field_column(d.id()));
      const std::string value =
          column < 0 ? std::string() : xb::transform(area.get(column), descriptor_picture(d, PictureUse::Print));
      lines = {Value(""), Value(xb::trim(d.screen_label()) + ": " + value), Value("")};
    }
  }
  // Only trailing blank lines are cut: "A", "", "B", "" shows three lines, with the gap kept.
  int last = static_cast<int>(row.explanations.size()) - 1;
  while (last >= 0 && xb::trim(row.explanations[static_cast<std::size_t>(last)]).empty()) --last;
  for (int i = 0; i <= last; ++i) lines.emplace_back(row.explanations[static_cast<std::size_t>(i)]);
  const Value buttons(xb::make_array({Value(" Da "), Value(" Nu ")}));
  // Slot 1 is the highlighted button at the start and the chosen one at the end, so 1 means " Da
  // ". Leaving the window without a choice counts as a refusal.
  const Value state(xb::make_array({Value(row.tipf.find('D') != std::string::npos ? 1 : 2)}));
  const Value w = ui::H_NEWOPTIONS("", Value(), Value(), Value(), Value(), Value(row.title), Value(),
                                   Value(xb::make_array({Value(xb::make_array(std::move(lines))), buttons})), state);
  return ui::H_POPUPWINDOW(w).logical_or(false) && state.arr().at1(1).num_or(0) == 1;
}

}  // namespace

const OperationFilter& operation_filter() { return operation_state().filter; }

// Either text is enough to make the filter active; with both blank an inactive one replaces
// whatever was there.
void build_operation_filter(std::string_view filc, std::string_view filv) {
  OperationFilter f;
  const std::string field = xb::trim(filc);
  const std::string value = xb::trim(filv);
  if (!field.empty() || !value.empty()) {
    f.active = true;
    f.field = field;
    if (xb::table::WorkArea* area = xb::table::work_areas().find(current_slot()))
      f.column = area->field_index(field_column(field));
    // Evaluated once, here, so every record is compared with the same value even if the expression
    // reads something the formulas change. A blank FILV gives "", which accepts any text field.
    f.value = value.empty() ? Value(std::string()) : xb::eval_text(value);
  }
  operation_state().filter = std::move(f);
}

void drop_operation_filter() { operation_state().filter = OperationFilter{}; }

// An inactive filter accepts everything. A variable or column that does not exist leaves NIL,
// which an active filter rejects.
bool operation_filter_accepts(xb::table::WorkArea& area, bool from_variable) {
  const OperationFilter& f = operation_filter();
  if (!f.active) return true;
  Value have;
  if (from_variable) have = xb::rt().vars.exists(f.field) ? xb::rt().vars.get(f.field) : Value();
  else if (f.column >= 0) have = area.get(f.column);
  return operation_begins_with(have, f.value);
}

// The record numbers are collected before any formula runs. Walking the index while formulas
// rewrite its key could skip records or meet them twice.
std::vector<std::uint32_t> operation_records(xb::table::WorkArea& area) {
  std::vector<std::uint32_t> out;
  if (area.order_count() > 0) area.set_order(1);
  for (area.go_top(); !area.eof(); area.skip(1))
    if (operation_filter_accepts(area, false)) out.push_back(area.recno());
  return out;
}

// Gives the number of records left with messages, or -1 when the area, the descriptors or the
// operation's row are not available.
int run_operation_pass(const std::vector<int>& progress) {
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area || !load_descriptors()) return -1;
  std::vector<FieldDescriptor> progress_fields;
  const std::vector<Value>& descriptors = current_entry().descriptors().arr().items;
  for (const int i : progress)
    if (i >= 1 && static_cast<std::size_t>(i) <= descriptors.size())
      progress_fields.emplace_back(descriptors[static_cast<std::size_t>(i - 1)]);
  const std::optional<OperationRow> row = read_operation_row(current_code(), operation_number());
  if (!row) return -1;
  const services::ErrorSite site(operation_site(operation_number()));
  xb::PrivateFrame frame;
  // The record's variables live in this pass's own frame, so variables of the same names held by
  // the caller keep their values.
  declare_record_variables(frame);
  frame.declare("SAL_OPMODE", Value("W"));
  const CompiledOperation op = compile_operation(*row);
  // OP_SAL builds the filter when the operation starts; a pass called
  // without one builds it from the operation's row for its own time.
  const bool own_filter = !operation_filter().active;
  if (own_filter) build_operation_filter(row->filc, row->filv);
  // Drops the filter on every way out, but only one built here; a filter made by the caller stays
  // for the caller to drop.
  struct DropFilter {
    bool own;
    ~DropFilter() {
      if (own) drop_operation_filter();
    }
  } drop{own_filter};
  int counted = 0;
  ProgressLines lines(std::move(progress_fields));
  RecordColumns columns = record_columns(*area);
  std::vector<std::string> too_wide;  // said once, after the pass
  const RecordWrite how{true, &too_wide};
  for (const std::uint32_t recno : operation_records(*area)) {
    area->go_to(recno);
    lines.show(*area);
    run_formulas_on(*area, columns, op, recno, true, how);
    // The formulas and writes are over, and the messages must describe this record, so the area is
    // placed on it once more.
    area->go_to(recno);
    read_message_fields(*area, columns);
    // Counts records, not messages: a record with three messages adds one.
    if (!record_messages(false).empty()) ++counted;
  }
  if (const std::string said = too_wide_message(too_wide); !said.empty()) ui::H_MESERR(said, 0);
  if (counted > 0) {
    const std::string plural = current_entry().plural();
    const Value batch = xb::rt().vars.exists("APELBAT") ? xb::rt().vars.get("APELBAT") : Value();
    // In a batch call no window is shown; the code, the plural name and the count are added to the
    // APELBATERR list instead, if there is one.
    if (batch.is_logical() && batch.logical()) {
      const Value errors = xb::rt().vars.exists("APELBATERR") ? xb::rt().vars.get("APELBATERR") : Value();
      if (errors.is_array())
        errors.arr().items.push_back(Value(xb::make_array({Value(current_code()), Value(plural), Value(counted)})));
    } else {
      std::string n = std::to_string(counted);
      // Right-aligned to four places: 12 is shown as "  12", and longer numbers stay whole.
      if (n.size() < 4) n.insert(0, 4 - n.size(), ' ');
      ui::H_MESERR("Nr. articole cu erori/avertismente in " + plural + ":" + n, 0);
    }
  }
  // All open areas are flushed, not just this file's, since formulas can write to other tables.
  for (xb::table::WorkArea* a : xb::table::work_areas().open_areas()) a->flush();
  return counted;
}

// Gives true on every path, including refusal and abandonment, so the result does not tell whether
// the formulas ran.
bool run_operation_on_record(const std::string& number, bool from_screen) {
  xb::rt().vars.assign("X_OPER", Value("O"));
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area || !load_descriptors()) return true;
  // Optional but declared at function level, because the frame must last until the end when it is
  // needed. From a screen it stays empty and the screen's own variables are used.
  std::optional<xb::PrivateFrame> fresh;
  if (!from_screen) {
    fresh.emplace();
    declare_record_variables(*fresh);
  }
  const std::optional<OperationRow> row = read_operation_row(current_code(), number);
  if (!row) {
    ui::H_MESERR("Modificari de alt utilizator. OPERATIE ABANDONATA !", 0);
    return true;
  }
  const services::ErrorSite site(operation_site(number));
  // operation_number() reads this variable, so code called from the formulas can find the running
  // operation.
  xb::rt().vars.assign("X_NROPER", Value(number));
  // Reading the row leaves the catalog's area current: the access test is
  // the engine file's.
  xb::table::work_areas().select(area->number());
  if (!services::X_ACCESTEST(row->tipf.find('R') != std::string::npos ? "R" : "O")) return true;
  if (row->tipf.find('-') == std::string::npos && !operation_confirmed(*row, *area)) return true;
  // Needed even from a screen, where no other frame was opened; the mode set for the formulas then
  // ends with this call.
  xb::PrivateFrame mode_frame;
  mode_frame.declare("SAL_OPMODE", Value("W"));
  if (!from_screen) empty_record_variables();
  const CompiledOperation op = compile_operation(*row);
  const std::uint32_t recno = area->recno();
  const bool writes = op.mode == 'W';
  bool locked_here = false;
  // Taken only after the confirmation, so a record is not held while the user decides. A table not
  // opened shared needs no lock, and a refused lock ends the operation.
  if (writes && area->shared()) {
    if (!area->lock_record(recno, false)) return true;
    locked_here = true;
  }
  const auto release = [&] {
    if (locked_here) area->unlock(recno);
  };
  // The screen's variables may be older than the record. If the screen noted 5 in SAL_NB_UPD and
  // the record now has 6, writing would overwrite another user's change. The test comes after the
  // lock, so the counter cannot move between test and write.
  if (from_screen && writes) {
    const int counter = area->field_index("NB_UPD");
    const Value seen = xb::rt().vars.exists("SAL_NB_UPD") ? xb::rt().vars.get("SAL_NB_UPD") : Value();
    if (counter >= 0 && seen.is_number() && area->get(counter).num_or(0) != seen.num()) {
      release();
      ui::H_MESERR("Modificari de alt utilizator. MODIFICARE ABANDONATA !", 0);
      return true;
    }
  }
  services::LogEntryGuard log_guard;
  // Without the log the operation does not run at all. The log is locked just for each entry, not
  // while the formulas work.
  if (!services::H_LOGLOCK("R")) {
    release();
    return true;
  }
  services::H_LOG("<", Value(true), row->title);
  services::H_LOGUNLOCK();
  RecordColumns columns = record_columns(*area);
  // From a screen the record is not read, so the formulas see the values as they stand on the
  // screen, and their write stores those.
  run_formulas_on(*area, columns, op, recno, !from_screen, RecordWrite{});
  // Released before any message window, which could otherwise keep the record locked until the
  // user answers.
  release();
  // The work is already stored, so a log that cannot be locked now just leaves out the closing
  // entry.
  if (services::H_LOGLOCK("R")) {
    services::H_LOG(">");
    services::H_LOGUNLOCK();
  }
  const std::string messages = record_messages(true);
  if (!messages.empty()) {
    // Texts starting with "**" are shown as errors, others as warnings.
    if (messages.starts_with("**")) ui::H_MESERR(messages, 0);
    else ui::H_MESWAR(messages, 0);
  }
  return true;
}

void register_operation_functions(xb::Registry& r) {
  // Numbers and arrays of numbers are joined into one list: 3, {5, 7} gives 3, 5, 7. A non-number
  // inside an array becomes 0, which the pass ignores.
  r.add("SAL_CALCN", [](xb::Args& a) {
    std::vector<int> progress;
    for (std::size_t i = 0; i < a.count(); ++i) {
      if (a[i].is_array())
        for (const Value& v : a[i].arr().items) progress.push_back(static_cast<int>(v.num_or(0)));
      else if (a[i].is_number())
        progress.push_back(static_cast<int>(a[i].num()));
    }
    // .T. also when records were left with errors; .F. only when the pass could not start.
    return Value(run_operation_pass(progress) >= 0);
  });
  r.add("SAL_CALCA", [](xb::Args& a) {
    const Value& n = a[0];
    std::string number = n.is_number() ? std::to_string(static_cast<long long>(n.num())) : xb::trim(n.str_or());
    // The number is part of the catalog key, so 3 must become "03".
    if (number.size() < 2) number.insert(0, 2 - number.size(), '0');
    return Value(run_operation_on_record(number, a.logical(1)));
  });
  // "DEL" drops the filter; any other argument builds it from the row named by X_NROPER. When that
  // row is not found the previous filter stays.
  r.add("XOP_BLD_OBJ", [](xb::Args& a) {
    std::string what = xb::trim(a.str(0));
    for (char& c : what) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (what == "DEL") {
      drop_operation_filter();
      return Value();
    }
    const std::optional<OperationRow> row = read_operation_row(current_code(), operation_number());
    if (row) build_operation_filter(row->filc, row->filv);
    return Value();
  });
  r.add("XOP_FILTER", [](xb::Args& a) {
    xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
    std::string mode = xb::trim(a.str(0));
    // Mode "V" tests the variable named like the filter's field, any other mode the current
    // record. Without an open area the answer is .T.
    return Value(!area || operation_filter_accepts(*area, mode == "V" || mode == "v"));
  });
}

}  // namespace engine
