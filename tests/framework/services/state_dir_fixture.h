// A data directory whose state table (catalog entry "stat") holds a given
// parameter text, with the catalog loaded: what the parameter readers and
// the calendar read.
#pragma once

#include <stdlib.h>

#include <string>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/table_layouts.h"
#include "framework/services/submemo.h"
#include "xbase/table/table_fixtures.h"

namespace services::testing {

struct StateDir {
  explicit StateDir(const std::string& params) {
    data = dir.path + "/";
    ::unsetenv("H_FIL0");
    make_catalog(data + "FILES.DBF", {{"stat", "STAT", "", "Stare", "", {}, {}}});
    make_table(data + "STAT.DBF", layouts::stat(),
               {{{"DESCR", xb::Value(services::H_PUTSUBMEMO("", "S_PARAM", params).value_or(""))}}});
    answer_contention_quietly();
    load_catalog(data, "B");
  }
  xb::testing::TempDir dir;
  std::string data;
};

}  // namespace services::testing
