/*
 * Extends an already built demo directory with a second statement group and a directory of empty
 * official files. The group is made by cloning: copy_records duplicates the model's rows under new
 * codes, then add_group adjusts the clones. Each step opens its tables through Open, whose
 * destructor selects the previous work area again even when a put throws. kCopies drives both the
 * cloned statements and the column layout of DATE.DBF, so a change there alters the two together.
 */
#include "mkdemo/official_demo.h"

#include <stdexcept>

#include "mkdemo/demo_dir.h"
#include "mkdemo/demo_statements.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layouts.h"
#include "xbase/blanks.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace mkdemo {
namespace {

using xb::Value;
using xb::table::WorkArea;

xb::dbf::Field c(const char* name, int length) { return {name, 'C', length, 0, 0}; }
// Takes the name by value because official_data_fields builds its names at run time.
xb::dbf::Field n(std::string name, int length, int decimals = 0) { return {std::move(name), 'N', length, decimals, 0}; }

// The statements of group B: code, suffix in the cell fields, model.
struct Copy {
  const char* code;
  const char* suffix;
  const char* from;
};
constexpr Copy kCopies[] = {{"B10", "10", "A001"}, {"B20", "20", "A002"}};

// A table of the directory opened with its index in a new area, closed and
// the previous area selected again at the end.
class Open {
 public:
  // The caller's area number is saved before use() moves the selection to the new area. If use()
  // fails the constructor throws, and the destructor does not run for an object that was never
  // completed.
  Open(const std::string& path, const std::string& index = {}) : previous_(xb::table::work_areas().current_number()) {
    xb::table::UseSpec spec;
    spec.path = path;
    if (!index.empty()) spec.indexes = {index};
    spec.new_area = true;
    if (!xb::table::work_areas().use(spec)) throw std::runtime_error("cannot open " + path);
    area_ = &xb::table::current_table();
  }
  // Closes by number, since another area may have become current in the meantime.
  ~Open() {
    xb::table::work_areas().close(area_->number());
    xb::table::work_areas().select(previous_);
  }
  // A copy would close the same area a second time.
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  WorkArea& operator*() { return *area_; }
  // Throws on an unknown field, so a table with another layout stops the build instead of handing
  // a negative index to the area.
  void put(const char* field, const Value& v) {
    const int i = area_->field_index(field);
    if (i < 0) throw std::runtime_error(std::string("no field ") + field);
    area_->put(i, v);
  }

 private:
  int previous_;
  WorkArea* area_ = nullptr;
};

std::string text(WorkArea& a, const char* field) { return std::string(a.raw(a.field_index(field))); }

// Appends copies of the records whose `key_field` is `from`, with `to` there.
void copy_records(const std::string& dir, const statements::StatementTable& table, const char* key_field,
                  const std::string& from, const std::string& to) {
  Open t(dir + std::string(table.file) + ".DBF", dir + std::string(table.index) + ".NTX");
  WorkArea& a = *t;
  // Matches are gathered in memory first: append() makes the new record current, so appending
  // during the scan would lose its place.
  std::vector<std::vector<Value>> records;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted() || xb::rtrim(text(a, key_field)) != from) continue;
    std::vector<Value> r;
    for (std::size_t i = 0; i < a.fields().size(); ++i) r.push_back(a.get(static_cast<int>(i)));
    records.push_back(std::move(r));
  }
  const int key = a.field_index(key_field);
  for (const std::vector<Value>& r : records) {
    a.append();
    for (std::size_t i = 0; i < r.size(); ++i) a.put(static_cast<int>(i), r[i]);
    // Written after the copied values, which include the old key; "A001" becomes "B10" here while
    // the other fields keep the model's contents.
    a.put(key, Value(to));
  }
  a.commit();
}

