// Helpers of the values window's tests: a field of the current record as
// stored, a text right-aligned in a cell, and a row description rewritten
// as the row editor would.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "xbase/table/areas.h"

namespace statements::screens::testing {

// The stored bytes of a field of the alias's current record.
inline std::string field(const char* alias, const std::string& name) {
  xb::table::WorkArea& a = xb::table::aliased_table(alias);
  return std::string(a.raw(a.field_index(name)));
}

// The text right-aligned in `width` (a values cell holds 15).
inline std::string right(const std::string& text, int width = 15) {
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Rewrites a field of a row description as the row editor would, and
// empties the layout cache (tables drdb open).
inline void rewrite_description(const std::string& statement, const std::string& row, char type, const char* name,
                                const std::function<std::string(const std::string&)>& change) {
  ASSERT_TRUE(VF_DRDB(drdb_key(statement, row, type)).found);
  xb::table::WorkArea& drdb = xb::table::aliased_table("drdb");
  ASSERT_TRUE(drdb.lock_record(0, true));
  drdb.put(drdb.field_index(name), xb::Value(change(field("drdb", name))));
  drdb.commit();
  drdb.unlock();
  forget_layout();
}

}  // namespace statements::screens::testing
