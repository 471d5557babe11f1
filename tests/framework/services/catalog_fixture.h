// Fixtures for the catalog and table-access tests: a FILES.DBF made of
// rows, small tables with an index, and the error block's answers the
// program gives to contended opens and locks (fail quietly, so the retries
// of the services do the waiting).
#pragma once

#include <string>
#include <vector>

#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/table/table_fixtures.h"

namespace services::testing {

struct CatalogRow {
  std::string alias, name, path, user;
  std::string open;
  std::vector<std::string> indexes;  // INDF1...
  std::vector<std::string> keys;     // INDK1...
  bool deleted = false;
};

inline std::vector<xb::dbf::Field> catalog_structure() {
  std::vector<xb::dbf::Field> f = {{"ALIAS", 'C', 4, 0, 0}, {"NAME", 'C', 12, 0, 0},  {"PATH", 'C', 60, 0, 0},
                                   {"USER", 'C', 40, 0, 0}, {"USER_SG", 'C', 40, 0, 0}, {"OPEN", 'C', 10, 0, 0}};
  for (int i = 1; i <= 8; ++i) f.push_back({"INDF" + std::to_string(i), 'C', 12, 0, 0});
  for (int i = 1; i <= 8; ++i) f.push_back({"INDK" + std::to_string(i), 'C', 60, 0, 0});
  return f;
}

inline void put(xb::table::WorkArea& a, const std::string& field, const xb::Value& v) {
  a.put(a.field_index(field), v);
}

// Writes a catalog table (FILES.DBF or a local one) with the rows given.
inline void make_catalog(const std::string& path, const std::vector<CatalogRow>& rows) {
  xb::testing::build_table(path, catalog_structure(), "MKCAT", [&](xb::table::WorkArea& a) {
    for (const CatalogRow& r : rows) {
      a.append();
      put(a, "ALIAS", xb::Value(r.alias));
      put(a, "NAME", xb::Value(r.name));
      put(a, "PATH", xb::Value(r.path));
      put(a, "USER", xb::Value(r.user));
      put(a, "OPEN", xb::Value(r.open));
      for (std::size_t i = 0; i < r.indexes.size(); ++i) put(a, "INDF" + std::to_string(i + 1), xb::Value(r.indexes[i]));
      for (std::size_t i = 0; i < r.keys.size(); ++i) put(a, "INDK" + std::to_string(i + 1), xb::Value(r.keys[i]));
      if (r.deleted) a.remove();
    }
  });
}

// A table CODE C4, NAME C20, NB_UPD N3 with an index on CODE (when `index`
// names one), holding the given codes in that order.
inline void make_coded_table(const std::string& path, const std::string& index, const std::vector<std::string>& codes) {
  const std::vector<xb::dbf::Field> fields = {{"CODE", 'C', 4, 0, 0}, {"NAME", 'C', 20, 0, 0}, {"NB_UPD", 'N', 3, 0, 0}};
  xb::testing::build_table(path + ".DBF", fields, "MKTAB", [&](xb::table::WorkArea& a) {
    for (const std::string& c : codes) {
      a.append();
      put(a, "CODE", xb::Value(c));
      put(a, "NAME", xb::Value("name " + c));
      put(a, "NB_UPD", xb::Value(0));
    }
    if (!index.empty()) {
      xb::table::IndexSpec s;
      s.path = index;
      s.key = "CODE";
      ASSERT_TRUE(a.create_index(s));
    }
  });
}

// The program's answers to contention: an open refused by rights or by
// another station, and a failed append, fail quietly (NETERR); a failed
// lock is not retried by the runtime. Everything else is thrown.
inline void answer_contention_quietly() {
  xb::rt().error_block = xb::Value(xb::make_block([](std::span<const xb::Value> args) -> xb::Value {
    const xb::Error* e = args.empty() ? nullptr : xb::error_of(args[0]);
    if (!e) return xb::Value();
    if (e->gen_code == xb::ErrorCode::Open &&
        (e->os_code == xb::os_code::kAccessDenied || e->os_code == xb::os_code::kSharingViolation)) {
      return xb::Value(false);
    }
    if (e->gen_code == xb::ErrorCode::AppendLock) return xb::Value(false);
    return xb::Value();
  }));
}

using Row = std::vector<std::pair<std::string, xb::Value>>;

// A table of the given structure holding the rows (by field name).
inline void make_table(const std::string& path, const std::vector<xb::dbf::Field>& fields, const std::vector<Row>& rows) {
  xb::testing::build_table(path, fields, "MKROWS", [&](xb::table::WorkArea& a) {
    for (const Row& row : rows) {
      a.append();
      for (const auto& [field, value] : row) put(a, field, value);
    }
  });
}

inline xb::table::WorkArea& area(int n) { return *xb::table::work_areas().find(n); }

}  // namespace services::testing
