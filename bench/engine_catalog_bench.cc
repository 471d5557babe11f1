// The field catalog editor's table work on an engine file of many records.
//
//   engine_catalog_bench [records] [directory]   (default 100,000 in /tmp)
//
// The file has 40 fields and three indexes; the catalogs hold 2,000 field
// rows, 3,000 formula rows and 500 window-type rows (most of other files).
// Prints: PACK plus rebuilding the same indexes (the reference); adding a
// field (restructure and reindex) and its ratio to the reference; a rename
// (its restructure and the walk over the three catalogs) and its ratio;
// the reference check of one field over the catalogs; and the process's
// peak resident memory (records stream: nothing holds the table).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "engine/catalog_layouts.h"
#include "engine/data_structure.h"
#include "engine/engine_files.h"
#include "engine/field_references.h"
#include "engine/field_rename.h"
#include "engine/field_restructure.h"
#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "framework/services/table_access.h"
#include "framework/ui/register.h"
#include "mkdemo/demo_dir.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace {

using bench::since;
using bench::Timer;
using xb::Value;

// Both the CMPS rows and the data table are built from numbers 1 to this count, so their ids run
// Q_01 to Q_40. The added field in main is written out as Q_41 and has to stay one past it.
constexpr int kFields = 40;

// The number is padded to at least two digits: "Q_" with 3 gives "Q_03". The buffer holds seven
// characters and the terminator; snprintf cuts off anything longer.
std::string field_id(const char* code, int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%s%02d", code, n);
  return buf;
}

// The remainder by 4 picks the type: 1, 5, 9 are numeric, 2, 6, 10 dates, the rest character
// fields. The index keys in build rely on this: field 1 is numeric and goes through STR, while 3
// and 4 are character fields and are used as they are.
engine::FieldShape shape_of(int n) {
  const std::string id = field_id("Q_", n);
  if (n % 4 == 1) return {id, 'N', 12, 2};
  if (n % 4 == 2) return {id, 'D', 10, 0};
  return {id, 'C', 10, 0};
}

