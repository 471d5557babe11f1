// Statement packages: the unattended install ("varmoltu DIR /u") of a large
// package into a copy of the demo, one statement of 500 rows imported from
// it through the transfer, and for scale one pass appending the same records
// table to table.
//
//   packages_bench [statements] [directory]   (default 2,000 statements in /tmp,
//                                              at most 20,000)
//
// Each statement has 100 rows and 25 correlations (the first one 500 rows).
// The install runs twice, on a package a quarter of the size and on the
// whole one, and prints each run's time and peak memory (which should not
// grow with the package), the ratio of the whole install to the pass, and
// the import's time.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "linux/package_files.h"
#include "linux/transfer.h"
#include "mkdemo/full_demo.h"
#include "statement_tables/layouts.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/term/term.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::since;
using bench::Timer;
using xb::Value;

constexpr const char* kGroupLetters = "CDEFGHIJKLMNOPQRSTUV";
constexpr int kRowsEach = 100, kFirstRows = 500, kCorrelationsEach = 25;
// A statement code is its group's letter and three more characters: the
// first 2,000 statements go a hundred to a group (C000-C099, D000-D099, ...),
// each further 2,000 the same way with the next hundred of numbers
// (C100-C199, ...), up to C999-V999.
constexpr int kMaxStatements = 20 * 1000;

std::string statement_code(int n) {
  char code[16];
  std::snprintf(code, sizeof code, "%c%03d", kGroupLetters[n / 100 % 20], n % 100 + n / 2000 * 100);
  return code;
}

// A table written record by record (nothing of it held in memory).
void stream_table(const std::string& path, const std::vector<xb::dbf::Field>& fields, long count,
                  const std::function<void(xb::table::WorkArea&, long)>& fill) {
  if (!xb::table::create_table(path, fields)) std::exit(2);
  xb::table::UseSpec spec;
  spec.path = path;
  spec.alias = "PKBENCH";
  spec.new_area = true;
  if (!xb::table::work_areas().use(spec)) std::exit(3);
  xb::table::WorkArea& a = xb::table::current_table();
  for (long i = 0; i < count; ++i) {
    a.append();
    fill(a, i);
  }
  a.commit();
  xb::table::work_areas().close(a.number());
}

void put(xb::table::WorkArea& a, const char* field, const Value& v) { a.put(a.field_index(field), v); }

// Package BIL of `statements` statements in `dir`; gives its record count.
long write_package(const std::string& dir, int statements) {
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  fs::create_directories(dir);
  const std::string base = dir + "/B_BIL_";
  const int groups = std::min(20, (statements + 99) / 100);
  stream_table(base + "G.DBF", statements::grsd_fields(), groups, [](xb::table::WorkArea& a, long g) {
    put(a, "COD", Value(std::string(1, kGroupLetters[g])));
    put(a, "DENUMIRE", Value("Grupa de proba"));
    put(a, "CP01", Value("2023"));
    put(a, "CP02", Value("2024"));
  });
  stream_table(base + "S.DBF", statements::sitb_fields(), statements, [](xb::table::WorkArea& a, long n) {
    put(a, "COD", Value(statement_code(static_cast<int>(n))));
    put(a, "DENUM", Value(std::string("Situatia ").append(statement_code(static_cast<int>(n)))));
    put(a, "UM_DEN", Value("lei"));
  });
  const long rows = static_cast<long>(statements - 1) * kRowsEach + kFirstRows;
  stream_table(base + "R.DBF", statements::drdb_fields(), rows, [](xb::table::WorkArea& a, long i) {
    const long n = i < kFirstRows ? 0 : 1 + (i - kFirstRows) / kRowsEach;
    const long r = i < kFirstRows ? i : (i - kFirstRows) % kRowsEach;
    char row[24];
    std::snprintf(row, sizeof row, "%04ld", (r + 1) * 10);
    put(a, "CODS", Value(statement_code(static_cast<int>(n))));
    put(a, "CODR", Value(std::string(row)));
    put(a, "TIP", Value("D"));
    put(a, "TITLU", Value("Rindul de proba"));
    put(a, "C01", Value("R1"));
    put(a, "PRIM", Value("12"));
  });
  const long correlations = static_cast<long>(statements) * kCorrelationsEach;
  stream_table(base + "C.DBF", statements::corb_fields(), correlations, [](xb::table::WorkArea& a, long i) {
    put(a, "CODS", Value(statement_code(static_cast<int>(i / kCorrelationsEach))));
    put(a, "CODC", Value(std::string("K").append(std::to_string(i % kCorrelationsEach))));
    put(a, "ST", Value("R0010C01"));
    put(a, "REL", Value("="));
    put(a, "DR", Value("R0020C01"));
  });
  return groups + statements + rows + correlations;
}

struct ChildRun {
  int status = -1;
  double seconds = 0;
  long peak_mb = 0;
};

// varmoltu DATA /u from the working directory `work`, headless.
ChildRun install(const std::string& varmoltu, const std::string& work, const std::string& data) {
  const std::string keys = work + "/keys";
  std::FILE* f = std::fopen(keys.c_str(), "w");
  if (f) std::fclose(f);
  const std::string cmd = std::string("cd '")
                              .append(work)
                              .append("' && env -u H_FIL0 -u STATION VARMOLT_HEADLESS='")
                              .append(keys)
                              .append("' '")
                              .append(varmoltu)
                              .append("' '")
                              .append(data)
                              .append("' /u >/dev/null 2>&1");
  const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  const Timer::time_point t = Timer::now();
  ChildRun r;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return r;
  // This run's own peak (the shell's and the program's, which it waited for).
  rusage usage{};
  ::wait4(pid, &r.status, 0, &usage);
  r.seconds = since(t);
  r.peak_mb = usage.ru_maxrss / 1024;
  return r;
}

