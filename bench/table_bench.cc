// Table layer speed on a ledger-shaped table: two C11 account codes, a C2
// month and an N15.2 amount, with an index on the two account codes.
//
//   table_bench [records] [directory] [keep]   (default 2,000,000 records in /tmp;
//                                               "keep" leaves the files)
//
// Prints the sequential scan rate (records/s and MB/s, and the ratio to
// `cat file > /dev/null` of the same file in the same run), the index build
// time, random exact seeks per second, the skip rate in index order, for
// exclusive and read-only opens; the same figures for a shared open and for
// read-only and shared opens holding their file lock; the
// rates of appends and of updates that change an indexed field (exclusive
// and shared, with the table's index kept up to date); and the process's
// peak memory after each phase (flat with table size: nothing is loaded
// whole). With each rate, the exact system calls (and lock calls among
// them) and 1 KiB index pages written per operation, counted through the
// runtime's file system. With VARMOLT_BENCH_TRACE set, each call of one
// seek, two skips, and two appends and two key changes of each mode goes to
// stderr (where an operation's calls go).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "syscall_count.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace {

using namespace xb;
using namespace xb::table;
using bench::peak_mb;
using bench::since;

bench::CountingFs* g_counter = nullptr;
bench::SyscallCounts counted() { return g_counter->counts; }
using bench::Timer;


std::string account(std::uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03u%08u", 400 + n % 300, n % 5000);
  return buf;
}

struct Fields {
  int debit, credit, month, amount;
};

Fields field_numbers(WorkArea& a) {
  return {a.field_index("DEBIT"), a.field_index("CREDIT"), a.field_index("MONTH"), a.field_index("AMOUNT")};
}

void build_table(const std::string& path, std::uint32_t records) {
  create_table(path, {{"DEBIT", 'C', 11, 0}, {"CREDIT", 'C', 11, 0}, {"MONTH", 'C', 2, 0}, {"AMOUNT", 'N', 15, 2}});
  UseSpec spec;
  spec.path = path;
  work_areas().use(spec);
  WorkArea& a = current_table();
  const Fields f = field_numbers(a);
  std::mt19937 rng(1);
  for (std::uint32_t i = 0; i < records; ++i) {
    a.append();
    a.put(f.debit, Value(account(static_cast<std::uint32_t>(rng()))));
    a.put(f.credit, Value(account(static_cast<std::uint32_t>(rng()))));
    char month[4];
    std::snprintf(month, sizeof month, "%02u", static_cast<unsigned>(i % 12 + 1));
    a.put(f.month, Value(std::string(month)));
    a.put(f.amount, Value::number(static_cast<double>(rng() % 10000000) / 100.0 - 20000, 2));
  }
  work_areas().close_all();
}

double cat_seconds(const std::string& path) {
  const std::string command = "cat '" + path + "' > /dev/null";
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t = Timer::now();
    if (std::system(command.c_str()) != 0) return 0;
    best = std::min(best, since(t));
  }
  return best;
}

void open_table(const std::string& path, const std::string& index, bool shared, bool readonly) {
  work_areas().close_all();
  UseSpec spec;
  spec.path = path;
  spec.mode.shared = shared;
  spec.mode.readonly = readonly;
  if (!index.empty()) spec.indexes.push_back(index);
  work_areas().use(spec);
}

// A scan that reads every field of every record in natural order.
double scan_seconds(double& checksum) {
  WorkArea& a = current_table();
  a.set_order(0);
  const Fields f = field_numbers(a);
  const auto t = Timer::now();
  std::size_t length = 0;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    length += a.get(f.debit).str().size() + a.get(f.credit).str().size() + a.get(f.month).str().size();
    checksum += a.get(f.amount).num();
  }
  const double s = since(t);
  checksum += static_cast<double>(length);
  return s;
}

void report(const char* mode, const std::string& path, std::uint32_t records, double cat) {
  WorkArea& a = current_table();
  const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  double checksum = 0;
  scan_seconds(checksum);  // warm
  double scan = 1e9;
  for (int i = 0; i < 3; ++i) scan = std::min(scan, scan_seconds(checksum));
  std::printf("%-10s scan (best of 3): %.0f records/s, %.0f MB/s, %.3f s (cat %.3f s, ratio %.2f)\n", mode, records / scan,
              mb / scan, scan, cat, cat > 0 ? scan / cat : 0.0);

  a.set_order(1);
  std::mt19937 rng(2);
  std::vector<std::string> keys;
  const int kSeeks = 200000;
  for (int i = 0; i < kSeeks; ++i) keys.push_back(account(static_cast<std::uint32_t>(rng())) + account(static_cast<std::uint32_t>(rng())));
  // Half the keys exist: take them from the table itself.
  const Fields f = field_numbers(a);
  for (int i = 0; i < kSeeks; i += 2) {
    a.go_to(static_cast<std::uint32_t>(rng() % records + 1));
    keys[static_cast<std::size_t>(i)] = a.get(f.debit).str() + a.get(f.credit).str();
  }
  for (int i = 0; i < kSeeks; ++i) a.seek(Value(keys[static_cast<std::size_t>(i)]));  // warm
  if (std::getenv("VARMOLT_BENCH_TRACE")) {
    g_counter->trace = true;
    std::fprintf(stderr, "%s seek\n", mode);
    a.seek(Value(keys[7]));
    std::fprintf(stderr, "%s skip\n", mode);
    a.skip(1);
    a.skip(1);
    g_counter->trace = false;
  }
  const bench::SyscallCounts before_seeks = counted();
  auto t = Timer::now();
  int found = 0;
  for (int i = 0; i < kSeeks; ++i) found += a.seek(Value(keys[static_cast<std::size_t>(i)]));
  const double seeks = since(t);
  std::printf("%-10s seeks: %.0f /s (%d of %d found)\n", mode, kSeeks / seeks, found, kSeeks);
  bench::print_counts((std::string(mode) + " seek:").c_str(), before_seeks, counted(), kSeeks);
  t = Timer::now();
  for (int i = 0; i < kSeeks; ++i) {
    if (a.seek(Value(keys[static_cast<std::size_t>(i)]))) checksum += a.get(f.amount).num();
  }
  std::printf("%-10s seeks reading the amount when found: %.0f /s\n", mode, kSeeks / since(t));

  t = Timer::now();
  std::uint32_t n = 0;
  const bench::SyscallCounts before_skips = counted();
  for (a.go_top(); !a.eof(); a.skip(1)) ++n;
  const double skips = since(t);
  std::printf("%-10s skip in index order: %.0f records/s (%u records)\n", mode, n / skips, n);
  bench::print_counts((std::string(mode) + " skip in index order:").c_str(), before_skips, counted(), n);
  t = Timer::now();
  for (a.go_top(); !a.eof(); a.skip(1)) checksum += a.get(f.amount).num();
  std::printf("%-10s skip in index order reading the amount: %.0f records/s\n", mode, n / since(t));
  std::printf("%-10s peak memory so far: %ld MB\n", mode, peak_mb());
  if (checksum == 0.5) std::printf("\n");
}

