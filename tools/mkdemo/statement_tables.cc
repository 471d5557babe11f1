/*
 * Creates the statement tables and then appends a catalog row for each. Both loops run over
 * statements::statement_tables(), so a table added to that list is created and catalogued without
 * a change here. Creation comes first: if one table fails, the exception leaves the catalog
 * untouched.
 */
#include "mkdemo/statement_tables.h"

#include <stdexcept>

#include "statement_tables/layouts.h"
#include "xbase/table/areas.h"

namespace mkdemo {

void make_statement_tables(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  // Checked before the first table is created, because creating them replaces existing files.
  if (xb::table::locate_file(d + "FILES.DBF", ".dbf").empty()) throw std::runtime_error("no catalog in " + d);
  for (const statements::StatementTable& table : statements::statement_tables()) {
    if (!statements::create_statement_table(table, d)) {
      throw std::runtime_error("cannot create " + d + std::string(table.file) + ".DBF");
    }
  }

  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  xb::table::UseSpec spec;
  spec.path = d + "FILES.DBF";
  spec.alias = "MKFILES";
  spec.new_area = true;
  if (!w.use(spec)) throw std::runtime_error("cannot open " + spec.path);
  const int area = w.current_number();
  xb::table::WorkArea& catalog = *w.current();
  // Writes to the catalog's current record, so append() has to come before the calls for each
  // table.
  auto put = [&catalog](const char* field, std::string_view value) {
    const int i = catalog.field_index(field);
    if (i < 0) throw std::runtime_error(std::string("no field ") + field + " in " + catalog.path());
    catalog.put(i, xb::Value(value));
  };
  for (const statements::StatementTable& table : statements::statement_tables()) {
    catalog.append();
    put("ALIAS", table.alias);
    put("NAME", table.file);
    put("PATH", "");
    put("USER", table.user_name);
    put("INDF1", table.index);
    put("INDK1", table.key);
  }
  catalog.commit();
  w.close(area);
  w.select(was);
}

}  // namespace mkdemo