void build(const std::string& d, std::uint32_t records) {
  using mkdemo::Row;
  std::vector<engine::FieldShape> shapes;
  std::vector<Row> cmps;
  for (int n = 1; n <= kFields; ++n) {
    const engine::FieldShape s = shape_of(n);
    shapes.push_back(s);
    cmps.push_back({{"COMP", Value(s.id)}, {"DENUM", Value("Cimp " + s.id)}, {"TIP", Value(std::string(1, s.type))},
                    {"LGE", Value(s.width)}, {"LGZ", Value(s.decimals)}, {"FF", Value("X")}, {"LL", Value("X")},
                    {"DESCH", Value(true)}, {"NB_UPD", Value(0)}});
  }
  // Other files' rows, naming fields of their own.
  for (int n = 0; cmps.size() < 2000; ++n) {
    // The table already holds 40 rows when this loop starts, so it adds 1,960, with ids Z_0000 to
    // Z_1959.
    char id[16];
    std::snprintf(id, sizeof id, "Z_%04d", n);
    cmps.push_back({{"COMP", Value(std::string(id))}, {"DENUM", Value("Alt cimp")}, {"TIP", Value("C")},
                    {"LGE", Value(8)}, {"FINI", Value(std::string(id) + "+'x'")}, {"DESCH", Value(true)}});
  }
  mkdemo::write_table(d + "CMPS.DBF", engine::cmps_structure(), cmps);
  mkdemo::write_index(d + "CMPS.DBF", d + "CMPS1.NTX", std::string(engine::kCmpsKey));
  std::vector<Row> cmpf;
  for (int n = 0; n < 3000; ++n) {
    char id[16];
    // The modulus equals the number of Z_ rows in CMPS, so every formula belongs to a field that
    // exists there. From row 1,960 the ids repeat (row 1,963 is Z_0003 again), and the running
    // number in TIPF keeps those rows distinct.
    std::snprintf(id, sizeof id, "Z_%04d", n % 1960);
    cmpf.push_back({{"COMP", Value(std::string(id))}, {"TIPF", Value(std::to_string(n))},
                    {"FCALC", Value(std::string(id) + "*2+Z_0001")}});
  }
  mkdemo::write_table(d + "CMPF.DBF", engine::cmpf_structure(), cmpf);
  mkdemo::write_index(d + "CMPF.DBF", d + "CMPF1.NTX", std::string(engine::kCmpfKey));
  std::vector<Row> tfl;
  for (int n = 0; n < 500; ++n) {
    char nr[4];
    std::snprintf(nr, sizeof nr, "%02d", n % 100);
    // The first ten rows belong to the engine file and the other 490 to Z_. The five-character
    // string gives kind 5 two rows in five and the kinds 1, 2 and 3 one each. Since NR repeats
    // every 100 rows, Z_ rows such as 10 and 110 carry the same FIS, ORD and NR.
    tfl.push_back({{"FIS", Value(n < 10 ? "Q_" : "Z_")}, {"ORD", Value(std::string(1, "12355"[n % 5]))},
                   {"NR", Value(std::string(nr))}, {"DENUM", Value("Definitie")}, {"OPER1", Value("Z_0002 > 0")},
                   {"GR1", Value("Z_0003")}});
  }
  mkdemo::write_table(d + "TFL.DBF", engine::tfl_structure(), tfl);
  mkdemo::write_index(d + "TFL.DBF", d + "TFL1.NTX", std::string(engine::kTflKey));

  xb::table::create_table(d + "Q_.DBF", engine::data_file_structure(shapes));
  {
    xb::table::UseSpec spec;
    spec.path = d + "Q_.DBF";
    spec.alias = "QBUILD";
    spec.new_area = true;
    xb::table::work_areas().use(spec);
    xb::table::WorkArea& a = xb::table::current_table();
    for (std::uint32_t r = 0; r < records; ++r) {
      a.append();
      for (int n = 1; n <= kFields; ++n) {
        const engine::FieldShape s = shape_of(n);
        const int i = n - 1;
        // Values follow from the record and field numbers, so every run builds the same table:
        // record 10, field 1 gives 71 % 100000 / 100 = 0.71. Days stay within 1 to 28, valid in
        // every month, and the texts have at most six characters, which fit C10.
        if (s.type == 'N') a.put(i, Value::number((r * 7 + n) % 100000 / 100.0, 2));
        else if (s.type == 'D') a.put(i, Value(xb::Date::from_ymd(2020 + r % 5, 1 + r % 12, 1 + r % 28)));
        else a.put(i, Value("v" + std::to_string((r * 31 + n) % 99991)));
      }
    }
    // The records are closed before the indexes are written, because write_index goes by the
    // file's path and not by this work area.
    xb::table::work_areas().close(xb::table::work_areas().current_number());
  }
  // The position in this list gives the file its number, the first key going to Q_1.NTX. The
  // catalog entry below names the indexes in the same order and takes the same list, so a new key
  // needs its name added there.
  const std::vector<std::string> keys = {"SQ_03", "STR(SQ_01,12,2)", "SQ_04+SQ_03"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    mkdemo::write_index(d + "Q_.DBF", d + "Q_" + std::to_string(i + 1) + ".NTX", keys[i]);
  }
  mkdemo::write_catalog(d + "FILES.DBF",
                        {{"cmps", "CMPS", "", "Descriere cimpuri", {"CMPS1"}, {std::string(engine::kCmpsKey)}},
                         {"cmpf", "CMPF", "", "Formule cimpuri", {"CMPF1"}, {std::string(engine::kCmpfKey)}},
                         {"tfl", "TFL", "", "Ferestre, operatii, liste", {"TFL1"}, {std::string(engine::kTflKey)}},
                         {"q_", "Q_", "", "Proba", {"Q_1", "Q_2", "Q_3"}, keys}});
}

