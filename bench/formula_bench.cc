// Compiled formulas per second: a mix of typical cell formulas checked as the
// row editor does and compiled with translation as extraction does (the
// routines called do nothing here, so this is the cost of the language
// itself, apart from evaluation).
//
// Evaluated cells per second: the same 400 x 15 layout computed with
// CALCEXPR over a values table of 400 rows (and a second statement), as a
// recalculation pass does: primary cells through account functions that
// answer from memory, derived cells reading the values table.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formula/account_functions.h"
#include "formula/calcexpr.h"
#include "formula/syntax_check.h"
#include "formula/translator.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layouts.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace {

// Stands in for evaluation: each routine the translator calls only adds one to calls, so timings
// hold the cost of the calls but no work behind them. The one instance in main serves both
// translating measurements, so calls is their joint total.
class NoEvaluation : public formula::Semantics {
 public:
  long calls = 0;
  std::string current_statement() override { return "S001"; }
  void P_CNT(std::string_view) override { ++calls; }
  void P_CTOP(std::string_view) override { ++calls; }
  void P_SCT(std::string_view) override { ++calls; }
  void P_RUL(std::string_view, std::string_view, std::string_view) override { ++calls; }
  void P_SCTR() override { ++calls; }
  void P_DACA(std::string_view, double) override { ++calls; }
  void P_NR(std::string_view) override { ++calls; }
  void P_ST(std::string_view) override { ++calls; }
  void P_RC(std::string_view) override { ++calls; }
  void P_TP_EE() override { ++calls; }
  void P_TP_LR(std::string_view, std::string_view) override { ++calls; }
  void P_TP_SI(std::string_view) override { ++calls; }
  void P_VSI(std::string_view) override { ++calls; }
  void P_VSI_EE() override { ++calls; }
  void P_COLE_EE() override { ++calls; }
  void P_COLE(std::string_view) override { ++calls; }
  void P_EP() override { ++calls; }
  void P_RCV0() override { ++calls; }
  void P_CEPP() override { ++calls; }
  void P_STOP(std::string_view, int) override { ++calls; }
  void P_SST() override { ++calls; }
};

// A layout of 400 rows x 15 columns: primary rows of account and posting
// expressions, derived rows of sums, ranges and references.
std::vector<std::string> typical_formulas() {
  // The list is filled row by row, 15 strings to a row, 6,000 in all. These formulas are compiled
  // and never evaluated, so the rows they name need not exist in a table.
  std::vector<std::string> out;
  for (int row = 0; row < 400; ++row) {
    for (int col = 1; col <= 15; ++col) {
      const std::string r = std::to_string(10 + row);
      // The eight forms take turns by row, so each fills 50 rows, or 750 formulas. Row 3, for
      // instance, gives "rd 13 + 4" in all its 15 columns.
      switch (row % 8) {
        case 0: out.push_back("sid 411 + 4111 + 4118 - sic 419"); break;
        case 1: out.push_back("sfd 5121 + 5124 + 5311"); break;
        case 2: out.push_back("rul 411 = 401 + 4111 = 5121 daca > 0"); break;
        case 3: out.push_back("rd " + r + " + " + std::to_string(row + 1)); break;
        case 4: out.push_back("rd 10 la " + r + " col " + std::to_string(col)); break;
        case 5: out.push_back("st A002 rd " + r + " col 3 - rd 7 * nr 2"); break;
        case 6: out.push_back("rd " + r + " / rd 11 * nr 100 daca > 0"); break;
        default: out.push_back("rd 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 col 1 la 15"); break;
      }
    }
  }
  return out;
}

