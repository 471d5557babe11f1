// RNDB_PERIOADA: the period, dates and accounting directory of a cell.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/services/table_access.h"
#include "statements/screens/values.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements::screens {

namespace {

using xb::Value;

CellPeriod failure(std::string error) {
  CellPeriod p;
  p.error = std::move(error);
  return p;
}

// The tables of the look-up not open yet, opened for its life.
class PeriodTables {
 public:
  // Collects the aliases that are not open and opens just those; with none missing, open is not
  // called and the look-up counts as ready.
  PeriodTables() {
    xb::ArrayPtr missing = xb::make_array();
    for (const char* alias : {"grsd", "grsi", "drdb"}) {
      if (xb::table::work_areas().find(alias) == nullptr) missing->items.emplace_back(alias);
    }
    ok_ = missing->items.empty() || use_.open(Value(missing));
  }
  ~PeriodTables() = default;
  PeriodTables(const PeriodTables&) = delete;
  PeriodTables& operator=(const PeriodTables&) = delete;
  bool ok() const { return ok_; }
  // Called on both ways out of RNDB_PERIOADA once the constructor has run, so the tables are given
  // back at a known point.
  void close() { use_.close(); }

 private:
  services::TableUse use_;
  bool ok_ = false;
};

// The column number of the reference: two digits (a leading blank allowed).
int column_of(const std::string& digits) {
  const std::string t = xb::trim(digits);
  if (t.empty()) return 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
  }
  return std::atoi(t.c_str());
}

std::string field_text(xb::table::WorkArea& a, const std::string& name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).str_or();
}

// The reference is cut by position: "A001001003" is statement "A001" of group "A", row "0010",
// column 3. The caller has checked the length of 10 that these cuts need.
CellPeriod find_period(const std::string& reference) {
  const std::string statement = reference.substr(0, 4);
  const std::string group = reference.substr(0, 1);
  const xb::ArrayPtr rows = ensure_layout(statement);
  // A layout that could not be loaded counts as a missing title row and gives the same error.
  const int title = rows ? governing_title_row(*rows, reference.substr(4, 4)) : 0;
  if (title == 0) return failure("Rind titlu negasit pt.rindul " + reference.substr(0, 8) + " !");
  const int column = column_of(reference.substr(8, 2));
  if (column < 1 || column > kMaxColumns) return failure("Parametru eronat scod !");
  const LayoutRow row(rows->at1(static_cast<std::size_t>(title)));
  const std::string name = xb::rtrim(LayoutTitleColumn(row.column(column)).period());
  xb::table::WorkArea& grsd = xb::table::aliased_table("grsd");
  // The look-up moves "grsd", which may be the caller's own open table, so its record is noted
  // here and restored before the failure return as well. "grsi" is treated alike below.
  const std::uint32_t grsd_record = grsd.recno();
  int period = 0;
  if (VF_GRSD(group).found) {
    for (int n = 1; n <= kMaxColumns && period == 0; ++n) {
      const std::string p = xb::rtrim(field_text(grsd, numbered_field("CP", n)));
      // Blank names are passed over, so a column without a period does not match an unused CP
      // field. The first match wins, and its number then picks the DI, DS and P fields in "grsi".
      if (!p.empty() && p == name) period = n;
    }
  }
  grsd.go_to(grsd_record);
  if (period == 0) return failure("Perioada inexistenta: " + name + " !");
  xb::table::WorkArea& grsi = xb::table::aliased_table("grsi");
  const std::uint32_t grsi_record = grsi.recno();
  CellPeriod p;
  if (VF_GRSI(group).found) {
    p.ok = true;
    p.name = name;
    p.start = grsi.get(grsi.field_index(numbered_field("DI", period)));
    p.end = grsi.get(grsi.field_index(numbered_field("DS", period)));
    p.directory = xb::rtrim(field_text(grsi, numbered_field("P", period)));
  } else {
    p.error = "Perioada inexistenta: " + name + " !";
  }
  grsi.go_to(grsi_record);
  return p;
}

}  // namespace

CellPeriod RNDB_PERIOADA(const Value& reference) {
  if (!reference.is_string() || reference.str().size() != 10) return failure("Parametru eronat scod !");
  const std::string ref = reference.str();
  xb::VariableStore& vars = xb::rt().vars;
  const std::string chosen = vars.exists("GRUPACURENTA") ? xb::trim(vars.get("GRUPACURENTA").str_or()) : "";
  // Only the first character of the chosen group counts. The test comes before the tables are
  // opened, so a reference of another group costs no file access.
  if (chosen.empty() || ref.substr(0, 1) != chosen.substr(0, 1)) {
    return failure("Grupa de situatii " + ref.substr(0, 1) + " nu este selectata !");
  }
  PeriodTables tables;
  if (!tables.ok()) {
    // The data layer has told why; no text of ours.
    tables.close();
    return failure("");
  }
  CellPeriod p = find_period(ref);
  tables.close();
  return p;
}

}  // namespace statements::screens
