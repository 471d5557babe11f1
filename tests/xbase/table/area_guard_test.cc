// AreaGuard: the current area, and the guarded table's order, record (the
// phantom record included) and filter come back however the guarded code
// ends; a filter set by block alone comes back as that block.
#include "xbase/table/area_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace xb {
namespace {

using testing::field_key;
using testing::TempDir;

struct Guarded {
  TempDir dir;
  testing::TestRuntime t;
  table::WorkArea* a = nullptr;
  int other = 0;
  Guarded() {
    EXPECT_TRUE(table::create_table(dir.file("T.DBF"), {{"CODE", 'C', 4, 0}}));
    EXPECT_TRUE(testing::use(dir.file("T.DBF")));
    a = &table::current_table();
    for (const char* c : {"30", "10", "20", "40"}) {
      a->append();
      testing::set_field("CODE", Value(c));
    }
    a->flush();
    table::IndexSpec s;
    s.path = dir.file("TCODE");
    s.key = "CODE";
    s.key_block = field_key({"CODE"});
    EXPECT_TRUE(a->create_index(s));
    EXPECT_TRUE(table::create_table(dir.file("U.DBF"), {{"X", 'C', 1, 0}}));
    table::work_areas().select(0);
    EXPECT_TRUE(testing::use(dir.file("U.DBF")));
    other = table::work_areas().current_number();
    // A filter without text: "not 20", by block alone.
    a->set_filter(make_block([](std::span<const Value>) { return Value(testing::field("CODE").str() != "20  "); }), "");
    a->set_order(0);
  }
};

TEST(AreaGuard, PutsBackAreaOrderRecordAndTheFilterBlock) {
  for (const bool raise : {false, true}) {
    for (const std::uint32_t start : {2u, 5u}) {  // a record, the phantom record
      SCOPED_TRACE(std::to_string(start) + (raise ? " raised" : ""));
      Guarded g;
      g.a->go_to(start);
      const BlockPtr filter = g.a->filter_block();
      try {
        AreaGuard keep(*g.a);
        table::work_areas().make_current(g.a->number());
        g.a->clear_filter();
        g.a->set_order(1);
        g.a->go_top();
        if (raise) throw std::runtime_error("guarded code failed");
      } catch (const std::runtime_error&) {
      }
      EXPECT_EQ(table::work_areas().current_number(), g.other);
      EXPECT_EQ(g.a->order(), 0);
      EXPECT_EQ(g.a->recno(), start);
      EXPECT_EQ(g.a->eof(), start == 5u);
      EXPECT_EQ(g.a->filter_block(), filter);
      EXPECT_EQ(g.a->filter_text(), "");
    }
  }
}

}  // namespace
}  // namespace xb
