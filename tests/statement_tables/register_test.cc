/*
 * Calls the registered statement functions through expression text, as stored expressions do, and
 * checks that arguments passed with @ receive their results. Lookups move the same work areas that
 * later calls in the test read.
 */
#include "statement_tables/register.h"

#include <gtest/gtest.h>

#include <mutex>

#include "statement_tables/layout_cache.h"
#include "statement_tables/tables_fixture.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"

namespace statements {
namespace {

using testing::StatementTables;

// The registry belongs to the process, so registration runs once however often this is called.
void register_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_statement_table_functions(*xb::process_registry()); });
}

TEST(StoredExpressions, LookupsAndHelpers) {
  StatementTables t;
  register_once();
  StatementTables::statement("A001", "Bilant", 12);
  StatementTables::title_row("A001", "0000");
  StatementTables::add("drdb", {{"CODS", xb::Value("A001")},
                                {"CODR", xb::Value("0010")},
                                {"TIP", xb::Value("D")},
                                {"TITLU", xb::Value(make_title({"Active", "", "imobilizate", ""}))}});
  xb::VariableStore& v = xb::rt().vars;
  v.assign("N", xb::Value());
  v.assign("C", xb::Value());
  EXPECT_TRUE(xb::eval_text("VF_SITB('A001', @N, @C)").logical());
  EXPECT_EQ(v.get("N").str().substr(0, 7), "Bilant ");
  EXPECT_EQ(v.get("C").num(), 12);
  // A failed lookup also writes its outputs: C drops from 12 to 0.
  EXPECT_FALSE(xb::eval_text("VF_GRSD('Z', @N, @C)").logical());
  EXPECT_EQ(v.get("C").num(), 0);
  EXPECT_TRUE(xb::eval_text("SR_TDRDB('A001', '0010')").logical());
  EXPECT_EQ(xb::eval_text("DRDB_FLDNAME(7)").str(), "07");
  EXPECT_TRUE(xb::eval_text("VF_DRDB('A0010010D')").logical());
  // Reads the drdb record found just above; empty title parts are skipped, leaving one blank
  // between the words.
  EXPECT_EQ(xb::eval_text("DRDB_TITLU()").str(), "Active imobilizate");
  xb::eval_text("READ_DRDBSTR('A001')");
  EXPECT_EQ(layout_rows()->size(), 2u);
  EXPECT_EQ(xb::eval_text("LEN(B_SITSTR[2])").num(), 2);

  v.assign("L", xb::Value());
  v.assign("O", xb::Value());
  v.assign("R", xb::Value());
  // The split takes the first operator, "<"; the blank keeps "=" out of it, so " = B" stays on the
  // right.
  EXPECT_TRUE(xb::eval_text("CORB_CSPLIT('A < = B', @L, @O, @R)").logical());
  EXPECT_EQ(v.get("L").str(), "A ");
  EXPECT_EQ(v.get("O").str(), "<");
  EXPECT_EQ(v.get("R").str(), " = B");
}

}  // namespace
}  // namespace statements