// PACK and a rebuild of the table's indexes, exclusively.
double pack_and_reindex() {
  services::TableUse use;
  if (!use.open(Value("q_"), "E")) return -1;
  xb::table::WorkArea& a = *xb::table::work_areas().find("q_");
  // The clock starts after the exclusive open and stops before the close, so only the pack and the
  // reindex count. Nothing in build deletes a record, so the pack keeps them all.
  const Timer::time_point t = Timer::now();
  a.pack();
  a.reindex();
  const double s = since(t);
  use.close();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 100000;
  const std::string base = argc > 2 ? argv[2] : "/tmp";
  const std::string dir = base + "/engine_catalog_bench/";
  // Only this subdirectory is emptied, here and at the end, not the directory given as argument.
  // The slash at its end matters, as build appends file names directly.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::register_runtime_functions(*xb::process_registry());
  ui::register_ui_functions(*xb::process_registry());
  services::register_service_functions(*xb::process_registry());
  xb::use_headless();
  build(dir, records);
  xb::PrivateFrame frame;
  frame.declare("fil_q_");
  services::load_catalog(dir, "B");
  frame.declare("X_FISIERE", Value(xb::make_array({engine::FileEntry::create("Q_").value()})));
  frame.declare("X_INDEX", Value(0));
  frame.declare("X_FIL", Value(0));
  // Files are numbered from 1; this picks the single entry of X_FISIERE declared above.
  engine::set_current_file(1);

  // The reference is taken first, with the table opened and closed inside the call, and both
  // ratios below divide by it.
  const double pack = pack_and_reindex();
  services::TableUse catalogs;
  // The three catalogs stay open through all the timed steps, so opening them is in none of the
  // figures.
  catalogs.open(Value(xb::make_array({Value("cmps"), Value("cmpf"), Value("tfl")})), "WWW");

  std::vector<engine::FieldShape> fields = engine::catalog_field_shapes("Q_");
  // The field is added to the list of shapes only; CMPS gets no row for it.
  fields.push_back({"Q_41", 'N', 10, 2});
  Timer::time_point t = Timer::now();
  const std::string added = engine::CMPS_SALSTR("Q_", {fields, "", ""});
  const double add = since(t);
  fields.pop_back();  // the catalog keeps its 40 rows: put the table back in step
  engine::CMPS_SALSTR("Q_", {fields, "", ""});

  t = Timer::now();
  // Q_05 is numeric and in none of the three index keys, and Q_99 is an id no field has.
  const std::string renamed = engine::rename_field("Q_05", "Q_99");
  const double rename = since(t);

  t = Timer::now();
  // Every TFL row names Z_0003 in GR1, and formula rows 3 and 1,963 use it too.
  const std::string used = engine::CMPS_REFERIT("Z_0003");
  const double check = since(t);

  std::printf("engine_catalog_bench: %u records, %d fields, 3 indexes; catalogs 2000/3000/500 rows\n", records, kFields);
  std::printf("  PACK + reindex            %8.3f s\n", pack);
  std::printf("  add a field               %8.3f s  (%.2fx PACK+reindex, target 2x)%s\n", add, add / pack,
              added.empty() ? "" : ("  FAILED: " + added).c_str());
  std::printf("  rename a field            %8.3f s  (%.2fx PACK+reindex, target 4x)%s\n", rename, rename / pack,
              renamed.empty() ? "" : ("  FAILED: " + renamed).c_str());
  std::printf("  reference check           %8.3f s  (%s)\n", check, used.c_str());
  std::printf("  peak RSS                  %8ld MB  (target under 100)\n", bench::peak_mb());
  catalogs.close();
  std::filesystem::remove_all(dir);
  // An empty string from the restructure or the rename means success. The exit code depends on
  // these two alone; a missed target is only printed.
  return added.empty() && renamed.empty() ? 0 : 1;
}
