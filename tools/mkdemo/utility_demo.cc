#include "mkdemo/utility_demo.h"

#include <stdexcept>

#include "mkdemo/demo_dir.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace mkdemo {

namespace {

Row utility_command(const std::string& code, const std::string& name, const std::string& script) {
  return {{"COD", xb::Value(code)},  {"NUME", xb::Value(name)}, {"CMD", xb::Value(script)},
          {"DESCH", xb::Value(true)}, {"APLIC", xb::Value("")},  {"NB_UPD", xb::Value(0)}};
}

void append_utility_commands(const std::string& path, const std::vector<Row>& rows) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  xb::table::UseSpec spec;
  spec.path = path;
  spec.alias = "MKUTIL";
  spec.new_area = true;
  if (!w.use(spec)) throw std::runtime_error("cannot open " + path);
  const int area = w.current_number();
  xb::table::WorkArea& t = *w.current();
  for (const Row& row : rows) {
    t.append();
    for (const auto& [field, value] : row) t.put(t.field_index(field), value);
  }
  t.commit();
  w.close(area);
  w.select(was);
}

}  // namespace

void add_utility_demo(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  xb::FileSystem& fs = xb::rt().fs();
  if (!fs.is_dir(d + "TMP/TMPB") && fs.mkdir(d + "TMP/TMPB", 0777) != 0) throw std::runtime_error("cannot make " + d + "TMP/TMPB");
  append_utility_commands(d + "GCMD.DBF",
                          {utility_command("UU01", "Mesaj utilitar",
                                           "NEWMSG()\r\nPUTMSG('Comanda utilitara demonstrativa')\r\nINKEY(0)\r\nENDMSG()\r\n"),
                           utility_command("UU02", "Actualizare baza de date", "X_UPDATE()\r\n")});
  write_index(d + "GCMD.DBF", d + "GCMD1.NTX", "COD");
}

}  // namespace mkdemo
