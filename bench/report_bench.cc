// The banded report at size, to disk lists.
//
//   report_bench [records]   (default 100,000)
//
// Builds (or reuses, in the temporary directory) a table of `records`
// records: a 2-character group (10 values), a 4-character subgroup (100 per
// group), a code, a 40-character name, a 120-character remark, a date and
// two amounts with 2 decimals, in the order of group + subgroup + code
// (indexed on it). Workloads: 1 a flat list with a grand total; 2 three
// group levels (a page break after each group), titles, sums, a "U" text
// total and the remark wrapped at 30 columns; 3 the flat list through
// X_LIST from a browse window whose typed filter keeps the even codes (half
// the records), the dialog accepted by a headless key; 4 workload 2 in
// summary mode;
// 5 ten records whose remark is 1 MB, then 4 MB, wrapped at 30 columns.
// For each: records/s, output MB/s, pages, peak memory, and the ratio to a
// hand-written pass over the same table that formats the same fields
// through the same pictures into a buffered file, measured in the same run.
// The peak memory of workload 2 is also given for 1,000 records.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_timing.h"
#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "framework/services/table_layouts.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/register.h"
#include "mkdemo/demo_dir.h"
#include "print/job.h"
#include "print/list_driver.h"
#include "print/type_tables.h"
#include "print/register.h"
#include "print/report.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/functions.h"
#include "xbase/io/printer.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/term/term.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
using xb::Value;

const std::vector<xb::dbf::Field> kFields = {{"G", 'C', 2, 0, 0},      {"SG", 'C', 4, 0, 0},
                                             {"CODE", 'C', 6, 0, 0},   {"NAME", 'C', 40, 0, 0},
                                             {"REMARK", 'C', 120, 0, 0}, {"DAY", 'D', 8, 0, 0},
                                             {"A1", 'N', 12, 2, 0},    {"A2", 'N', 12, 2, 0}};

void build(const std::string& path, int records) {
  if (std::filesystem::exists(path)) return;
  xb::table::create_table(path, kFields);
  xb::table::UseSpec s;
  s.path = path;
  s.alias = "MK";
  s.new_area = true;
  xb::table::work_areas().use(s);
  xb::table::WorkArea& a = xb::table::current_table();
  const int per_sub = std::max(1, records / 1000);
  for (int i = 0; i < records; ++i) {
    a.append();
    const int g = i * 10 / records;
    const int sg = (i / per_sub) % 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d", g);
    a.put(0, Value(std::string(buf)));
    std::snprintf(buf, sizeof buf, "%02d%02d", g, sg);
    a.put(1, Value(std::string(buf)));
    std::snprintf(buf, sizeof buf, "%06d", i);
    a.put(2, Value(std::string(buf)));
    a.put(3, Value("Articol de proba numarul " + std::to_string(i)));
    a.put(4, Value("Observatii despre articolul " + std::to_string(i) +
                   ": livrat in doua transe, receptionat partial, factura in curs de verificare la contabilitate"));
    a.put(5, Value(xb::Date::from_ymd(2024, 1 + i % 12, 1 + i % 28)));
    a.put(6, Value(static_cast<double>(i % 1000) + 0.25));
    a.put(7, Value(static_cast<double>(i % 777) * 1.5));
  }
  a.commit();
  xb::table::work_areas().close(a.number());
  mkdemo::write_index(path, path.substr(0, path.size() - 4) + ".NTX", "G+SG+CODE");
}

void open(const std::string& path) {
  xb::table::UseSpec s;
  s.path = path;
  s.alias = "ITEMS";
  s.mode.shared = true;  // no record cache: what the report keeps is measured
  s.new_area = true;
  s.indexes = {path.substr(0, path.size() - 4) + ".NTX"};
  xb::table::work_areas().use(s);
}

const char* kColumns =
    "{H_NEWPCOLUMN('Cod   ', {|| CODE}), H_NEWPCOLUMN(PADR('Denumire', 40), {|| NAME}), "
    "H_NEWPCOLUMN(PADR('Observatii', 30), {|| TRIM(REMARK)}, '', ' '), H_NEWPCOLUMN('Data    ', {|| DAY}), "
    "H_NEWPCOLUMN('       Suma 1', {|| A1}, '@, 999.999.999,99'), H_NEWPCOLUMN('       Suma 2', {|| A2}, '9,999,999.99')}";
const char* kFlatColumns =
    "{H_NEWPCOLUMN('Cod   ', {|| CODE}), H_NEWPCOLUMN(PADR('Denumire', 40), {|| NAME}), "
    "H_NEWPCOLUMN(PADR('Observatii', 120), {|| REMARK}), H_NEWPCOLUMN('Data    ', {|| DAY}), "
    "H_NEWPCOLUMN('       Suma 1', {|| A1}, '@, 999.999.999,99'), H_NEWPCOLUMN('       Suma 2', {|| A2}, '9,999,999.99')}";
