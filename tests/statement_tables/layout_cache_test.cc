/*
 * Loads statement rows from the drdb table into the layout cache and checks what comes back cell
 * by cell. The cache holds one statement at a time: READ_DRDBSTR and ensure_layout fill it,
 * layout_rows hands out what is there without loading, and forget_layout empties it when the code
 * given matches. TwoStatements leaves drdb on record 2 with sitb current, which lets the first
 * test see that loading restores both.
 */
#include "statement_tables/layout_cache.h"

#include <gtest/gtest.h>

#include "framework/services/end.h"
#include "framework/ui/ui_support.h"
#include "statement_tables/tables_fixture.h"
#include "xbase/runtime.h"

namespace statements {
namespace {

using testing::StatementTables;

struct TwoStatements : StatementTables {
  TwoStatements() {
    title_row("S001", "0000", {"Sold final;//", 'N', 15, 2, "AN CURENT"});
    // The last two strings hold one character per column: ' ', 'M' and '!' are the result types of
    // columns 1 to 3, and '0' and '1' are the derived flags of columns 1 and 3.
    data_row("S001", "0010", {"sfd 411  ", "", "(CIT('S001','0010','1') * 2)"}, " M!", "0 1");
    data_row("S001", "0020", {"  rd 0010 + 0030", "(1 +)", "(IIF(.T., 1, 2))"}, "", "111");
    title_row("S002", "0000");
    data_row("S002", "0010", {"(7)"});
    StatementTables::area("drdb").go_to(2);
    xb::table::work_areas().select(StatementTables::area("sitb").number());
  }
};

TEST(LayoutCache, RowsAndEntries) {
  TwoStatements s;
  READ_DRDBSTR("S001");
  const xb::Value cache = layout_cache();
  ASSERT_TRUE(cache.is_array());
  EXPECT_EQ(cache.arr().at1(1).str(), "S001");
  const xb::ArrayPtr rows = layout_rows();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ(StatementTables::area("drdb").recno(), 2u);  // the table is back on its record
  EXPECT_EQ(xb::table::work_areas().current_number(), StatementTables::area("sitb").number());

  const LayoutRow title(rows->items[0]);
  EXPECT_EQ(title.code(), "0000");
  EXPECT_TRUE(title.is_title());
  EXPECT_EQ(title.column(1).arr().size(), 5u);
  const LayoutTitleColumn c1(title.column(1));
  EXPECT_EQ(c1.heading(), "Sold final;//");
  EXPECT_EQ(c1.type(), 'N');
  EXPECT_EQ(c1.width(), 15);
  EXPECT_EQ(c1.decimals(), 2);
  EXPECT_EQ(c1.period(), "AN CURENT           ");
  EXPECT_FALSE(LayoutTitleColumn(title.column(2)).used());

  const LayoutRow first(rows->items[1]);
  EXPECT_EQ(first.type(), 'D');
  EXPECT_EQ(first.coda(), std::string(10, ' '));
  const LayoutCell account(first.column(1));
  // Outer blanks of a plain cell are cut, so "sfd 411  " becomes "sfd 411"; it is not compiled,
  // and its source stays nil.
  EXPECT_EQ(account.value().str(), "sfd 411");
  EXPECT_TRUE(account.source().is_nil());
  EXPECT_EQ(account.result_type(), ' ');
  EXPECT_EQ(account.derived_flag(), '0');
  const LayoutCell empty(first.column(2));
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.result_type(), 'M');
  const LayoutCell expression(first.column(3));
  EXPECT_TRUE(expression.value().is_block());
  EXPECT_EQ(expression.source().str(), "(CIT('S001','0010','1') * 2)");
  EXPECT_EQ(expression.result_type(), '!');
  EXPECT_EQ(expression.derived_flag(), '1');

  const LayoutRow second(rows->items[2]);
  EXPECT_EQ(LayoutCell(second.column(1)).value().str(), "rd 0010 + 0030");
  const LayoutCell broken(second.column(2));  // does not compile: a cell error, kept with its source
  EXPECT_TRUE(broken.failed_expression());
  EXPECT_EQ(broken.source().str(), "(1 +)");
  EXPECT_EQ(xb::eval(LayoutCell(second.column(3)).value()).num(), 1);
}

TEST(LayoutCache, BracketedCellsCompileOncePerLoad) {
  TwoStatements s;
  const long before = layout_compilations();
  ensure_layout("S001");
  // S001 has three bracketed cells, and the one that fails to compile counts like the others.
  EXPECT_EQ(layout_compilations() - before, 3);
  ensure_layout("S001");
  // A trailing blank in the code does not make it another statement.
  ensure_layout("S001 ");
  EXPECT_EQ(layout_compilations() - before, 3);  // read from the cache
  ensure_layout("S002");
  EXPECT_EQ(layout_compilations() - before, 4);
  ensure_layout("S001");
  // Loading S002 replaced S001, so its three cells are compiled again: 3 + 1 + 3 = 7.
  EXPECT_EQ(layout_compilations() - before, 7);
}

TEST(LayoutCache, ForgottenOnlyForItsStatement) {
  TwoStatements s;
  READ_DRDBSTR("S001");
  forget_layout("S002");
  EXPECT_TRUE(layout_holds("S001"));
  forget_layout("S001");
  EXPECT_FALSE(layout_holds("S001"));
  // An emptied cache gives an empty array here; it takes a loading call such as ensure_layout to
  // fill it.
  EXPECT_EQ(layout_rows()->size(), 0u);
  EXPECT_EQ(ensure_layout("S001")->size(), 3u);  // the next reader loads it again
  EXPECT_EQ(ensure_layout("S003")->size(), 0u);  // a statement without rows: an empty layout
  EXPECT_TRUE(layout_holds("S003"));
}

TEST(LayoutCache, LoadingShowsANoticeOnceTheScreenIsUp) {
  ui::testing::Console console;
  xb::testing::TempDir dir;
  testing::open_statement_tables(dir);
  StatementTables::title_row("S001", "0000");
  const xb::ScreenImage before = console.whole();
  READ_DRDBSTR("S001");  // before start-up: nothing on the screen
  EXPECT_TRUE(console.whole() == before);
  services::set_framework_started();
  // S001 is already held, yet the notice appears: READ_DRDBSTR loads again where ensure_layout
  // would reuse the cache.
  READ_DRDBSTR("S001");
  EXPECT_NE(console.row_text(24).find("Asteptati !"), std::string::npos);
  for (int row = 0; row < 24; ++row) EXPECT_EQ(console.row_text(row).find("Incarcare"), std::string::npos) << row;
  EXPECT_EQ(layout_rows()->size(), 1u);
}

}  // namespace
}  // namespace statements
