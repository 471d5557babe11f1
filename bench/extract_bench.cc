// Extraction of the demo group of statements over accounting databases of
// three sizes, against one sequential pass over the largest ledger archive.
//
//   extract_bench [DIR] [SIZES]      DIR default /tmp/varmolt-extract-bench,
//                                    SIZES any of S, M, L (default "SML")
//
// For each size, DIR/<size>/ is a data directory holding the demo group
// (balance sheet, profit and loss, cash flows) whose two periods read two
// accounting databases of that size (CONT2022, CONT2023: S about 1,000
// accounts and 20,000 postings each, M 10,000 / 300,000, L 50,000 /
// 2,000,000). A directory built before is reused; delete it to rebuild.
// Each extraction runs in a fresh process of its own (this program started
// again with "--run"), so its peak memory is its own; the values stay in
// the data directory. Printed per size: the wall time of the whole group
// and of each statement, cells computed, account-function look-ups,
// posting sums with the postings they looked at, accounting databases
// opened, and peak RSS, from the best of three runs; a run that crashes,
// fails or ends with errors in its list fails the benchmark (exit code 1).
// Then, measured in the same run, the time of one
// sequential pass reading every field of every record of the L archive
// (CONT2023/ARHIVA/ARHCM.DBF, opened exclusively and read-only, as
// extraction opens it), and the ratio of the L extraction to that pass.
//
// Targets: the whole group on L within 3 times that pass; peak RSS under
// 256 MB; the balance sheet growing no faster than log(size) from S to L.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "formula/accounts/database.h"
#include "formula/accounts/register.h"
#include "formula/extraction/extraction.h"
#include "formula/extraction/register.h"
#include "formula/extraction/runs.h"
#include "formula/register.h"
#include "framework/services/end.h"
#include "framework/services/netuse.h"
#include "framework/ui/register.h"
#include "mkdemo/demo_statements.h"
#include "statement_tables/layouts.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/term.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
namespace fs = std::filesystem;


void register_all() {
  xb::Registry& r = *xb::process_registry();
  xb::register_runtime_functions(r);
  ui::register_ui_functions(r);
  services::register_end_functions(r);
  services::register_netuse_functions(r);
  formula::register_formula_functions(r);
  formula::accounts::register_account_functions(r);
  formula::extraction::register_extraction_functions(r);
}

std::string size_dir(const std::string& root, mkdemo::LedgerSize size) {
  return root + "/" + mkdemo::size_name(size) + "/";
}

// Builds the data directory of a size unless it is there.
void build(const std::string& data, mkdemo::LedgerSize size) {
  if (fs::exists(data + "RINDAT.DBF") && fs::exists(data + "CONT2023/ARHIVA/ARHCM.DBF")) return;
  const auto t = Timer::now();
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  mkdemo::make_demo_statements(data, size);
  std::printf("%s: built the two databases and the group in %.1f s\n", mkdemo::size_name(size), since(t));
  std::fflush(stdout);
}

// The extraction of the whole group in this process; prints "key value"
// lines for the parent.
int run_extraction(const std::string& data) {
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless(25, 80).script().key("Left").key("Enter");
  runtime.settings.default_dir = data;
  runtime.settings.deleted = true;
  for (const statements::StatementTable& table : statements::statement_tables()) {
    xb::table::UseSpec spec;
    spec.path = data + std::string(table.file) + ".DBF";
    spec.alias = std::string(table.alias);
    spec.indexes = {data + std::string(table.index) + ".NTX"};
    spec.mode.shared = true;
    spec.new_area = true;
    if (!xb::table::work_areas().use(spec)) return 1;
  }
  const auto t = Timer::now();
  formula::extraction::SEL_EXTRAGERE({"A001", "A002", "A003"}, "Grupa A");
  const double seconds = since(t);
  std::ifstream list(formula::extraction::error_list_path(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  if (text.find("Numar erori de extragere: 0") == std::string::npos) {
    std::fprintf(stderr, "the extraction did not end without errors:\n%s\n", text.c_str());
    return 2;
  }
  const auto& stats = formula::extraction::extraction_stats();
  const auto& ledger = formula::accounts::ledger_stats();
  std::printf("total %.4f\n", seconds);
  for (const auto& [code, s] : stats.statement_seconds) std::printf("statement_%s %.4f\n", code.c_str(), s);
  std::printf("cells %ld\nlookups %ld\nsums %ld\nvisited %ld\nopens %ld\nrss %ld\n", stats.cells, ledger.lookups,
              ledger.posting_sums, ledger.visited, ledger.opens, peak_mb());
  xb::table::work_areas().close_all();
  return 0;
}

// Runs this program again on one size and reads its figures; nothing when
// the run crashed or failed (a run that did not finish has no time).
double number(const std::map<std::string, std::string>& f, const std::string& key);

std::optional<std::map<std::string, std::string>> child(const char* self, const std::string& data) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::execl(self, self, "--run", data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "the extraction of %s died of signal %d (%s)\n", data.c_str(), WTERMSIG(status),
                 strsignal(WTERMSIG(status)));
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the extraction of %s ended with exit code %d\n", data.c_str(), WEXITSTATUS(status));
    return std::nullopt;
  }
  std::map<std::string, std::string> figures;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) figures[line.substr(0, space)] = line.substr(space + 1);
    at = end == std::string::npos ? out.size() : end + 1;
  }
  if (!figures.count("total")) return std::nullopt;
  return figures;
}