const char* kFlatGroups = "{H_NEWGROUP(, {|| 'Total general'}, {|| .T.}, .F., {, , , , 0, 0}, 1)}";
const char* kGroups =
    "{H_NEWGROUP({|f, k| 'Grupa ' + k}, {|| 'Total grupa'}, {|| G}, .T., {, , , , 0, 0}, 1), "
    "H_NEWGROUP({|f, k| 'Subgrupa ' + k}, {{|| 'Total subgrupa'}}, {|| SG}, .F., {'U', , , , 0, 0}, 0), "
    "H_NEWGROUP(, , {|| .T.}, .F., , 0)}";

struct Result {
  double seconds = 0;
  double mb = 0;
  int pages = 0;
};

// The size and pages of a list, read back in blocks: holding the list
// would count in the peak memory.
void read_back(const std::string& path, Result& r) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> block(1 << 16);
  std::size_t bytes = 0;
  r.pages = 1;
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    const std::size_t n = static_cast<std::size_t>(in.gcount());
    bytes += n;
    r.pages += static_cast<int>(std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n), '\f'));
  }
  r.mb = static_cast<double>(bytes) / 1e6;
}

Result run_report(const std::string& dir, const std::string& columns, const std::string& groups, bool summary) {
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value("REPBENCH");
  p.name = Value("Raport");
  p.header = Value(false);
  p.columns = xb::eval_text(columns);
  p.groups = xb::eval_text(groups);
  p.page_length = Value(66);
  p.eject = Value(true);
  print::PrintObject o = print::H_NEWPRINT(p);
  xb::table::current_table().go_top();
  const Timer::time_point t = Timer::now();
  print::run_job(o, [&] { print::H_REPORT(o, Value(summary)); });
  Result r;
  r.seconds = since(t);
  read_back(dir + "REPBENCH.LST", r);
  return r;
}

// The hand-written pass: the same fields through the same pictures.
double baseline(const std::string& dir, bool wrap) {
  const Timer::time_point t = Timer::now();
  std::FILE* f = std::fopen((dir + "plain.out").c_str(), "wb");
  std::vector<char> buffer(1 << 16);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  xb::table::WorkArea& a = xb::table::current_table();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    std::string line = a.get(2).str() + a.get(3).str();
    const std::string remark = a.get(4).str();
    line += wrap ? remark.substr(0, 30) : remark;
    line += xb::transform(a.get(5), "") + print::X_TRANSFORM(a.get(6), "@, 999.999.999,99") +
            xb::transform(a.get(7), "9,999,999.99") + "\r\n";
    std::fputs(line.c_str(), f);
    if (wrap)
      for (std::size_t at = 30; at < remark.size(); at += 30) std::fprintf(f, "%s\r\n", remark.substr(at, 30).c_str());
  }
  std::fclose(f);
  return since(t);
}

// Workload 3: the flat list through the list driver. A DOS type for wide
// paper (17 cpi fits the 200 columns) and a browse whose "Cod" column keeps
// the even codes; Enter on the dialog's destination accepts it.
Result run_list_driver(const std::string& dir, xb::HeadlessTerminal& term) {
  const int items = xb::table::work_areas().current_number();
  for (const char* table : {"PRTS", "PAPS"}) {
    const std::string path = dir + table + ".DBF";
    std::filesystem::remove(path);
    const bool printers = std::string(table) == "PRTS";
    xb::table::create_table(path, printers ? print::layouts::prts() : print::layouts::paps());
    xb::table::UseSpec s;
    s.path = path;
    s.alias = std::string("MK") + table;
    s.new_area = true;
    xb::table::work_areas().use(s);
    xb::table::WorkArea& a = xb::table::current_table();
    a.append();
    const std::vector<std::pair<const char*, Value>> row =
        printers ? std::vector<std::pair<const char*, Value>>{{"CODE", Value("MATRICE")}, {"NAME", Value("Matriceala")},
                                                              {"USED", Value("U0")}, {"SINI", Value("1B,40")},
                                                              {"NF1", Value("Draft")}, {"S6LPI", Value("1B,32")},
                                                              {"S10CPI", Value("12")}, {"S17CPI", Value("0F")}}
                 : std::vector<std::pair<const char*, Value>>{{"CODE", Value("LATA")}, {"NAME", Value("Continua lata")},
                                                              {"USED", Value("U0")}, {"LEN", Value(66)},
                                                              {"WIDTH", Value(240)}, {"FACEBACK", Value(false)}};
    for (const auto& [name, v] : row) a.put(a.field_index(name), v);
    a.commit();
    xb::table::work_areas().close(a.number());
    services::CatalogEntry e;
    e.path = dir;
    e.name = dir + table;
    xb::rt().vars.declare_public(std::string("fil_") + (printers ? "prts" : "paps"), Value(services::append_entry(e)));
  }
  xb::table::work_areas().make_current(items);
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value("REPBENCH");
  p.name = Value("Raport");
  p.header = Value(false);
  p.columns = xb::eval_text(kFlatColumns);
  p.groups = xb::eval_text(kFlatGroups);
  p.page_length = Value(66);
  p.eject = Value(true);
  print::PrintObject o = print::H_NEWPRINT(p);
  const Value code = xb::eval_text(
      "H_NEWFCOLUMN('Cod   ', {|| CODE}, '', '', {|v, t| VAL(RIGHT(v, 1)) % 2 == VAL(t)}, '0')");
  const Value browse = ui::browse::H_NEWFILEWINDOW("", Value(), Value(), Value(), Value(), Value("Articole"), Value(),
                                                   Value(xb::make_array({code})), Value());
  term.script().key("Enter");
  const Timer::time_point t = Timer::now();
  try {
    if (!print::X_LIST(o.value(), Value(), Value(), browse)) std::printf("workload 3: the dialog was not accepted\n");
  } catch (const xb::ErrorException& e) {
    std::printf("workload 3: %s %s %s\n", e.error.description.c_str(), e.error.operation.c_str(),
                e.error.filename.c_str());
  }
  Result r;
  r.seconds = since(t);
  read_back(dir + xb::trim(o.code()) + ".LST", r);
  return r;
}

