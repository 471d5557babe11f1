// The browse fixture: table T with CODE C4 (order 1) and NAME C20 holding
// the codes 1001..1015 and 2001..2015, and the two columns "Cod " (CODE,
// order 1, prefix pattern) and NAME (contains).
#pragma once

#include <string>
#include <vector>

#include "framework/ui/browse/browse_model.h"
#include "framework/ui/browse/filters.h"
#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace ui::browse::testing {

inline xb::Value field_value(const char* name) { return xb::Value(xb::testing::field_key({name})); }

inline xb::Value predicate_of(bool (*fn)(const xb::Value&, std::string_view)) {
  return xb::Value(xb::make_block([fn](std::span<const xb::Value> a) { return xb::Value(fn(a[0], a[1].str())); }));
}

// Makes `area`'s order 1 on CODE, in the file `name` of `dir`.
inline void code_order(xb::table::WorkArea& area, const xb::testing::TempDir& dir, const std::string& name = "TCODE") {
  xb::table::IndexSpec s;
  s.path = dir.file(name);
  s.key = "CODE";
  s.key_block = xb::testing::field_key({"CODE"});
  EXPECT_TRUE(area.create_index(s));
}

// A colour table in `dir` whose unnamed palette the browse windows take.
inline void load_colours(const xb::testing::TempDir& dir) {
  ui::testing::make_color_table(dir.file("CUL"), {{"BACKGROUND"}, {"", true, "W/B"}});
  H_LOADCOLORS(dir.path, "CUL");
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
  code_order(a, dir);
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
