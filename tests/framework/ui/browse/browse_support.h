// The browse fixture: table T with CODE C4 (order 1) and NAME C20 holding
// the codes 1001..1015 and 2001..2015, and the two columns "Cod " (CODE,
// order 1, prefix pattern) and NAME (contains).
#pragma once

#include <string>
#include <vector>

#include "framework/ui/browse/browse_model.h"
#include "framework/ui/browse/filters.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace ui::browse::testing {

inline xb::Value field_value(const char* name) { return xb::Value(xb::testing::field_key({name})); }

inline xb::Value predicate_of(bool (*fn)(const xb::Value&, std::string_view)) {
  return xb::Value(xb::make_block([fn](std::span<const xb::Value> a) { return xb::Value(fn(a[0], a[1].str())); }));
}

// Opens the table (made in `dir`) in a new area on order 1.
inline xb::table::WorkArea& codes_table(const xb::testing::TempDir& dir, bool shared = false) {
  const std::string path = dir.file("T.DBF");
  EXPECT_TRUE(xb::table::create_table(path, {{"CODE", 'C', 4, 0}, {"NAME", 'C', 20, 0}}));
  EXPECT_TRUE(xb::testing::use(path));
  xb::table::WorkArea& a = xb::table::current_table();
  for (int block : {1000, 2000}) {
    for (int i = 1; i <= 15; ++i) {
      a.append();
      xb::testing::set_field("CODE", xb::Value(std::to_string(block + i)));
      xb::testing::set_field("NAME", xb::Value("NUME " + std::to_string(block + i)));
    }
  }
  a.flush();
  xb::table::IndexSpec s;
  s.path = dir.file("TCODE");
  s.key = "CODE";
  s.key_block = xb::testing::field_key({"CODE"});
  EXPECT_TRUE(a.create_index(s));
  if (shared) {
    xb::table::work_areas().close(a.number());
    EXPECT_TRUE(xb::testing::use(path, "T", true, false, {dir.file("TCODE")}));
  }
  xb::table::current_table().go_top();
  return xb::table::current_table();
}

inline std::vector<Column> codes_columns() {
  Column code{"Cod ", field_value("CODE"), "", "", predicate_of(&H_FDOT), "", 1, {}};
  Column name{"NAME                ", field_value("NAME"), "", "", predicate_of(&H_FNAME), "", std::nullopt, {}};
  return {code, name};
}

}  // namespace ui::browse::testing
