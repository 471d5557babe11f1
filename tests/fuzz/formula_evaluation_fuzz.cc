// Arbitrary bytes evaluated as a formula over a small values table. The
// first byte picks the evaluator (cell or correlation side) and the result
// mode; the rest is the formula text. Besides crashes, hangs and runaway
// memory, it traps when the values table is not left on its record and
// order, a setting is not put back, a matrix is malformed, or a cell's
// error is not listed exactly once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "formula/account_functions.h"
#include "formula/calcexpr.h"
#include "statement_tables/layouts.h"
#include "support/test_runtime.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace {

class CountingAccounts : public formula::AccountFunctions {
 public:
  double account(std::string_view word, const xb::Value& code, const xb::Value&) override {
    return static_cast<double>(word.size() + code.str_or().size());
  }
  double postings(const xb::Value& debit, const xb::Value& credit) override {
    return static_cast<double>(debit.str_or().size()) - static_cast<double>(credit.str_or().size());
  }
};

// One runtime for the whole run, with statements S and A in the values
// table: rows of S sort as text (1, 10, 11, 2, 9), one of them deleted.
struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/varmolt-formula-fuzz-XXXXXX";
    dir = ::mkdtemp(pattern);
    const std::string file = dir + "/RINDAT.DBF";
    xb::table::create_table(file, statements::rndb_fields());
    xb::table::UseSpec use;
    use.path = file;
    use.alias = "rndb";
    xb::table::work_areas().use(use);
    area = xb::table::work_areas().find("rndb");
    xb::table::IndexSpec index;
    index.path = dir + "/RINDAT.NTX";
    index.key = "CODS+CODR";
    area->create_index(index);
    row("S", "1", {"1", "2", "3"});
    row("S", "10", {"10", "", "-4.5"});
    row("S", "11", {"0", "abc", "7"});
    row("S", "12", {"99"}, true);
    row("S", "2", {"2", "4", "8"});
    row("S", "9", {" 1e3", "12345678901234567890", "0.5"});
    row("A", "1", {"100", "200", "300"});
    formula::bind_account_functions(std::make_shared<CountingAccounts>());
  }
  ~Fixture() {
    xb::table::work_areas().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void row(const char* statement, const char* code, std::initializer_list<const char*> cells, bool deleted = false) {
    area->append();
    area->put(area->field_index("CODS"), xb::Value(statement));
    area->put(area->field_index("CODR"), xb::Value(code));
    int n = 1;
    for (const char* cell : cells) area->put(area->field_index("C0" + std::to_string(n++)), xb::Value(cell));
    if (deleted) area->remove();
    area->flush();
  }

  xb::testing::TestRuntime runtime;
  std::string dir;
  xb::table::WorkArea* area = nullptr;
};

void check_matrix(const xb::Value& m) {
  if (!m.is_array()) return;
  std::size_t columns = 0;
  for (const xb::Value& row : m.arr().items) {
    if (!row.is_array()) __builtin_trap();
    if (columns == 0) columns = row.arr().size();
    if (row.arr().size() != columns || columns == 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  const bool correlation = data[0] & 1;
  const auto mode = (data[0] & 2) ? formula::ResultMode::matrix : formula::ResultMode::number;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  xb::VariableStore& vars = xb::rt().vars;
  vars.assign("XB_SIT", xb::Value("S"));
  vars.assign("XB_RIND", xb::Value("1"));
  vars.assign("XB_COL", xb::Value("2"));
  vars.assign("ICOL", xb::Value("2"));
  vars.assign("XB_ERROR", xb::Value(0));
  vars.assign("FSTR", xb::Value(""));
  vars.assign("I_ERR", xb::Value(0));
  vars.assign("ERR", xb::Value(xb::make_array()));
  fixture.area->set_order(1);
  fixture.area->go_to(3);
  const xb::Settings before = xb::rt().settings;

  if (correlation) {
    xb::Value flag, terms;
    const xb::Value v = formula::VCOR_CALCEXPR(text, mode, &flag, &terms);
    if (mode == formula::ResultMode::matrix && v.is_array() && !(v.arr().size() == 3 && v.arr().at1(1).is_logical())) {
      check_matrix(v);
    }
  } else {
    xb::Value flag(0);
    const formula::FormulaResult r = formula::evaluate_formula(text, formula::Dialect::cell_evaluation);
    if (r.outcome == formula::FormulaResult::Outcome::statement &&
        (r.matrix.rows < 1 || r.matrix.columns < 1 ||
         r.matrix.cells.size() != static_cast<std::size_t>(r.matrix.rows) * r.matrix.columns)) {
      __builtin_trap();
    }
    vars.assign("XB_SIT", xb::Value("S"));
    const xb::Value v = formula::CALCEXPR(text, mode, &flag);
    if (mode == formula::ResultMode::matrix) check_matrix(v);
    const bool failed = r.outcome == formula::FormulaResult::Outcome::error;
    if (vars.get("I_ERR").num_or(-1) != (failed ? 1 : 0)) __builtin_trap();
  }
  if (fixture.area->recno() != 3 || fixture.area->order() != 1) __builtin_trap();
  const xb::Settings& after = xb::rt().settings;
  if (after.exact != before.exact || after.deleted != before.deleted || after.softseek != before.softseek) {
    __builtin_trap();
  }
  return 0;
}
