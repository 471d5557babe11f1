// Undo journal speed: one save that journals the before-image of every
// record of a 30-field table ("E", then the record changed), commits; then
// the same save again, rolled back instead of committed.
//
//   journal_bench [records] [directory]   (default 10,000 records in /tmp)
//
// Prints the time per record of the journalled save (its two syncs per
// record included), of the commit, and of the rollback, and the ratio of
// rollback to journalling (the rollback should take no longer).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "framework/services/catalog.h"
#include "framework/services/journal.h"
#include "framework/services/register.h"
#include "framework/ui/register.h"
#include "mkdemo/demo_dir.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace {

using bench::since;
using bench::Timer;

std::vector<xb::dbf::Field> structure() {
  std::vector<xb::dbf::Field> f;
  for (int i = 0; i < 30; ++i) {
    std::string name(1, 'F');
    name.append(std::to_string(i));
    switch (i % 5) {
      case 0: f.push_back({name, 'C', 20, 0, 0}); break;
      case 1: f.push_back({name, 'N', 15, 2, 0}); break;
      case 2: f.push_back({name, 'D', 8, 0, 0}); break;
      case 3: f.push_back({name, 'L', 1, 0, 0}); break;
      default: f.push_back({name, 'C', 10, 0, 0}); break;
    }
  }
  return f;
}

// Journals and changes every record; true to commit, false to roll back.
double save(std::uint32_t records, bool commit, double* end_seconds) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  if (!services::H_BEGTRANSACTION("JUR_B").value_or(false)) std::exit(2);
  w.select(services::slot_of("bdx"));
  xb::table::UseSpec spec;
  spec.path = services::catalog_entry(services::slot_of("bdx"))->name;
  spec.alias = "bdx";
  spec.mode.shared = true;
  if (!w.use(spec)) std::exit(3);
  xb::table::WorkArea& a = xb::table::current_table();
  if (!a.lock_file()) std::exit(4);
  const Timer::time_point t = Timer::now();
  for (std::uint32_t n = 1; n <= records; ++n) {
    services::H_WRITETRANSACTION("bdx", n, "E");
    a.go_to(n);
    a.put(0, xb::Value("changed " + std::to_string(n)));
    a.put(1, xb::Value(n * 0.5));
  }
  const double journalled = since(t);
  const Timer::time_point e = Timer::now();
  if (commit) {
    services::H_ENDTRANSACTION();
  } else if (!services::H_ROLLBACKTRANSACTION("JUR_B").value_or(false)) {
    std::exit(5);
  }
  *end_seconds = since(e);
  w.close_all();
  return journalled;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 10000;
  const std::string base = argc > 2 ? argv[2] : "/tmp";
  const std::string dir = base + "/journal_bench/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "JURNAL");

  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::register_runtime_functions(*xb::process_registry());
  ui::register_ui_functions(*xb::process_registry());
  services::register_service_functions(*xb::process_registry());
  xb::use_headless();
  mkdemo::write_catalog(dir + "FILES.DBF", {{"jrn", "", "JURNAL", "Jurnal"}, {"bdx", "BENCH", "", "Proba"}});
  mkdemo::write_table(dir + "JURNAL/JUR_B.DBF", {{"STATIE", 'C', 2, 0, 0}}, {});
  std::vector<mkdemo::Row> rows(records);
  for (std::uint32_t n = 0; n < records; ++n) {
    rows[n] = {{"F0", xb::Value("record " + std::to_string(n))}, {"F1", xb::Value(n * 1.25)},
               {"F2", xb::Value(xb::Date::from_ymd(2020, 1, 1 + n % 28))}, {"F3", xb::Value(n % 2 == 0)}};
  }
  mkdemo::write_table(dir + "BENCH.DBF", structure(), rows);
  services::load_catalog(dir, "B");
  runtime.vars.declare_public("H_APPLCODE", xb::Value("B"));

  double commit_seconds = 0, rollback_seconds = 0;
  const double journal_commit = save(records, true, &commit_seconds);
  const double journal_rollback = save(records, false, &rollback_seconds);
  const double per = journal_commit / records * 1e6;
  std::size_t image = 1;
  for (const xb::dbf::Field& f : structure()) image += static_cast<std::size_t>(f.length);
  std::printf("%u records of 30 fields (%zu bytes of image each)\n", records, image);
  std::printf("journalled save: %.1f us per record (two syncs each), commit %.3f s\n", per, commit_seconds);
  std::printf("same save rolled back: journalled %.1f us per record, rollback %.3f s (%.1f us per record)\n",
              journal_rollback / records * 1e6, rollback_seconds, rollback_seconds / records * 1e6);
  std::printf("rollback / journalling: %.2f\n", rollback_seconds / journal_rollback);
  std::filesystem::remove_all(dir);
  return 0;
}
