// The engine's record work at size: an engine file of many records and 60
// fields, built here from its catalogs.
//
//   engine_bench [records] [directory] [loads]
//   (default 100,000 records in /tmp; the descriptor load timed as the best
//   of [loads] runs, default 5: many runs give a profiler something to see)
//
// Fields: Q_01 N8 (the record's number, order 1), Q_02 C3 (a kind, order 2
// with the number), Q_03-Q_22 N12.2 with two formulas each on the kind,
// Q_23-Q_32 C10 with validations, Q_33-Q_60 C10, D and N12.2 plain. Window
// 01 shows eight columns and filters the kind "SAR" through order 2.
// Prints, each against its baseline in the same run, never asserted:
//   - the descriptor load (best of five) against compiling the same stored
//     texts, translated, alone; with the catalogs open, broken down into
//     walking the catalogs' rows and the rest of building the descriptors;
//   - the file window's first screen (bar and browse built, painted and
//     ended by a scripted Esc; processor time, best of three and the first
//     run) against H_NEWFILEWINDOW built and run with the same columns and
//     filter on the same table, with the records each read;
//   - 10,000 IMPI reads of a column by a random key against as many seeks
//     in order 1 and reads of the column (best of three rounds in turn);
//   - ART_RECALCUL of a record against evaluating its applicable formula
//     blocks directly (both over 10,000 records' variables);
//   - the process's peak resident memory.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "engine/calculation.h"
#include "engine/catalog_layouts.h"
#include "engine/data_structure.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/file_window.h"
#include "engine/imports.h"
#include "engine/record_fields.h"
#include "engine/record_variables.h"
#include "engine/register.h"
#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/register.h"
#include "framework/ui/table_window.h"
#include "mkdemo/demo_dir.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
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

constexpr int kEngineBenchFields = 60;
const char* const kEngineBenchKinds[] = {"SAR", "UPG", "OBS"};

std::string engine_bench_id(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "Q_%02d", n);
  return buf;
}

engine::FieldShape engine_bench_shape(int n) {
  const std::string id = engine_bench_id(n);
  if (n == 1) return {id, 'N', 8, 0};
  if (n == 2) return {id, 'C', 3, 0};
  if (n <= 22) return {id, 'N', 12, 2};
  if (n <= 32) return {id, 'C', 10, 0};
  if (n % 3 == 0) return {id, 'D', 8, 0};
  if (n % 3 == 1) return {id, 'N', 12, 2};
  return {id, 'C', 10, 0};
}

bool engine_bench_shown(int n) { return n <= 4 || n == 23 || n == 24 || n == 33 || n == 34; }

// The stored texts the load translates and compiles, kept for the baseline.
struct EngineBenchTexts {
  std::vector<std::string> texts;
};

