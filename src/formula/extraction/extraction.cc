/*
 * Fills the values table "rndb" for one statement by walking its layout in passes. The two entry
 * points set up the run variables and the SET DELETED state, then hand over to a Walker, which
 * ties layout rows to values records, computes cell by cell and writes text, status letter and
 * rounding mark. The records must be known before a cell is handled: extraction takes them during
 * pass 1, recalculation looks them up beforehand. Errors in a formula mark its cell and the walk
 * goes on; a refused database, a record that can't be had or Esc ends it.
 */
#include "formula/extraction/extraction.h"
#include "xbase/blanks.h"

#include <optional>
#include <vector>

#include "formula/accounts/database.h"
#include "formula/calcexpr.h"
#include "formula/error_list.h"
#include "formula/formula_error.h"
#include "framework/services/end.h"
#include "framework/ui/messages.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace formula::extraction {
namespace {

using statements::ColumnDefinition;
using statements::kMaxColumns;
using statements::LayoutCell;
using statements::LayoutRow;
using statements::LayoutTitleColumn;
using xb::table::WorkArea;

std::string extraction_trimmed(std::string_view s) { return xb::trim(s); }

// Where a pass stops.
struct Stop {
  RunEnd end;
};

// The values table's fields.
struct ValuesFields {
  // Field numbers are looked up once per run. CODS and CODR hold the statement and row codes, TR
  // and ROT one letter or mark for each column. A negative number stands for a field the table
  // lacks, which clear_record() tests for.
  explicit ValuesFields(WorkArea& a)
      : cods(a.field_index("CODS")),
        codr(a.field_index("CODR")),
        tr(a.field_index("TR")),
        rot(a.field_index("ROT")),
        nb_upd(a.field_index("NB_UPD")) {
    for (int c = 1; c <= kMaxColumns; ++c) cell[c] = a.field_index(statements::numbered_field("C", c));
  }
  int cods, codr, tr, rot, nb_upd;
  // Indexed by the column number from 1, so element 0 is not used.
  int cell[kMaxColumns + 1] = {};
};

// One computed cell.
struct CellResult {
  std::string text;
  std::string mark;  // empty: no rounding mark written
  char status = ' ';
};

// Holds the state of one run. records_ runs parallel to the layout rows, titles included, and
// links pass 1 or the lookup in recalculate() to go_to_record(); changed_ carries a pass's outcome
// back to later_passes().
class Walker {
 public:
  explicit Walker(StatementRun& run)
      : run_(run),
        rndb_(*xb::table::work_areas().find("rndb")),
        fields_(rndb_),
        statement_(statements::key_part(run.statement)),
        rows_(statements::ensure_layout(run.statement)) {
    records_.assign(rows_->items.size(), 0);
  }

  RunEnd extract() {
    std::optional<RunEnd> end = pass(1);
    if (end) return *end;
    return later_passes(2);
  }

  // Finds the records of all data rows before computing anything, so a missing one fails the run
  // with no cell written. The seek needs the order that the free function recalculate() selects.
  RunEnd recalculate() {
    for (std::size_t i = 0; i < rows_->items.size(); ++i) {
      const LayoutRow row(rows_->items[i]);
      if (row.is_title()) continue;
      if (!rndb_.seek(xb::Value(statements::rndb_key(statement_, row.code())))) {
        ui::H_MESERR("Eroare la calcul. Reindexati si reluati !", 0.0);
        return RunEnd::failed;
      }
      records_[i] = rndb_.recno();
    }
    return later_passes(1);
  }

 private:
  // Passes `first`, first + 1, ... as long as they are allowed and the one
  // before changed a value; then the check of values still changing.
  RunEnd later_passes(int first) {
    // A pass number, not a count: extraction has already used number 1 for the first computation,
    // so N = 10 gives a limit of 11 and passes 2 to 11.
    const int limit = run_.recalculation ? run_.passes : run_.passes + 1;
    bool changed = true;
    int k = first;
    for (; k <= limit && (changed || (k == 2 && !run_.recalculation)); ++k) {
      // Extraction shows its second pass as 1, the first one that computes derived cells.
      if (run_.display.pass) run_.display.pass(run_.recalculation ? k : k - 1);
      changed_ = false;
      std::optional<RunEnd> end = pass(k);
      if (end) return *end;
      changed = changed_;
    }
    // Reached with `changed` true when the limit, not a quiet pass, ended the loop. In an
    // extraction with N = 1, pass 2 changes a value, k becomes 3, and pass 3 runs as the check. N
    // = 0 is kept out because `changed` starts true without a pass having run.
    if (run_.passes > 0 && k > limit && changed) {
      std::optional<RunEnd> end = pass(k, true);
      if (end) return *end;
    }
    return RunEnd::completed;
  }

