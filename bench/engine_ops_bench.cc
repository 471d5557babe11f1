// The engine's operations at size, on the demo notes grown to many records.
//
//   engine_ops_bench [directory] [records]   (default /tmp/varmolt-engine-ops-bench, 100,000)
//
// Prints, each against its baseline in the same run: a pass of the
// recalculation (one per-record formula) against reading and writing every
// record; FIS_TOTAL against an INDEX ON plus a scan; the DEL and TXT
// exports against copy_to_text; and the peak memory. (The demo's lists mark
// no key column, so the centralisation is not measured here.)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_timing.h"
#include "engine/engine_files.h"
#include "engine/external_export.h"
#include "engine/file_totals.h"
#include "engine/operation_pass.h"
#include "engine/register.h"
#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "framework/ui/register.h"
#include "mkdemo/cf_demo.h"
#include "mkdemo/demo_dir.h"
#include "mkdemo/engine_demo.h"
#include "xbase/compile.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/transfer.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
using xb::Value;

// Small hours, so that a total per type still fits the N8.2 column.
void grow_notes(const std::string& dir, long records) {
  std::vector<mkdemo::Row> rows;
  rows.reserve(10000);
  std::vector<std::string> indexes;
  for (int i = 1; i <= 3; ++i) indexes.push_back(dir + "/J_" + std::to_string(i) + ".NTX");
  const char* kinds[] = {"SAR", "UPG", "OBS"};
  for (long i = 0; i < records; ++i) {
    rows.push_back({{"SJ_02C", Value(kinds[i % 3])}, {"SJ_05", Value((i % 2) * 0.01)}, {"NB_UPD", Value(0)}});
    if (rows.size() == 10000 || i + 1 == records) {
      mkdemo::append_rows(dir + "/J_.DBF", rows, indexes);
      rows.clear();
    }
  }
}

xb::table::WorkArea& open_notes() {
  if (xb::table::WorkArea* a = xb::table::work_areas().find("j_")) xb::table::work_areas().close(a->number());
  if (!services::H_USEALIAS(Value("j_"), nullptr, "E")) std::abort();
  xb::table::WorkArea& notes = *xb::table::work_areas().find("j_");
  xb::table::work_areas().select(notes.number());
  return notes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/tmp/varmolt-engine-ops-bench";
  const long records = argc > 2 ? std::atol(argv[2]) : 100000;
  xb::Registry& r = *xb::process_registry();
  xb::register_runtime_functions(r);
  ui::register_ui_functions(r);
  services::register_service_functions(r);
  engine::register_engine_functions(r);
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const std::string dir = root + "/demo";
  auto t = Timer::now();
  if (!mkdemo::make_demo_directory(dir).empty()) return 1;
  mkdemo::make_reference_demo(dir);
  mkdemo::add_engine_demo(dir);
  grow_notes(dir, records);
  std::printf("built the demo with %ld more notes in %.1f s\n", records, since(t));

  xb::PrivateFrame frame;
  frame.declare("fil_j_");
  services::load_catalog(dir + "/", "B");
  frame.declare("X_FISIERE", Value(xb::make_array({engine::FileEntry::create("J_").value()})));
  frame.declare("X_INDEX", Value(0));
  frame.declare("X_FIL", Value(0));
  frame.declare("X_NROPER", Value("02"));
  frame.declare("X_OPER", Value("O"));
  frame.declare("APELBAT", Value(true));
  frame.declare("APELBATERR", Value(xb::make_array()));
  ui::H_SETBAT(Value(true), Value(), Value());
  xb::eval_text("X_FISIERE[1][2] := 'Notite'");
  engine::set_current_file(1);
  xb::table::WorkArea* notes = &open_notes();

  t = Timer::now();
  const int cost = notes->field_index("SJ_06");
  notes->set_order(0);
  for (notes->go_top(); !notes->eof(); notes->skip(1)) notes->put(cost, Value(notes->get(cost).num_or(0) + 0));
  notes->flush();
  const double plain = since(t);
  t = Timer::now();
  engine::run_operation_pass();
  const double pass = since(t);
  std::printf("pass of the recalculation: %.2f s, read and write every record %.2f s (%.1fx)\n", pass, plain,
              pass / plain);

  t = Timer::now();
  xb::table::IndexSpec spec;
  spec.path = root + "/SCAN.NTX";
  spec.key = "SJ_02C";
  spec.additive = true;
  notes->create_index(spec);
  double sum = 0;
  for (notes->go_top(); !notes->eof(); notes->skip(1)) sum += notes->get(notes->field_index("SJ_05")).num_or(0);
  const double scan = since(t);
  notes = &open_notes();
  t = Timer::now();
  engine::file_totals(Value("01"));
  const double totals = since(t);
  std::printf("FIS_TOTAL: %.2f s, INDEX ON and a scan %.2f s (%.1fx)\n", totals, scan, totals / scan);

  t = Timer::now();
  xb::table::TextFormat sdf;
  xb::table::copy_to_text(*notes, root + "/COPY.TXT", sdf, xb::table::Scope{});
  const double copy = since(t);
  for (const char* format : {"TXT", "DEL"}) {
    t = Timer::now();
    const bool written = engine::write_external({"J_", format, Value(), Value()});
    const double took = since(t);
    if (!written) {
      for (const Value& m : ui::H_MESBAT("*** .").arr().items) std::printf("  %s\n", m.str().c_str());
    }
    std::printf("export %s: %.2f s, copy_to_text %.2f s (%.1fx)\n", format, took, copy, took / copy);
  }

  std::printf("peak memory %ld MB (sum %.0f)\n", peak_mb(), sum);
  return 0;
}