void build_engine_bench(const std::string& d, std::uint32_t records, EngineBenchTexts& stored) {
  using mkdemo::Row;
  std::vector<engine::FieldShape> shapes;
  std::vector<Row> cmps;
  std::vector<Row> cmpf;
  for (int n = 1; n <= kEngineBenchFields; ++n) {
    const engine::FieldShape s = engine_bench_shape(n);
    shapes.push_back(s);
    Row row = {{"COMP", Value(s.id)}, {"DENUM", Value("Cimp " + s.id)}, {"TIP", Value(std::string(1, s.type))},
               {"LGE", Value(s.width)}, {"LGZ", Value(s.decimals)}, {"FF", Value(engine_bench_shown(n) ? "X" : " ")},
               {"TF", Value(s.id)}, {"FG", Value("X")}, {"TG", Value(s.id)}, {"DESCH", Value(true)},
               {"NB_UPD", Value(0)}};
    if (n >= 3 && n <= 22) {
      row.push_back({"COND", Value("Q_02")});
      const std::string sar = "Q_01*" + std::to_string(n) + "/100+Q_" + std::string(n > 3 ? "03" : "01");
      const std::string upg = "IIF(Q_01>50000, Q_01/" + std::to_string(n) + ", 0)";
      cmpf.push_back({{"COMP", Value(s.id)}, {"TIPF", Value("SAR")}, {"FCALC", Value(sar)}});
      cmpf.push_back({{"COMP", Value(s.id)}, {"TIPF", Value("UPG")}, {"FCALC", Value(upg)}});
      stored.texts.push_back(sar);
      stored.texts.push_back(upg);
    }
    if (n >= 23 && n <= 32) {
      const std::string fval = n % 2 ? ".AND. !EMPTY(" + s.id + ")" : "LEN(TRIM(" + s.id + ")) > 1";
      row.push_back({"FVAL", Value(fval)});
      stored.texts.push_back(n % 2 ? "!EMPTY(" + s.id + ")" : fval);
    }
    if (n == 2) {
      row.push_back({"FINI", Value("'SAR'")});
      stored.texts.push_back("'SAR'");
    }
    cmps.push_back(std::move(row));
  }
  mkdemo::write_table(d + "CMPS.DBF", engine::cmps_structure(), cmps);
  mkdemo::write_index(d + "CMPS.DBF", d + "CMPS1.NTX", std::string(engine::kCmpsKey));
  for (Row& r : cmpf) r.push_back({"FEXP", Value("  ")});
  mkdemo::write_table(d + "CMPF.DBF", engine::cmpf_structure(), cmpf);
  mkdemo::write_index(d + "CMPF.DBF", d + "CMPF1.NTX", std::string(engine::kCmpfKey));
  const std::vector<Row> tfl = {{{"FIS", Value("Q_")}, {"ORD", Value(std::string(1, engine::kTflWindow))},
                                 {"NR", Value("01")}, {"TIP", Value(engine::tfl_kind_label(engine::kTflWindow))},
                                 {"DENUM", Value("Sarcini")}, {"FILC", Value("Q_02")}, {"FILV", Value("'SAR'")}}};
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
      for (int n = 1; n <= kEngineBenchFields; ++n) {
        const engine::FieldShape s = engine_bench_shape(n);
        const int i = n - 1;
        if (n == 1) a.put(i, Value(static_cast<double>(r + 1)));
        else if (n == 2) a.put(i, Value(kEngineBenchKinds[r % 3]));
        else if (s.type == 'N') a.put(i, Value::number((r * 7 + n) % 100000 / 100.0, 2));
        else if (s.type == 'D') a.put(i, Value(xb::Date::from_ymd(2020 + r % 5, 1 + r % 12, 1 + r % 28)));
        else {
          std::string text = "v";
          text.append(std::to_string((r * 31 + n) % 99991));
          a.put(i, Value(std::move(text)));
        }
      }
    }
    xb::table::work_areas().close(xb::table::work_areas().current_number());
  }
  const std::vector<std::string> keys = {"STR(SQ_01,8)", "SQ_02+STR(SQ_01,8)"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    mkdemo::write_index(d + "Q_.DBF", d + "Q_" + std::to_string(i + 1) + ".NTX", keys[i]);
  }
  mkdemo::write_catalog(d + "FILES.DBF",
                        {{"cmps", "CMPS", "", "Descriere cimpuri", {"CMPS1"}, {std::string(engine::kCmpsKey)}},
                         {"cmpf", "CMPF", "", "Formule cimpuri", {"CMPF1"}, {std::string(engine::kCmpfKey)}},
                         {"tfl", "TFL", "", "Ferestre, operatii, liste", {"TFL1"}, {std::string(engine::kTflKey)}},
                         {"q_", "Q_", "", "Proba", {"Q_1", "Q_2"}, keys}});
}

// The processor time of a window's run: its first screen is painted, the
// scripted Esc (arriving while it waits, which costs no processor time)
// ends it. Only whole runs are timed: the browse waits for keys in short
// polls, so there is no single wait to stop the clock at.
struct EngineBenchScreen {
  double cpu = 0;            // seconds of processor time
  std::uint64_t reads = 0;  // records the engine file's work area read
};