  // One pass; with `settle_check`, derived cells are only compared.
  std::optional<RunEnd> pass(int number, bool settle_check = false) {
    ++extraction_stats().passes;
    const bool first_pass = number == 1 && !run_.recalculation;
    for (int column = 1; column <= kMaxColumns; ++column) {
      // Set afresh for each column and then by each title row, so data rows ahead of the column's
      // first title are not computed.
      bool used = false;
      ColumnDefinition definition;
      std::string picture;
      xb::Value empty;
      for (std::size_t i = 0; i < rows_->items.size(); ++i) {
        // Asked before every row of every column; cells written up to then stay in the table.
        if (run_.display.escape && run_.display.escape()) return RunEnd::interrupted;
        const LayoutRow row(rows_->items[i]);
        if (row.is_title()) {
          const LayoutTitleColumn title(row.column(column));
          used = title.used();
          if (!used) continue;
          definition.heading = title.heading();
          definition.type = title.type();
          definition.width = title.width();
          definition.decimals = title.decimals();
          picture = B_BPICTURE(definition);
          empty = B_IMPLVAL(definition);
          std::string path;
          // The period is the computed statement's group's, whatever
          // statement a cell read last (XB_SIT).
          if (!accounts::OPEN_FDB(title.period(), false, &path, statement_)) return RunEnd::failed;
          continue;
        }
        // Must come before the test of `used`: a row needs its record even when column 1 is
        // unused, because the later columns write to it too.
        if (first_pass && column == 1 && !take_record(i, row.code())) return RunEnd::failed;
        if (!used) continue;
        const LayoutCell cell(row.column(column));
        const bool primary = cell.derived_flag() != statements::kDerived;
        // Recalculation leaves primary cells alone, and in mode 'R' the manual ones as well. In
        // extraction, passes after the first also take derived cells only.
        if (run_.recalculation) {
          if (primary || (run_.mode == 'R' && cell.result_type() == statements::kResultManual)) continue;
        } else if (!first_pass && primary) {
          continue;
        }
        // The reading of the stored text and the writes below act on the record rndb_ stands on,
        // so the row's own has to be current first.
        go_to_record(i, row.code());
        CellResult result;
        // Pass 1 goes through all columns before pass 2 starts, so derived cells get a placeholder
        // here and are first evaluated when the primary cells have been written.
        if (first_pass && !primary) {
          result.text = B_TRANSFORM(empty, picture, false, run_.factor).text;
          result.status = cell.result_type();
        } else {
          result = compute(cell, row.code(), column, picture, empty, primary);
        }
        const std::string stored(rndb_.raw(fields_.cell[column]));
        // Blanks that trimming removes don't count as a change; otherwise padding alone could keep
        // the passes going.
        const bool differs = extraction_trimmed(stored) != extraction_trimmed(result.text);
        // The check leaves the stored text as the last pass wrote it and replaces the status
        // letter alone.
        if (settle_check) {
          if (differs) {
            set_context(row.code(), column);
            F1_CORERRLIST({FormulaError{error_code::kNotSettled, ""}}, source_of(cell));
            write_status(column, statements::kResultFailed);
          }
          continue;
        }
        if (number > 1 && differs) changed_ = true;
        write(column, result);
      }
    }
    return std::nullopt;
  }

  // The formula text listed with an error: a formula held as a string is its own text, a compiled
  // one has it kept beside it.
  static std::string source_of(const LayoutCell& cell) {
    if (cell.value().is_string()) return cell.value().str();
    return cell.source().str_or();
  }

  // XB_SIT is assigned again for each cell because a formula that reads another statement can
  // leave that one's code in it.
  void set_context(const std::string& row, int column) {
    xb::VariableStore& v = xb::rt().vars;
    const std::string col = std::to_string(column);
    v.assign("XB_SIT", xb::Value(run_.statement));
    v.assign("XB_RIND", xb::Value(extraction_trimmed(row)));
    v.assign("XB_COL", xb::Value(col));
    v.assign("ICOL", xb::Value(col));
  }