void report(const char* name, int records, const Result& r, double base) {
  std::printf("%-34s %9.0f rec/s %7.1f MB/s %6d pages  peak %4ld MB  %.1fx baseline\n", name, records / r.seconds,
              r.mb / r.seconds, r.pages, peak_mb(), r.seconds / base);
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  xb::Registry& reg = *xb::process_registry();
  xb::register_runtime_functions(reg);
  ui::register_ui_functions(reg);
  services::register_service_functions(reg);
  print::register_print_functions(reg);
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::HeadlessTerminal& term = xb::use_headless();
  const std::string dir = (std::filesystem::temp_directory_path() / "varmolt-report-bench/").string();
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir + "LST.DBF");
  xb::table::create_table(dir + "LST.DBF", services::layouts::lst());
  services::declare_catalog();
  services::CatalogEntry lst;
  lst.path = dir;
  lst.name = dir + "LST";
  runtime.vars.declare_public("fil_lst", Value(services::append_entry(lst)));
  runtime.vars.declare_public("H_APPLCODE", Value("B"));

  const std::string small = dir + "SMALL.DBF";
  const std::string big = dir + "ITEMS" + std::to_string(records) + ".DBF";
  const std::string ten = dir + "TEN.DBF";
  build(small, 1000);
  build(big, records);
  build(ten, 10);
  if (argc <= 2) {
  open(small);
  run_report(dir, kColumns, kGroups, false);
  const long peak_small = peak_mb();
  xb::table::work_areas().close(xb::table::current_table().number());

  open(big);
  const double base_flat = baseline(dir, false);
  const double base_wrap = baseline(dir, true);
  std::printf("records %d; baseline %.3f s flat, %.3f s wrapped; peak %ld MB after the baselines\n", records,
              base_flat, base_wrap, peak_mb());
  if (const char* probe = std::getenv("REPORT_BENCH_COLUMNS")) {
    report("probe", records, run_report(dir, probe, "{H_NEWGROUP(, , {|| .T.}, .F., , 0)}", false), base_flat);
    return 0;
  }
  report("1 flat list, grand total", records, run_report(dir, kFlatColumns, kFlatGroups, false), base_flat);
  report("2 three levels, wrapped remark", records, run_report(dir, kColumns, kGroups, false), base_wrap);
  try {
    report("3 flat list through X_LIST, half", records, run_list_driver(dir, term), base_flat);
  } catch (const xb::ErrorException& e) {
    std::printf("workload 3: %s %s %s\n", e.error.description.c_str(), e.error.operation.c_str(),
                e.error.filename.c_str());
  }
  report("4 three levels, summary", records, run_report(dir, kColumns, kGroups, true), base_wrap);
  std::printf("peak memory: %ld MB after 1,000 records, %ld MB after %d\n", peak_small, peak_mb(), records);
  xb::table::work_areas().close(xb::table::current_table().number());
  }

  // Workload 5: ten records with a remark of 1 MB, then 4 MB.
  open(ten);
  const long unit = argc > 2 ? std::atol(argv[2]) : 1L << 20;  // bytes in a "MB" (smaller for a quick look)
  for (int mb : {1, 4}) {
    std::string remark;
    while (remark.size() < static_cast<std::size_t>(mb * unit)) remark += "cuvant lung de proba ";
    xb::rt().vars.declare_public("BIG", Value());
    xb::rt().vars.assign("BIG", Value(remark));
    const std::string columns = "{H_NEWPCOLUMN(PADR('Observatii', 30), {|| BIG}, '', ' ')}";
    const std::string groups = "{H_NEWGROUP(, , {|| .T.}, .F., , 0)}";
    const Result r = run_report(dir, columns, groups, false);
    std::printf("5 ten records of %d MB remark: %.3f s, %.3f s per MB, %d pages\n", mb, r.seconds,
                r.seconds / (10.0 * mb), r.pages);
  }
  return 0;
}