void add_group(const std::string& dir) {
  const statements::StatementTable* grsd = statements::statement_table("grsd");
  copy_records(dir, *grsd, "COD", kDemoGroup, kOfficialGroup);
  {
    // The clone has to exist before this seek, which moves to it so that the new name lands there
    // and not on the model group.
    Open t(dir + "GRSD.DBF", dir + "GRSD.NTX");
    WorkArea& a = *t;
    a.seek(Value(kOfficialGroup));
    t.put("DENUMIRE", Value("Bilant DGFPJ"));
    a.commit();
  }
  copy_records(dir, *statements::statement_table("grsi"), "COD", kDemoGroup, kOfficialGroup);
  for (const Copy& c : kCopies) {
    // The same statement code sits in COD in one table and in CODS in the other, so both are
    // copied with the same pair, first A001 to B10, then A002 to B20.
    copy_records(dir, *statements::statement_table("sitb"), "COD", c.from, c.code);
    copy_records(dir, *statements::statement_table("drdb"), "CODS", c.from, c.code);
  }
  // Their statements print plainly, whatever the model's letters.
  Open t(dir + "SITB.DBF", dir + "SITB.NTX");
  for (const Copy& c : kCopies) {
    // A code that is not found is passed over without an error.
    if ((*t).seek(Value(statements::key_part(c.code)))) t.put("VEXP", Value(""));
  }
  (*t).commit();
}

void add_company_fields(const std::string& dir) {
  Open t(dir + "COMP.DBF");
  WorkArea& a = *t;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    t.put("COD_CAEN", Value("41.20"));
    t.put("TELEFON", Value("0232-123456"));
    t.put("COD_REGCOM", Value(xb::rtrim(text(a, "NR_REG"))));
  }
  a.commit();
}

void add_catalog_entry(const std::string& dir) {
  // PATH receives the bare name "BILANT", without `dir`. The row is appended unconditionally, so a
  // second run on the same directory would add another.
  Open t(dir + "FILES.DBF");
  (*t).append();
  t.put("ALIAS", Value("bfin"));
  t.put("NAME", Value(""));
  t.put("PATH", Value(kOfficialDir));
  t.put("USER", Value("Bilant DGFPJ"));
  t.put("USER_SG", Value("Bilant DGFPJ"));
  (*t).commit();
}

void add_command(const std::string& dir) {
  // Opened with its index so that the appended command is entered in GCMD1.NTX as well.
  Open t(dir + "GCMD.DBF", dir + "GCMD1.NTX");
  (*t).append();
  t.put("COD", Value("EBILAN"));
  t.put("NUME", Value("Completare bilant DGFPJ"));
  t.put("CMD", Value("OP_EXPDGFPJ()"));
  t.put("DESCH", Value(true));
  t.put("APLIC", Value(""));
  t.put("NB_UPD", Value(0));
  (*t).commit();
}

}  // namespace

std::vector<xb::dbf::Field> official_unit_fields() {
  return {n("CAEN", 4),      n("CODI", 13),    c("DENI", 40),    c("LOCAF", 30),   c("STRADAF", 30),
          c("NRF", 6),       c("BLF", 6),      c("SCF", 4),      c("APF", 4),      n("TELF", 15),
          c("REGCOMF", 20),  c("ADMINF", 40),  c("INTOCMITF", 40)};
}

std::vector<xb::dbf::Field> official_data_fields() {
  // CAEN and CODI have the same types and widths as the first two fields of official_unit_fields.
  std::vector<xb::dbf::Field> f = {n("CAEN", 4), n("CODI", 13)};
  const std::vector<DemoStatement> statements = demo_statements();
  for (const Copy& copy : kCopies) {
    for (const DemoStatement& s : statements) {
      if (s.code != copy.from) continue;
      for (const DemoRow& r : s.rows) {
        if (r.title) continue;
        for (std::size_t col = 1; col <= r.cells.size(); ++col) {
          // Columns count from 1. For B10, a row code starting with "001" and the first cell give
          // "F10_0011", 8 characters, which fits the 10 that a DBF field name may have.
          f.push_back(n(std::string("F") + copy.suffix + "_" + r.code.substr(0, 3) + std::to_string(col), 15, 2));
        }
      }
    }
  }
  return f;
}

void add_official_demo(const std::string& dir_in) {
  std::string dir = dir_in;
  if (dir.empty() || dir.back() != '/') dir += '/';
  add_company_fields(dir);
  add_group(dir);
  add_catalog_entry(dir);
  add_command(dir);
  xb::FileSystem& fs = xb::rt().fs();
  const std::string official = dir + kOfficialDir;
  // A directory that is already there is accepted; only a failed mkdir stops the run.
  if (!fs.exists(official) && fs.mkdir(official) != 0) throw std::runtime_error("cannot make " + official);
  if (!xb::table::create_table(official + "/UNITATE.DBF", official_unit_fields()) ||
      !xb::table::create_table(official + "/DATE.DBF", official_data_fields())) {
    throw std::runtime_error("cannot write the files of " + official);
  }
}

}  // namespace mkdemo
