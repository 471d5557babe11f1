/*
 * Registers the EXPORT directory and two general commands in a demo directory whose FILES.DBF and
 * GCMD.DBF already exist. Rows go through a local append_rows that opens the table without
 * indexes, so the GCMD index is written after the new rows are in.
 */
#include "mkdemo/export_demo.h"

#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "mkdemo/demo_dir.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace mkdemo {

namespace {

// Appends the rows to a table, each given by field name.
void append_rows(const std::string& path, const std::vector<Row>& rows) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  // The current work area is remembered because use() with new_area moves to another one; it is
  // selected again at the end so the caller notices no change.
  const int was = w.current_number();
  xb::table::UseSpec spec;
  spec.path = path;
  spec.alias = "MKEXPORT";
  spec.new_area = true;
  if (!w.use(spec)) throw std::runtime_error("cannot open " + path);
  const int area = w.current_number();
  xb::table::WorkArea& t = *w.current();
  for (const Row& row : rows) {
    t.append();
    for (const auto& [field, value] : row) {
      const int i = t.field_index(field);
      // A misspelt column name raises an error instead of silently losing the value.
      if (i < 0) throw std::runtime_error("no field " + field + " in " + path);
      t.put(i, value);
    }
  }
  t.commit();
  w.close(area);
  w.select(was);
}

Row export_command(const std::string& code, const std::string& name, const std::string& script) {
  return {{"COD", xb::Value(code)},  {"NUME", xb::Value(name)}, {"CMD", xb::Value(script)},
          {"DESCH", xb::Value(true)}, {"APLIC", xb::Value("")},  {"NB_UPD", xb::Value(0)}};
}

}  // namespace

void add_export_demo(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  xb::FileSystem& fs = xb::rt().fs();
  // The directory test comes first so that an existing EXPORT is accepted and not reported as a
  // failed mkdir.
  if (!fs.is_dir(d + "EXPORT") && fs.mkdir(d + "EXPORT", 0777) != 0) throw std::runtime_error("cannot make " + d + "EXPORT");
  append_rows(d + "FILES.DBF", {{{"ALIAS", xb::Value("bexp")},
                                 {"NAME", xb::Value("")},
                                 {"PATH", xb::Value("EXPORT")},
                                 {"USER", xb::Value("Export situatii")},
                                 {"USER_SG", xb::Value("Export situatii")}}});
  append_rows(d + "GCMD.DBF", {export_command("EXPSIT", "Export situatii", "EXP_ALEGERE()\r\n"),
                               export_command("RUND", "Deschidere fisier", "H_MESHLP('Fisier: ' + X_1, 0)\r\n")});
  // Must follow the append above, otherwise EXPSIT and RUND would be missing from the COD index.
  write_index(d + "GCMD.DBF", d + "GCMD1.NTX", "COD");
}

}  // namespace mkdemo