  // Starts from the column's empty value and replaces it only when a formula yields something, so
  // no formula, a syntax error, a raised error and NIL all end in the empty value. Errors are
  // listed along the way and the status is settled last.
  CellResult compute(const LayoutCell& cell, const std::string& row, int column, const std::string& picture,
                     const xb::Value& empty, bool primary) {
    ++extraction_stats().cells;
    xb::VariableStore& v = xb::rt().vars;
    // Cleared here so that the status at the end speaks for this cell and not for an earlier one.
    v.assign("XB_ERROR", xb::Value(0));
    v.assign("ERR", xb::Value(xb::make_array()));
    set_context(row, column);
    if (run_.display.cell) run_.display.cell(extraction_trimmed(row), column, static_cast<int>(v.get("I_ERR").num_or(0)));
    xb::Value value = empty;
    const std::string source = source_of(cell);
    if (cell.failed_expression()) {
      F1_CORERRLIST({FormulaError{error_code::kSyntax, ""}}, source);
    } else if (cell.value().is_block()) {
      xb::Value result;
      bool raised = false;
      // The handler lists the error and returns, so one bad formula doesn't stop the pass.
      xb::protect([&] { result = xb::eval(cell.value()); },
                  [&](const xb::Value& error) {
                    raised = true;
                    std::optional<FormulaError> e = formula_error_of(error);
                    // An error that is not a formula error is listed as a database message with
                    // its own description.
                    if (!e) {
                      const xb::Error* object = xb::error_of(error);
                      e = FormulaError{error_code::kDatabaseMessage, object ? object->description : "EROARE"};
                    }
                    F1_CORERRLIST({*e}, source);
                  });
      if (!raised) {
        // A formula can report errors in ERR without raising one. Its result, if not NIL, is still
        // used below, and the cell is marked as failed.
        if (v.get("XB_ERROR").num_or(0) != 0) {
          std::vector<FormulaError> errors;
          const xb::Value list = v.get("ERR");
          if (list.is_array()) {
            for (const xb::Value& item : list.arr().items) {
              if (std::optional<FormulaError> e = formula_error_of(item)) errors.push_back(*e);
            }
          }
          F1_CORERRLIST(errors, source);
        }
        if (!result.is_nil()) value = result;
      }
    } else if (cell.value().is_string()) {
      value = CALCEXPR(cell.value().str(), ResultMode::number);
    }
    const CellText formatted = B_TRANSFORM(value, picture, primary, run_.factor);
    // Listed before XB_ERROR is read for the status, so the order of these steps matters.
    if (formatted.overflow) F1_CORERRLIST({FormulaError{error_code::kOverflow, ""}}, source);
    CellResult r;
    r.text = formatted.text;
    r.mark = formatted.mark;
    r.status = v.get("XB_ERROR").num_or(0) != 0 ? statements::kResultFailed : cell.result_type();
    return r;
  }

  void write(int column, const CellResult& r) {
    rndb_.put(fields_.cell[column], xb::Value(r.text));
    write_status(column, r.status);
    // Without a mark, ROT keeps what it had for this column.
    if (!r.mark.empty()) {
      rndb_.put(fields_.rot,
                xb::Value(statements::with_rounding_mark(rndb_.raw(fields_.rot), column, r.mark)));
    }
  }

  void write_status(int column, char status) {
    // TR holds the letters of all columns in one field, so it is read, changed at one place and
    // put back whole.
    rndb_.put(fields_.tr, xb::Value(statements::with_column_letter(rndb_.raw(fields_.tr), column, status)));
  }

  // X_FADDSKIP: the row's values record, reused while the statement's
  // deleted records last, else appended.
  bool take_record(std::size_t index, const std::string& row) {
    // With two old records and three rows, row 1 takes the current record, row 2 skips to the
    // next, and row 3 skips onto another statement or the end, which turns reusing_ off for good,
    // and appends. With fewer rows than old records, the rest stay deleted.
    if (reusing_) {
      if (!first_record_) rndb_.skip(1);
      first_record_ = false;
      reusing_ = !rndb_.eof() && rndb_.raw(fields_.cods) == statement_;
    }
    if (reusing_) {
      rndb_.recall();
      // The passes don't write to unused columns, so old values would survive there without this.
      clear_record();
    } else if (!rndb_.append()) {
      return false;
    }
    rndb_.put(fields_.cods, xb::Value(statement_));
    rndb_.put(fields_.codr, xb::Value(statements::key_part(row)));
    records_[index] = rndb_.recno();
    return true;
  }