// One pass appending every record of the four package files to new tables
// of the same structures, field by field.
double append_pass(const std::string& dir, const std::string& out) {
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  fs::create_directories(out);
  xb::table::WorkAreas& w = xb::table::work_areas();
  const Timer::time_point t = Timer::now();
  for (const char* part : {"G", "S", "R", "C"}) {
    xb::table::UseSpec from;
    from.path = dir + "/B_BIL_" + part + ".DBF";
    from.alias = "PKFROM";
    from.mode.readonly = true;
    from.new_area = true;
    if (!w.use(from)) std::exit(4);
    xb::table::WorkArea& src = xb::table::current_table();
    const std::string target = out + "/" + part + ".DBF";
    if (!xb::table::create_table(target, src.fields())) std::exit(5);
    xb::table::UseSpec to;
    to.path = target;
    to.alias = "PKTO";
    to.new_area = true;
    if (!w.use(to)) std::exit(6);
    xb::table::WorkArea& dst = xb::table::current_table();
    const int fields = static_cast<int>(src.fields().size());
    for (src.go_top(); !src.eof(); src.skip(1)) {
      dst.append();
      for (int i = 0; i < fields; ++i) dst.put(i, src.get(i));
    }
    dst.commit();
    w.close(dst.number());
    w.close(src.number());
  }
  return since(t);
}

// The first statement (500 rows) imported under a new code of a new group.
double import_one(const std::string& data, const std::string& dir) {
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  runtime.settings.default_dir = data;
  runtime.settings.deleted = true;
  xb::table::WorkAreas& w = xb::table::work_areas();
  utility::StatementSide database{}, package{};
  const char* parts[] = {"G", "S", "R", "C"};
  for (std::size_t i = 0; i < 4; ++i) {
    const statements::StatementTable* table = statements::statement_table(utility::kDatabaseAliases[i]);
    xb::table::UseSpec spec;
    spec.path = data + std::string(table->file) + ".DBF";
    spec.alias = std::string(table->alias);
    spec.indexes = {data + std::string(table->index) + ".NTX"};
    spec.new_area = true;
    if (!w.use(spec)) std::exit(7);
    database[i] = w.current();
    xb::table::UseSpec p;
    p.path = dir + "/B_BIL_" + parts[i] + ".DBF";
    p.alias = std::string("P").append(parts[i]);
    p.new_area = true;
    if (!w.use(p)) std::exit(8);
    package[i] = w.current();
  }
  utility::TransferRequest request;
  request.direction = utility::TransferDirection::import_to_database;
  request.package_name = "BIL";
  request.old_code = statement_code(0);
  request.new_code = "W000";
  const Timer::time_point t = Timer::now();
  if (std::optional<std::string> refused = utility::transfer_statement(request, package, database)) {
    std::fprintf(stderr, "import refused: %s\n", refused->c_str());
    std::exit(9);
  }
  const double seconds = since(t);
  w.close_all();
  return seconds;
}

}  // namespace

int run_bench(int argc, char** argv) {
  const int statements = argc > 1 ? std::clamp(std::atoi(argv[1]), 4, kMaxStatements) : 2000;
  const std::string base = (argc > 2 ? std::string(argv[2]) : std::string("/tmp")) + "/packages_bench";
  const std::string varmoltu = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                                "src/app/varmoltu/varmoltu").string();
  fs::remove_all(base);
  xb::register_runtime_functions(*xb::process_registry());
  services::register_service_functions(*xb::process_registry());
  {
    xb::Runtime runtime;
    xb::RuntimeScope scope(runtime);
    if (!mkdemo::make_full_demo(base + "/demo").empty()) return 1;
  }
  long records = 0;
  for (const int size : {statements / 4, statements}) {
    const std::string work = base + "/work" + std::to_string(size);
    const std::string data = base + "/data" + std::to_string(size);
    records = write_package(work + "/TMP/TMPB", size);
    fs::copy(base + "/demo", data, fs::copy_options::recursive);
    const ChildRun r = install(varmoltu, work, data);
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
      std::fprintf(stderr, "the install of %d statements failed (status %d)\n", size, r.status);
      return 2;
    }
    std::printf("install of %d statements (%ld records): %.2f s, peak memory %ld MB\n", size, records, r.seconds,
                r.peak_mb);
    if (size == statements) {
      const double pass = append_pass(work + "/TMP/TMPB", base + "/pass");
      std::printf("one pass appending the same records table to table: %.2f s; install / pass: %.2f\n", pass,
                  r.seconds / pass);
      const std::string import_data = base + "/import/";
      fs::copy(base + "/demo", import_data, fs::copy_options::recursive);
      std::printf("import of one statement of %d rows: %.3f s\n", kFirstRows,
                  import_one(import_data, work + "/TMP/TMPB"));
    }
  }
  fs::remove_all(base);
  return 0;
}

int main(int argc, char** argv) {
  try {
    return run_bench(argc, argv);
  } catch (const xb::ErrorException& e) {
    std::fprintf(stderr, "error: %s\n", e.error.summary().c_str());
    return 1;
  }
}