template <typename Run>
EngineBenchScreen first_screen_cpu(const xb::table::WorkArea& area, Run run) {
  xb::use_headless().script().wait(0.2).key("Esc");
  const std::uint64_t reads = area.records_read();
  timespec a{}, b{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
  run();
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
  return {static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9,
          area.records_read() - reads};
}

// The plain browse: the same eight columns, the kind filtered in order 2.
Value engine_bench_plain_browse(int area) {
  std::vector<Value> cols;
  cols.push_back(ui::tables::column("Q_02", "SQ_02", "H_FDOT(v, t)", 2, "N", {}, "SAR"));
  for (int n = 1; n <= kEngineBenchFields; ++n) {
    if (!engine_bench_shown(n)) continue;
    const engine::FieldShape s = engine_bench_shape(n);
    const std::string column = "S" + s.id;
    const std::string heading = xb::padded(s.id, static_cast<std::size_t>(s.type == 'D' ? 10 : s.width));
    if (s.type == 'N') cols.push_back(ui::tables::column(heading, column, "H_FNUM(v, t)"));
    else if (s.type == 'D') cols.push_back(ui::tables::column(heading, "H_DTOC(" + column + ",'AAAA.LL.ZZ')", "H_FDOT(v, t)"));
    else if (n == 2) cols.push_back(ui::tables::column(heading, column, "H_FDOT(v, t)", 2));
    else cols.push_back(ui::tables::column(heading, column, "H_FNAME(UPPER(v), t)", 0));
  }
  const xb::Screen& s = xb::screen();
  return ui::browse::H_NEWFILEWINDOW("", Value(6), Value(0), Value(s.max_row() - 1), Value(s.max_col()), Value(""),
                                     Value(), Value(xb::make_array(std::move(cols))),
                                     ui::make_record({Value(area), Value(1), Value(s.max_row() - 13), Value(1)}));
}

std::uint32_t engine_bench_next(std::uint32_t& seed, std::uint32_t records) {
  seed = seed * 1103515245u + 12345u;
  return 1 + (seed >> 8) % records;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 100000;
  const std::string base = argc > 2 ? argv[2] : "/tmp";
  const std::string dir = base + "/engine_bench/";
  const int loads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  xb::Registry& registry = *xb::process_registry();
  xb::register_runtime_functions(registry);
  ui::register_ui_functions(registry);
  services::register_service_functions(registry);
  engine::register_engine_functions(registry);
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  Timer::time_point t = Timer::now();
  EngineBenchTexts stored;
  build_engine_bench(dir, records, stored);
  std::printf("engine_bench: built %u records of %d fields in %.1f s\n", records, kEngineBenchFields, since(t));

  xb::PrivateFrame frame;
  frame.declare("fil_q_");
  frame.declare("IMPKEY", Value(""));
  services::load_catalog(dir, "B");
  frame.declare("X_FISIERE", Value(xb::make_array({engine::FileEntry::create("Q_").value()})));
  frame.declare("X_INDEX", Value(0));
  frame.declare("X_FIL", Value(0));
  if (!services::H_USEALIAS(Value("q_"), nullptr, "W")) return 1;
  xb::table::WorkArea& q = *xb::table::work_areas().find("q_");
  xb::table::work_areas().select(q.number());
  xb::eval_text("fil_q_ := SELECT()");
  xb::eval_text("X_FISIERE[1][2] := 'Proba'");
  engine::set_current_file(1);

  // The descriptor load, best of [loads], against compiling its texts.
  double load = 1e9;
  for (int i = 0; i < loads; ++i) {
    engine::FileEntry(engine::current_entry()).set_descriptors(Value());
    t = Timer::now();
    if (!engine::load_descriptors()) return 1;
    load = std::min(load, since(t));
  }
  double compile = 1e9;
  for (int i = 0; i < 5; ++i) {
    t = Timer::now();
    for (const std::string& text : stored.texts) {
      if (!xb::try_compile(engine::translate_for_record_work(text))) return 1;
    }
    compile = std::min(compile, since(t));
  }
  std::printf("  descriptor load           %8.3f ms  compiling its %zu texts %8.3f ms  (%.2fx, target 2x)\n",
              load * 1e3, stored.texts.size(), compile * 1e3, load / compile);
  // The same load with CMPS and CMPF already open, as a catalog editor has
  // them: what opening the two catalogs costs the load.
  double load_open = 1e9;
  double walk = 1e9;
  {
    services::TableUse catalogs;
    if (!catalogs.open(Value(xb::make_array({Value("cmps"), Value("cmpf")})), "WW")) return 1;
    xb::table::work_areas().select(q.number());
    for (int i = 0; i < loads; ++i) {
      engine::FileEntry(engine::current_entry()).set_descriptors(Value());
      t = Timer::now();
      if (!engine::load_descriptors()) return 1;
      load_open = std::min(load_open, since(t));
    }
    // A breakdown: the file's CMPS and CMPF rows walked in key order under
    // the file locks the load takes, nothing read from them (the table
    // layer's share of the load).
    for (int i = 0; i < loads; ++i) {
      t = Timer::now();
      for (std::string_view alias : {engine::kCmpsAlias, engine::kCmpfAlias}) {
        xb::table::WorkArea& a = *xb::table::work_areas().find(alias);
        const int comp = a.field_index("COMP");
        if (!a.lock_file()) return 1;
        a.set_order(1);
        for (a.seek(Value("Q_"), true); !a.eof(); a.skip(1)) {
          if (a.raw(comp).substr(0, 2) != "Q_") break;
        }
        a.unlock();
      }
      walk = std::min(walk, since(t));
    }
    catalogs.close();
    xb::table::work_areas().select(q.number());
  }
  std::printf("    with the catalogs open    %8.3f ms  (%.2fx)\n", load_open * 1e3, load_open / compile);
  std::printf("    of which the rows walked  %8.3f ms; building the descriptors %8.3f ms\n", walk * 1e3,
              (load_open - compile - walk) * 1e3);

  // The first screen of the file window against the plain browse; the
  // window's rows are read from TFL, open as the engine's entry leaves it.
  services::TableUse windows;
  if (!windows.open(Value("tfl"), "W")) return 1;
  xb::table::work_areas().select(q.number());
  // Best of three runs each; the plain browse is built in its run, as the
  // engine builds its own.
  EngineBenchScreen window, plain, window_cold, plain_cold;
  for (int i = 0; i < 3; ++i) {
    const EngineBenchScreen w = first_screen_cpu(q, [] { engine::run_file_window(); });
    xb::table::work_areas().select(q.number());
    const EngineBenchScreen p =
        first_screen_cpu(q, [&] { ui::H_POPUPWINDOW(engine_bench_plain_browse(q.number())); });
    xb::table::work_areas().select(q.number());
    if (i == 0) {
      window_cold = w;
      plain_cold = p;
    }
    if (i == 0 || w.cpu < window.cpu) window = w;
    if (i == 0 || p.cpu < plain.cpu) plain = p;
  }
  std::printf("  file window first screen  %8.3f ms  H_NEWFILEWINDOW %8.3f ms  (%.2fx, target 1.5x; best of 3, "
              "processor time, %llu and %llu records read)\n",
              window.cpu * 1e3, plain.cpu * 1e3, window.cpu / plain.cpu, static_cast<unsigned long long>(window.reads),
              static_cast<unsigned long long>(plain.reads));
  std::printf("    the first run of each     %8.3f ms  and %8.3f ms  (%.2fx)\n", window_cold.cpu * 1e3,
              plain_cold.cpu * 1e3, window_cold.cpu / plain_cold.cpu);
  windows.close();

  // IMPI against seeks, 10,000 random keys each; best of three rounds, the
  // two routes taking turns, so that neither reads its pages first.
  constexpr int kReads = 10000;
  double impi = 1e9, seeks = 1e9, sum_impi = 0, sum_seek = 0;
  const int col = q.field_index("SQ_05");
  for (int round = 0; round < 3; ++round) {
    std::uint32_t seed = 7;
    sum_impi = 0;
    t = Timer::now();
    for (int i = 0; i < kReads; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "%8u", engine_bench_next(seed, records));
      xb::rt().vars.assign("IMPKEY", Value(std::string(key)));
      sum_impi += engine::import_value("Q_", "IMPKEY", "SQ_05").num_or(0);
    }
    impi = std::min(impi, since(t));
    seed = 7;
    sum_seek = 0;
    t = Timer::now();
    q.set_order(1);
    for (int i = 0; i < kReads; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "%8u", engine_bench_next(seed, records));
      if (q.seek(Value(std::string(key)))) sum_seek += q.get(col).num_or(0);
    }
    seeks = std::min(seeks, since(t));
  }
  std::printf("  %d IMPI reads         %8.3f ms  as many seeks %8.3f ms  (%.2fx, target 1.5x; best of 3)%s\n", kReads,
              impi * 1e3, seeks * 1e3, impi / seeks, sum_impi == sum_seek ? "" : "  SUMS DIFFER");

  // ART_RECALCUL against the applicable blocks evaluated directly.
  xb::PrivateFrame record_frame;
  engine::declare_record_variables(record_frame);
  const std::vector<engine::FieldDescriptor> fields = engine::current_fields();
  constexpr std::uint32_t kRecords = 10000;
  q.set_order(0);
  double recalc = 0;
  double direct = 0;
  for (std::uint32_t r = 1; r <= kRecords && r <= records; ++r) {
    q.go_to(r);
    engine::read_record_variables(q);
    t = Timer::now();
    engine::calculate_record(engine::CalcMode::NotEntered, "");
    recalc += since(t);
    engine::read_record_variables(q);
    t = Timer::now();
    const std::string kind = xb::rt().vars.get("Q_02").str_or();
    for (const engine::FieldDescriptor& d : fields) {
      if (!d.formulas().is_array()) continue;
      for (const Value& pair : d.formulas().arr().items) {
        const std::string condition = pair.arr().at1(1).str_or();
        if (condition.compare(0, kind.size(), kind) != 0) continue;
        xb::rt().vars.assign(xb::trim(d.id()), xb::eval(pair.arr().at1(2)));
        break;
      }
    }
    direct += since(t);
  }
  std::printf("  ART_RECALCUL of a record  %8.3f us  its blocks evaluated   %8.3f us  (%.2fx, target 1.5x)\n",
              recalc / kRecords * 1e6, direct / kRecords * 1e6, recalc / direct);
  std::printf("  peak RSS                  %8ld MB\n", bench::peak_mb());
  services::H_CLOSEALIAS(Value("q_"), nullptr);
  std::filesystem::remove_all(dir);
  return 0;
}