// Passes the whole list to compile again and again until at least one second has gone. The clock
// is read only after a full pass, so each formula weighs the same in the mix, and the rate is
// divided by the time really spent, not by one second.
template <typename Fn>
void measure(const char* what, const std::vector<std::string>& formulas, Fn compile) {
  using Clock = std::chrono::steady_clock;
  long compiled = 0;
  const auto start = Clock::now();
  double seconds = 0;
  while (seconds < 1.0) {
    for (const std::string& f : formulas) {
      // A refused formula is reported but still counted in compiled, so a rate is comparable only
      // when nothing was printed here.
      if (!compile(f)) std::fprintf(stderr, "not accepted: %s\n", f.c_str());
    }
    compiled += static_cast<long>(formulas.size());
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("%-42s %12.0f formulas/s\n", what, compiled / seconds);
}

// Account functions that need no accounting database. The answers depend on the length of the
// code, so a three-character code gives 300.75 from account and 3 from postings.
class MemoryAccounts : public formula::AccountFunctions {
 public:
  double account(std::string_view, const xb::Value& code, const xb::Value&) override {
    return static_cast<double>(code.str_or().size()) * 100.25;
  }
  double postings(const xb::Value& debit, const xb::Value&) override {
    return static_cast<double>(debit.str_or().size());
  }
};

// The table's CODR values and the references in the evaluated formulas both come from here, so
// they must change together. Rows 0 to 399 become "10" to "409".
std::string row_code(int row) { return std::to_string(10 + row); }

// A values table in a scratch directory: statement S001 with the 400 rows of
// the layout (every cell filled) and A002 with the rows its cells read.
struct ValuesTable {
  // Needs a current Runtime, because it opens the table in that runtime's work areas. The table is
  // filled and indexed through the first opening, and only then reopened if shared is asked for.
  explicit ValuesTable(bool shared) {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/varmolt-formula-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    const std::string file = dir + "/RINDAT.DBF";
    xb::table::create_table(file, statements::rndb_fields());
    xb::table::WorkAreas& w = xb::table::work_areas();
    xb::table::UseSpec use;
    use.path = file;
    use.alias = "rndb";
    w.use(use);
    xb::table::WorkArea& a = *w.find("rndb");
    for (const char* statement : {"A002", "S001"}) {
      for (int row = 0; row < 400; ++row) {
        a.append();
        a.put(a.field_index("CODS"), xb::Value(statement));
        a.put(a.field_index("CODR"), xb::Value(row_code(row)));
        for (int col = 1; col <= 15; ++col) {
          // Every cell of a statement gets its own value: row 2, column 3 holds 2 * 15 + 3 + 0.5 =
          // 33.5. None is zero, so the formulas that divide by row 11 have a nonzero divisor. The
          // value is stored as text, 15 wide with 2 decimals.
          const double v = row * 15 + col + 0.5;
          a.put(a.field_index(statements::numbered_field("C", col)),
                xb::Value(xb::str_number(xb::Number{v, 0, 2}, 15, 2)));
        }
      }
    }
    // Built once all 800 records are in, so appending does not have to maintain it. The key puts
    // the statement before the row code, because both statements use the same row codes.
    xb::table::IndexSpec index;
    index.path = dir + "/RINDAT.NTX";
    index.key = "CODS+CODR";
    a.create_index(index);
    // Closing ends the use of a, so the reopened area is found by its alias. The index has to be
    // named in the new opening, and the file lock then stays held during the measurements.
    if (shared) {
      w.close(a.number());
      use.mode.shared = true;
      use.indexes = {index.path};
      w.use(use);
      w.find("rndb")->lock_file();
    }
  }
  // Closes the files before deleting their directory, and frees the alias for the next
  // ValuesTable. The error_code form keeps a failed removal from throwing out of a destructor.
  ~ValuesTable() {
    xb::table::work_areas().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

// Cells per second computing every cell of the layout, or only the primary
// (account) or derived (statement) ones.
void measure_evaluation(const char* what, const std::vector<std::string>& formulas, int kinds) {
  using Clock = std::chrono::steady_clock;
  // The variables belong to the current runtime, so the caller's RuntimeScope must be active and
  // its FSTR, I_ERR and ERR already assigned.
  xb::VariableStore& vars = xb::rt().vars;
  long cells = 0;
  double sum = 0;
  const auto start = Clock::now();
  double seconds = 0;
  while (seconds < 1.0) {
    // Cells are computed column by column, so the column variables change only 15 times a pass.
    for (int col = 1; col <= 15; ++col) {
      vars.assign("XB_COL", xb::Value(std::to_string(col)));
      vars.assign("ICOL", xb::Value(std::to_string(col)));
      for (int row = 0; row < 400; ++row) {
        // The list is stored by row while the loops run by column: row 2, column 3 is at 2 * 15 +
        // 3 - 1 = 32.
        const std::string& f = formulas[static_cast<std::size_t>(row * 15 + col - 1)];
        // Tells the kinds apart by the text "rd ", which no account formula in the list contains.
        // kinds is a bit mask: 1 takes primary cells, 2 derived ones, 3 both. A full pass has
        // 2,250 primary and 3,750 derived cells.
        const bool derived = f.find("rd ") != std::string::npos;
        if (!((derived ? 2 : 1) & kinds)) continue;
        vars.assign("XB_SIT", xb::Value("S001"));
        vars.assign("XB_RIND", xb::Value(row_code(row)));
        // Cleared before each cell, so a value left by one formula does not carry over into the
        // next.
        vars.assign("XB_ERROR", xb::Value(0));
        // Adding up the results keeps them in use, and a result that is not a number counts as 0.
        // The sum covers every pass that fitted into the time, so it varies with speed between
        // runs.
        sum += formula::CALCEXPR(f, formula::ResultMode::number).num_or(0);
        ++cells;
      }
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  if (vars.get("I_ERR").num_or(0) != 0) std::fprintf(stderr, "errors: %s\n", vars.get("FSTR").str_or().c_str());
  std::printf("%-42s %12.0f cells/s   (checksum %.0f)\n", what, cells / seconds, sum);
}

// Uses its own formulas instead of those of typical_formulas, because here the references must
// lead to rows that ValuesTable has written.
void evaluation_benchmarks() {
  // Derived rows read rows of this statement and of A002 by row code.
  std::vector<std::string> formulas;
  for (int row = 0; row < 400; ++row) {
    for (int col = 1; col <= 15; ++col) {
      // The remainder wraps references near the end back to the first rows: row 398 refers to row
      // 399, code "409", and to row 5, code "15".
      const std::string a = row_code((row + 1) % 400), b = row_code((row + 7) % 400);
      switch (row % 8) {
        case 0: formulas.push_back("sid 411 + 4111 + 4118 - sic 419"); break;
        case 1: formulas.push_back("sfd 5121 + 5124 + 5311"); break;
        case 2: formulas.push_back("rul 411 = 401 + 4111 = 5121 daca > 0"); break;
        case 3: formulas.push_back("rd " + a + " + " + b); break;
        case 4: formulas.push_back("rd " + a + " la " + row_code((row + 6) % 400) + " col " + std::to_string(col)); break;
        case 5: formulas.push_back("st A002 rd " + a + " col 3 - rd " + b + " * nr 2"); break;
        case 6: formulas.push_back("rd " + a + " / rd 11 * nr 100 daca > 0"); break;
        default: formulas.push_back("rd " + a + " + " + b + " + 12 + 13 col 1 la 15"); break;
      }
    }
  }
  // Declared before the tables, so each ValuesTable is destroyed while this runtime is still
  // current.
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  formula::bind_account_functions(std::make_shared<MemoryAccounts>());
  xb::VariableStore& vars = runtime.vars;
  vars.assign("FSTR", xb::Value(""));
  vars.assign("I_ERR", xb::Value(0));
  vars.assign("ERR", xb::Value(xb::make_array()));
  runtime.settings.deleted = true;
  // Each mode gets a freshly built table, removed at the end of its turn, so both start from the
  // same contents.
  for (bool shared : {false, true}) {
    ValuesTable table(shared);
    const char* mode = shared ? "shared, file locked" : "exclusive";
    std::printf("values table %s:\n", mode);
    measure_evaluation("  every cell (CALCEXPR)", formulas, 3);
    measure_evaluation("  primary cells (account functions)", formulas, 1);
    measure_evaluation("  derived cells (values table)", formulas, 2);
  }
}

}  // namespace

// The compile measurements come first and run without a Runtime; evaluation_benchmarks makes the
// one it needs.
int main() {
  const std::vector<std::string> formulas = typical_formulas();
  std::printf("%zu formulas of a 400 x 15 layout\n", formulas.size());

  measure("syntax check (VERSYNTSIT)", formulas, [](const std::string& f) {
    char derived;
    // Only a lexical error counts as a refusal here, while the two measurements below require the
    // formula to be accepted as a whole.
    return !formula::VERSYNTSIT(f, derived).lexical_error();
  });

  NoEvaluation semantics;
  // Lives outside the lambda so that one workspace serves all calls; the last measurement passes
  // none, and the difference is the cost of fresh buffers.
  formula::ll1::Workspace workspace;
  measure("compile and translate (reused buffers)", formulas, [&](const std::string& f) {
    return formula::compile_formula(f, formula::Dialect::cell_evaluation, semantics, &workspace).accepted();
  });
  measure("compile and translate (fresh buffers)", formulas, [&](const std::string& f) {
    return formula::compile_formula(f, formula::Dialect::cell_evaluation, semantics).accepted();
  });
  std::printf("(%ld routine calls)\n", semantics.calls);

  evaluation_benchmarks();
  return 0;
}
