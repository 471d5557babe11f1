// The statement tables' pick lists over the demo directory (tools/mkdemo):
// the code typed for the record chosen (Ctrl Y and the code, no Enter
// outside a form) is the one the demo's own definitions put there, and Esc
// types nothing and leaves the table on its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "mkdemo/demo_statements.h"
#include "screens_fixture.h"
#include "statement_tables/pick_lists.h"
#include "xbase/compile.h"

namespace statements::screens {
namespace {

using xb::Value;

// The keyboard buffer, Ctrl Y as "^", Enter as "\n", blanks dropped.
std::string typed() {
  std::string out;
  const xb::Keyboard& k = xb::keyboard();
  for (std::size_t i = 0; i < k.pending(); ++i) {
    const int code = k.pending_at(i);
    if (code == ' ') continue;
    out += code == 537 ? std::string("^") : code == 13 ? std::string("\n") : std::string(1, static_cast<char>(code));
  }
  return out;
}

TEST(PickListsOnTheDemo, EachTypesTheDemosCodeAndEscChangesNothing) {
  const std::vector<mkdemo::DemoStatement> demo = mkdemo::demo_statements();
  std::string last_correlation, last_row_of_a002;
  for (const mkdemo::DemoStatement& s : demo) {
    for (const mkdemo::DemoCorrelation& c : s.correlations) last_correlation = std::max(last_correlation, s.code + c.code);
    if (s.code != "A002") continue;
    for (const mkdemo::DemoRow& r : s.rows) last_row_of_a002 = std::max(last_row_of_a002, r.code);
  }
  ASSERT_FALSE(last_correlation.empty());
  struct Case {
    const char* name;
    const char* call;
    const char* keys;
    const char* alias;  // the table whose record Esc keeps
    std::string typed;
  };
  const Case cases[] = {
      {"groups: the demo's one", "HLP_GRSD(2, , , .T.)", "wait 0.1\nEnter\n", "grsd", "^A"},
      {"statements: the last", "HLP_SITB(2, , , .T.)", "wait 0.1\nEnd\nwait 0.1\nEnter\n", "sitb",
       "^" + demo.back().code},
      {"statements: a word of the name", "HLP_SITB(2, , , .T.)",
       "wait 0.1\nCtrl+Right\nwait 0.1\n\"profit\"\nwait 0.1\nEnter\n", "sitb", "^A002"},
      {"correlations: the last", "HLP_CORB(2, , , .T.)", "wait 0.1\nEnd\nwait 0.1\nEnter\n", "corb",
       "^" + last_correlation},
      {"rows of A002: the last", "HLP_DRDB(2, , , .T., 'A002')", "wait 0.1\nEnd\nwait 0.1\nEnter\n", "drdb",
       "^" + last_row_of_a002},
      {"Esc on the statements", "HLP_SITB(2, , , .T.)", "wait 0.1\nDown\nwait 0.1\nDown\nwait 0.1\nEsc\n", "sitb", ""},
      {"Esc on the correlations", "HLP_CORB(2, , , .T.)", "wait 0.1\nEnd\nwait 0.1\nEsc\n", "corb", ""},
      {"Esc on the rows", "HLP_DRDB(2, , , .T.)", "wait 0.1\nEnd\nwait 0.1\nEsc\n", "drdb", ""},
  };
  testing::Demo d;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    d.with_tables("grsd,sitb,corb,drdb", [&] {
      xb::table::WorkArea& kept = *xb::table::work_areas().find(std::string_view(k.alias));
      kept.go_top();
      kept.skip(1);
      const std::uint32_t record = kept.recno();
      d.keys(k.keys);
      const bool chosen = xb::eval_text(k.call).logical_or(false);
      EXPECT_EQ(chosen, !k.typed.empty());
      EXPECT_EQ(typed(), k.typed);
      if (!chosen) {
        EXPECT_EQ(kept.recno(), record);
      }
      xb::keyboard().clear();
    });
  }
}

}  // namespace
}  // namespace statements::screens