  void clear_record() {
    rndb_.put(fields_.cods, xb::Value(std::string(4, ' ')));
    rndb_.put(fields_.codr, xb::Value(std::string(4, ' ')));
    for (int c = 1; c <= kMaxColumns; ++c) {
      if (fields_.cell[c] >= 0) rndb_.put(fields_.cell[c], xb::Value(""));
    }
    rndb_.put(fields_.tr, xb::Value(std::string(statements::kLettersWidth, ' ')));
    rndb_.put(fields_.rot, xb::Value(std::string(statements::kRoundingMarksWidth, ' ')));
    if (fields_.nb_upd >= 0) rndb_.put(fields_.nb_upd, xb::Value(0));
  }

  // The row's record: a record that is not the row's any more means the
  // values table's index is damaged.
  void go_to_record(std::size_t index, const std::string& row) {
    const std::uint32_t recno = records_[index];
    // Compares with the same key_part() form that take_record() stored.
    if (recno != rndb_.recno()) rndb_.go_to(recno);
    if (recno == 0 || rndb_.raw(fields_.cods) != statement_ ||
        rndb_.raw(fields_.codr) != statements::key_part(row)) {
      services::H_END(1, run_.recalculation ? "Eroare la calcul. Reindexati si reluati !"
                                            : "Eroare la extragere. Reindexati si reluati !");
    }
  }

  // Members are initialized in this order: fields_ reads field numbers from rndb_, which must
  // therefore stand before it.
  StatementRun& run_;
  WorkArea& rndb_;
  ValuesFields fields_;
  std::string statement_;
  xb::ArrayPtr rows_;
  std::vector<std::uint32_t> records_;  // per layout row: its values record
  bool reusing_ = true;
  bool first_record_ = true;
  bool changed_ = false;
};

// The run variables of one statement, declared here unless the caller has.
struct RunVariables {
  // FSTR and I_ERR are declared only when the caller has none, so what a caller keeps in them
  // carries over from statement to statement. The rest belong to this run.
  RunVariables() : frame{"FIL_CONT", "FIL_CBAL", "FIL_ACM", "ERR", "ICOL", "XB_SIT", "XB_RIND", "XB_COL", "XB_ERROR"} {
    xb::VariableStore& v = xb::rt().vars;
    if (!v.exists("FSTR")) frame.declare("FSTR", xb::Value(""));
    if (!v.exists("I_ERR")) frame.declare("I_ERR", xb::Value(0));
    v.assign("ERR", xb::Value(xb::make_array()));
    v.assign("XB_ERROR", xb::Value(0));
  }
  xb::PrivateFrame frame;
};

}  // namespace

RunEnd EXTRAGERE(StatementRun& run) {
  xb::CallFrame frame("EXTRAGERE");
  RunVariables variables;
  xb::rt().vars.assign("XB_SIT", xb::Value(run.statement));
  // Deleted records must be visible here, since take_record() skips through them to reuse them.
  xb::SettingGuard deleted(xb::rt().settings.deleted, false);
  Walker walker(run);
  const RunEnd end = walker.extract();
  // Commits however the run ended, so an interrupted or failed extraction keeps its finished
  // cells.
  xb::table::work_areas().find("rndb")->commit();
  return end;
}

RunEnd recalculate(StatementRun& run) {
  xb::CallFrame frame("RNDB_RECALCUL");
  // Stays set in the caller's struct; EXTRAGERE() needs it false.
  run.recalculation = true;
  RunVariables variables;
  xb::rt().vars.assign("XB_SIT", xb::Value(run.statement));
  // Hides deleted records, so the seek can't settle on one.
  xb::SettingGuard deleted(xb::rt().settings.deleted, true);
  WorkArea& rndb = *xb::table::work_areas().find("rndb");
  // The caller's order is put back after the commit.
  const int order = rndb.order();
  rndb.set_order(1);
  Walker walker(run);
  const RunEnd end = walker.recalculate();
  rndb.commit();
  rndb.set_order(order);
  return end;
}

// 0 is kept and means no later passes; 2.7 gives 2, while -1, NIL or the text "3" gives 10.
int passes_from(const xb::Value& parameter) {
  if (!parameter.is_number() || parameter.num() < 0) return 10;
  return static_cast<int>(parameter.num());
}

ExtractionStats& extraction_stats() { return xb::rt().state<ExtractionStats>(); }

}  // namespace formula::extraction