// One sequential pass reading every field of every record of a table.
double pass_seconds(const std::string& path, long& records) {
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::table::UseSpec spec;
  spec.path = path;
  spec.mode.readonly = true;
  xb::table::work_areas().use(spec);
  xb::table::WorkArea& a = xb::table::current_table();
  const int fields = static_cast<int>(a.fields().size());
  double checksum = 0;
  records = 0;
  const auto t = Timer::now();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    for (int f = 0; f < fields; ++f) {
      const xb::Value v = a.get(f);
      checksum += v.is_number() ? v.num() : static_cast<double>(v.is_string() ? v.str().size() : 1);
    }
    ++records;
  }
  const double s = since(t);
  xb::table::work_areas().close_all();
  return checksum == 0.5 ? s + 1e-9 : s;
}

double number(const std::map<std::string, std::string>& f, const std::string& key) {
  auto it = f.find(key);
  return it == f.end() ? 0 : std::atof(it->second.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) return run_extraction(argv[2]);
  const std::string root = argc > 1 ? argv[1] : "/tmp/varmolt-extract-bench";
  const std::string sizes = argc > 2 ? argv[2] : "SML";
  std::map<char, std::map<std::string, std::string>> results;
  for (char letter : sizes) {
    const std::optional<mkdemo::LedgerSize> size = mkdemo::ledger_size(std::string(1, letter));
    if (!size) continue;
    const std::string data = size_dir(root, *size);
    build(data, *size);
    // The machine may be shared: the best of three runs counts.
    for (int run = 0; run < 3; ++run) {
      std::optional<std::map<std::string, std::string>> figures = child(argv[0], data);
      if (!figures) {
        std::fprintf(stderr, "%c: run %d of 3 failed; no figures\n", letter, run + 1);
        return 1;
      }
      if (results[letter].empty() || number(*figures, "total") < number(results[letter], "total")) {
        results[letter] = std::move(*figures);
      }
    }
    const auto& f = results[letter];
    std::printf("%c: whole group %.3f s (", letter, number(f, "total"));
    for (const char* code : {"A001", "A002", "A003"}) {
      std::printf("%s %.3f s%s", code, number(f, std::string("statement_") + code), code[3] == '3' ? "" : ", ");
    }
    std::printf("); %ld cells, %ld account look-ups, %ld posting sums visiting %ld postings, %ld database opens, "
                "peak RSS %ld MB\n",
                static_cast<long>(number(f, "cells")), static_cast<long>(number(f, "lookups")),
                static_cast<long>(number(f, "sums")), static_cast<long>(number(f, "visited")),
                static_cast<long>(number(f, "opens")), static_cast<long>(number(f, "rss")));
    std::fflush(stdout);
  }
  if (results.count('L')) {
    long records = 0;
    const std::string archive = size_dir(root, mkdemo::LedgerSize::L) + "CONT2023/ARHIVA/ARHCM.DBF";
    pass_seconds(archive, records);  // warm the page cache
    double best = 1e9;
    for (int i = 0; i < 3; ++i) best = std::min(best, pass_seconds(archive, records));
    const double total = number(results['L'], "total");
    std::printf("L archive: one pass reading every field of %ld records: %.3f s (best of 3); "
                "whole group / pass = %.2f (target 3)\n",
                records, best, total / best);
  }
  if (results.count('S') && results.count('L')) {
    const double s = number(results['S'], "statement_A001"), l = number(results['L'], "statement_A001");
    std::printf("balance sheet: S %.4f s, L %.4f s, L / S = %.2f (accounts x50, postings x100)\n", s, l,
                s > 0 ? l / s : 0);
  }
  return 0;
}