// Appends and updates through an open with the index: appends fill every
// field; updates change the amount and the indexed debit account of a random
// record (locking it in shared mode, as a save does).
void write_rates(const char* mode, std::uint32_t records) {
  WorkArea& a = current_table();
  a.set_order(1);
  const Fields f = field_numbers(a);
  // Each mode its own draws: with the same ones the shared run would put
  // back the very accounts the exclusive run wrote, changing no key.
  std::mt19937 rng(a.shared() ? 4 : 3);
  const int kWrites = 20000;
  auto t = Timer::now();
  bench::SyscallCounts before = counted();
  const bool trace = std::getenv("VARMOLT_BENCH_TRACE") != nullptr;
  for (int i = 0; i < kWrites; ++i) {
    g_counter->trace = trace && (i == 100 || i == 101);
    if (g_counter->trace) std::fprintf(stderr, "%s append %d\n", mode, i);
    a.append();
    a.put(f.debit, Value(account(static_cast<std::uint32_t>(rng()))));
    a.put(f.credit, Value(account(static_cast<std::uint32_t>(rng()))));
    a.put(f.month, Value(std::string("13")));
    a.put(f.amount, Value::number(static_cast<double>(i), 2));
    if (a.shared()) a.unlock();
  }
  g_counter->trace = false;
  a.flush();
  std::printf("%-10s appends: %.0f /s\n", mode, kWrites / since(t));
  bench::print_counts((std::string(mode) + " append (4 puts, unlock):").c_str(), before, counted(), kWrites);
  t = Timer::now();
  before = counted();
  for (int i = 0; i < kWrites; ++i) {
    g_counter->trace = trace && (i == 100 || i == 101);
    if (g_counter->trace) std::fprintf(stderr, "%s key change %d\n", mode, i);
    a.go_to(static_cast<std::uint32_t>(rng() % records + 1));
    if (a.shared()) a.lock_record(0, true);
    a.put(f.debit, Value(account(static_cast<std::uint32_t>(rng()))));
    a.put(f.amount, Value::number(static_cast<double>(i), 2));
    if (a.shared()) a.unlock();
  }
  a.flush();
  g_counter->trace = false;
  std::printf("%-10s updates: %.0f /s\n", mode, kWrites / since(t));
  bench::print_counts((std::string(mode) + " key change (go to, lock, put):").c_str(), before, counted(), kWrites);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 2000000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp/varmolt-table-bench";
  std::filesystem::create_directories(dir);
  register_runtime_functions(*process_registry());
  Runtime runtime;
  RuntimeScope scope(runtime);
  auto counting = std::make_unique<bench::CountingFs>();
  g_counter = counting.get();
  runtime.set_fs(std::move(counting));
  const std::string path = dir + "/LEDGER.DBF";
  const std::string index = dir + "/LEDGER.NTX";

  auto t = Timer::now();
  build_table(path, records);
  std::printf("table: %u records, %.1f MB, built in %.2f s; peak memory %ld MB\n", records,
              static_cast<double>(std::filesystem::file_size(path)) / 1e6, since(t), peak_mb());

  open_table(path, "", false, false);
  t = Timer::now();
  IndexSpec spec;
  spec.path = index;
  spec.key = "DEBIT+CREDIT";
  current_table().create_index(spec);
  std::printf("index build: %.2f s, %.1f MB; peak memory %ld MB\n", since(t),
              static_cast<double>(std::filesystem::file_size(index)) / 1e6, peak_mb());

  const double cat = cat_seconds(path);
  open_table(path, index, false, false);
  report("exclusive", path, records, cat);
  open_table(path, index, true, true);
  report("read-only", path, records, cat);
  open_table(path, index, true, false);
  report("shared", path, records, cat);
  // The same opens holding their own file lock (as a load that file-locks
  // the tables it reads): no other station writes meanwhile.
  open_table(path, index, true, true);
  current_table().lock_file();
  report("RO locked", path, records, cat);
  open_table(path, index, true, false);
  current_table().lock_file();
  report("sh locked", path, records, cat);
  open_table(path, index, false, false);
  write_rates("exclusive", records);
  open_table(path, index, true, false);
  write_rates("shared", records);
  work_areas().close_all();
  if (!(argc > 3 && std::string(argv[3]) == "keep")) std::filesystem::remove_all(dir);
  return 0;
}
