/*
 * Defines the field lists, file names and index keys of the six statement tables, and creates a
 * table on disk from such an entry. statement_tables() holds the entries, each pointing to the
 * function that builds its field list; statement_table() finds one by alias, and
 * create_statement_table() turns one into a DBF with its NTX. The numbered fields of every list
 * come from per_column, so they follow kMaxColumns together.
 */
#include "statement_tables/layouts.h"

#include <array>
#include <string>

#include "statement_tables/encodings.h"
#include "xbase/names.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace statements {
namespace {

xb::dbf::Field c(std::string name, int length) { return {std::move(name), 'C', length, 0, 0}; }
xb::dbf::Field d(std::string name) { return {std::move(name), 'D', 8, 0, 0}; }
xb::dbf::Field counter() { return {"NB_UPD", 'N', kCounterWidth, 0, 0}; }

// prefix01..prefix15, each made by `make`.
template <class Make>
void per_column(Fields& f, std::string_view prefix, Make make) {
  // Prefix "C" gives C01 to C15, with the zero-padded names that numbered_field also gives to
  // readers such as layout_row.
  for (int n = 1; n <= kMaxColumns; ++n) f.push_back(make(numbered_field(prefix, n)));
}

}  // namespace

Fields grsd_fields() {
  Fields f = {c("COD", 1), c("DENUMIRE", 50)};
  per_column(f, "CP", [](std::string name) { return c(std::move(name), kPeriodWidth); });
  f.push_back(counter());
  return f;
}

Fields grsi_fields() {
  Fields f = {c("COD", 1), c("CP_S", 30)};
  // Each call adds a whole run, so the record holds DI01..DI15, then DS01..DS15, then P01..P15,
  // not triples per column.
  per_column(f, "DI", [](std::string name) { return d(std::move(name)); });
  per_column(f, "DS", [](std::string name) { return d(std::move(name)); });
  per_column(f, "P", [](std::string name) { return c(std::move(name), 30); });
  f.push_back(counter());
  return f;
}

Fields sitb_fields() {
  return {c("COD", kCodeWidth), c("DENUM", 60), c("UM_DEN", 15), c("UM_FCT", 30), c("VEXP", 10), counter()};
}

Fields drdb_fields() {
  Fields f = {c("CODS", kCodeWidth), c("CODR", kCodeWidth), c("TIP", 1),           c("CODA", 10),
              c("TITLU", kTitleWidth), c("ATRT", kAttributesWidth), c("FID", 1)};
  per_column(f, "C", [](std::string name) { return c(std::move(name), kCellWidth); });
  f.push_back(c("TR", kLettersWidth));
  f.push_back(c("PRIM", kLettersWidth));
  f.push_back(counter());
  return f;
}

Fields rndb_fields() {
  Fields f = {c("CODS", kCodeWidth), c("CODR", kCodeWidth)};
  // kValueWidth has to stay at least kMaxColumnWidth, or a value of the widest column would no
  // longer fit its cell.
  per_column(f, "C", [](std::string name) { return c(std::move(name), kValueWidth); });
  f.push_back(c("TR", kLettersWidth));
  // Two characters for each of 15 columns make 30; the mark of column 7 stands at positions 13 and
  // 14.
  f.push_back(c("ROT", kRoundingMarksWidth));
  f.push_back(counter());
  return f;
}

Fields corb_fields() {
  return {c("CODS", kCodeWidth), c("CODC", kCodeWidth), c("ST", 100), c("REL", 2), c("DR", 200),
          c("CST", 100),         c("CREL", 2),          c("CDR", 100), counter()};
}

std::span<const StatementTable> statement_tables() {
  // Static storage keeps the span, and the pointers statement_table() hands out, valid after the
  // call. In the drdb key, TIP comes last and a blank sorts before "D", so a title row precedes a
  // data row of the same code.
  static const std::array<StatementTable, 6> tables = {{
      {"grsd", "GRSD", "GRSD", "COD", "Grupe de situatii", grsd_fields},
      {"grsi", "GRSI", "GRSI", "COD", "Initializare grupe de situatii", grsi_fields},
      {"sitb", "SITB", "SITB", "COD", "Situatii", sitb_fields},
      {"drdb", "RINDEF", "RINDEF", "CODS+CODR+TIP", "Descrieri rinduri situatii", drdb_fields},
      {"rndb", "RINDAT", "RINDAT", "CODS+CODR", "Valori situatii", rndb_fields},
      {"corb", "CORB", "CORB", "CODS+CODC", "Corelatii situatii", corb_fields},
  }};
  return tables;
}

bool create_statement_table(const StatementTable& table, const std::string& directory) {
  std::string dir = directory;
  // "data" and "data/" both give "data/RINDEF.DBF"; an empty directory adds no separator, so the
  // name stays relative.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string file = dir + std::string(table.file) + ".DBF";
  if (!xb::table::create_table(file, table.fields())) return false;
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int previous = areas.current_number();
  xb::table::UseSpec use;
  use.path = file;
  // The prefix gives drdb's file the alias MKRINDEF, distinct from the catalog alias under which
  // the program looks tables up.
  use.alias = "MK" + std::string(table.file);
  use.new_area = true;
  if (!areas.use(use)) {
    areas.select(previous);
    return false;
  }
  const int made = areas.current_number();
  xb::table::IndexSpec index;
  index.path = dir + std::string(table.index) + ".NTX";
  index.key = std::string(table.key);
  // The result is kept until the end, so the new area is closed and the previous one selected
  // again whether or not the index was made.
  const bool indexed = areas.current()->create_index(index);
  areas.close(made);
  areas.select(previous);
  return indexed;
}

const StatementTable* statement_table(std::string_view alias) {
  for (const StatementTable& t : statement_tables()) {
    if (xb::iequals(t.alias, alias)) return &t;
  }
  return nullptr;
}

}  // namespace statements
