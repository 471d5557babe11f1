// Looking a key up exactly on a table's first order: found or not whatever
// SOFTSEEK says, the row found readable while the lookup lives, and the
// area's order and record (the phantom record too) back afterwards, also
// when the lookup ends by an error.
#include "xbase/table/exact_lookup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/test_runtime.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

struct ExactLookupTable {
  ExactLookupTable() {
    EXPECT_TRUE(create_table(dir.file("L.DBF"), {{"CODE", 'C', 4, 0}, {"NAME", 'C', 8, 0}}));
    EXPECT_TRUE(::xb::testing::use(dir.file("L.DBF"), "L"));
    WorkArea& a = current_table();
    for (const char* code : {"B", "D", "F"}) {
      a.append();
      a.put(0, Value(code));
      a.put(1, Value(std::string("name ") + code));
    }
    for (const char* key : {"CODE", "NAME"}) {
      IndexSpec s;
      s.path = dir.file(std::string(key) + ".NTX");
      s.key = key;
      s.additive = true;
      EXPECT_TRUE(a.create_index(s));
    }
    a.flush();
  }
  WorkArea& area() { return *work_areas().find("L"); }
  TestRuntime t;
  TempDir dir;
};

TEST(ExactLookup, FindsExactlyAndPutsOrderAndRecordBack) {
  ExactLookupTable f;
  WorkArea& a = f.area();
  const struct {
    const char* key;
    bool found;
  } cases[] = {{"D", true}, {"C", false}, {"Z", false}};
  for (const bool soft : {false, true}) {
    rt().settings.softseek = soft;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (soft ? " softseek" : ""));
      a.set_order(2);
      a.go_to(3);
      {
        const ExactLookup row(a, Value(xb::padded(c.key, 4)));
        EXPECT_EQ(row.found(), c.found);
        EXPECT_EQ(a.order(), 1);
        if (c.found) {
          EXPECT_EQ(xb::trim(a.get(1).str()), "name D");
        } else {
          EXPECT_TRUE(a.eof()) << "no soft landing";
        }
        EXPECT_EQ(rt().settings.softseek, soft);
      }
      EXPECT_EQ(a.order(), 2);
      EXPECT_EQ(a.recno(), 3u);
      EXPECT_FALSE(a.eof());
    }
  }
  a.go_to(a.lastrec() + 1);  // the phantom record
  EXPECT_TRUE(ExactLookup(a, Value("B   ")).found());
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 4u);
}

TEST(ExactLookup, AnErrorWhileOnTheRowStillPutsTheRecordBack) {
  ExactLookupTable f;
  WorkArea& a = f.area();
  a.set_order(0);
  a.go_to(1);
  EXPECT_THROW(
      {
        const ExactLookup row(a, Value("F   "));
        throw std::runtime_error("while reading the row");
      },
      std::runtime_error);
  EXPECT_EQ(a.order(), 0);
  EXPECT_EQ(a.recno(), 1u);
}

}  // namespace
}  // namespace xb::table
