// Index maintenance speed: appends and key changes through an index, exact
// seeks, and the index file's size as the same records change their keys
// over and over (it must level off: freed pages are taken again).
//
//   ntx_bench [records] [directory]   (default 200,000 records in /tmp)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace {

using namespace xb;
using namespace xb::table;
using Timer = std::chrono::steady_clock;

double since(Timer::time_point t) { return std::chrono::duration<double>(Timer::now() - t).count(); }

// The result has 11 digits whatever `n` is, the width of DEBIT and CREDIT: a prefix from 400 to
// 699, then a number below 5,000,000 padded to eight digits. For 1234567 the remainder by 300 is
// 67, which gives "46701234567".
std::string account(std::uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03u%08u", 400 + n % 300, n % 5000000);
  return buf;
}

// Closes every work area first, so the same table can be opened again in the other mode. An empty
// `index` opens the table alone, which is needed while the index file does not exist yet.
void open(const std::string& path, const std::string& index, bool shared) {
  work_areas().close_all();
  UseSpec spec;
  spec.path = path;
  spec.mode.shared = shared;
  if (!index.empty()) spec.indexes.push_back(index);
  work_areas().use(spec);
}

double mb(const std::string& path) { return static_cast<double>(std::filesystem::file_size(path)) / 1e6; }

// Appends `n` records with their fields set; appends/s.
double appends(std::uint32_t n, std::mt19937& rng, bool shared) {
  // The field positions are looked up once, before the clock starts.
  WorkArea& a = current_table();
  const int debit = a.field_index("DEBIT"), credit = a.field_index("CREDIT"), amount = a.field_index("AMOUNT");
  const auto t = Timer::now();
  for (std::uint32_t i = 0; i < n; ++i) {
    a.append();
    a.put(debit, Value(account(static_cast<std::uint32_t>(rng()))));
    a.put(credit, Value(account(static_cast<std::uint32_t>(rng()))));
    a.put(amount, Value::number(static_cast<double>(rng() % 10000000) / 100.0, 2));
    // Flushed record by record inside the timed loop, and before the unlock, so a shared record is
    // still held while its changes go out.
    a.flush();
    if (shared) a.unlock();
  }
  return n / since(t);
}

// Gives `n` random records a new key; updates/s.
double key_changes(std::uint32_t n, std::mt19937& rng, bool shared) {
  // Only DEBIT, the leading half of the key, is replaced; the record count stays the same, so
  // growth of the index comes from moved keys and not from new records.
  WorkArea& a = current_table();
  const int debit = a.field_index("DEBIT");
  const std::uint32_t count = a.lastrec();
  const auto t = Timer::now();
  for (std::uint32_t i = 0; i < n; ++i) {
    // Records are numbered from 1, hence the + 1. `count` is a divisor, so the table must hold at
    // least one record; the same record can be drawn twice.
    a.go_to(rng() % count + 1);
    if (shared) a.lock_record(0, true);
    a.put(debit, Value(account(static_cast<std::uint32_t>(rng()))));
    a.flush();
    if (shared) a.unlock();
  }
  return n / since(t);
}

// The keys are read from existing records before the clock starts, so the rate covers the seeks
// alone.
double seeks(std::uint32_t n, std::mt19937& rng, int& found) {
  WorkArea& a = current_table();
  const std::uint32_t count = a.lastrec();
  std::vector<std::string> keys;
  for (std::uint32_t i = 0; i < n; ++i) {
    a.go_to(rng() % count + 1);
    keys.push_back(a.current_key(1));
  }
  found = 0;
  const auto t = Timer::now();
  for (const std::string& k : keys) found += a.seek(Value(k)) ? 1 : 0;
  return n / since(t);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 200000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp/varmolt-ntx-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  register_runtime_functions(*process_registry());
  Runtime runtime;
  RuntimeScope scope(runtime);
  const std::string path = dir + "/LEDGER.DBF", index = dir + "/LEDGER.NTX";
  create_table(path, {{"DEBIT", 'C', 11, 0}, {"CREDIT", 'C', 11, 0}, {"AMOUNT", 'N', 15, 2}});
  // The fixed seed repeats the same draws on each run; all steps share this generator, so
  // reordering them changes their data.
  std::mt19937 rng(1);
  open(path, "", false);
  IndexSpec spec;
  // Created while the table is still empty, so the appends that follow build it up key by key.
  spec.path = index;
  spec.key = "DEBIT+CREDIT";
  current_table().create_index(spec);
  std::printf("appends with the index, exclusive: %.0f /s (%u records)\n", appends(records, rng, false), records);
  std::printf("index: %.1f MB\n", mb(index));
  int found = 0;
  std::printf("seeks, exclusive: %.0f /s\n", seeks(100000, rng, found));
  const double built = mb(index);
  for (int round = 1; round <= 4; ++round) {
    // With 200,000 records, each round makes 100,000 changes, 400,000 over the four.
    const double rate = key_changes(records / 2, rng, false);
    std::printf("key changes, exclusive, round %d: %.0f /s; index %.1f MB (%.2f x its size before the changes)\n", round,
                rate, mb(index), mb(index) / built);
  }
  open(path, index, true);
  std::printf("appends with the index, shared: %.0f /s\n", appends(20000, rng, true));
  std::printf("key changes, shared: %.0f /s\n", key_changes(20000, rng, true));
  std::printf("seeks, shared: %.0f /s (%d of 100000 found)\n", seeks(100000, rng, found), found);
  work_areas().close_all();
  std::filesystem::remove_all(dir);
  return 0;
}
