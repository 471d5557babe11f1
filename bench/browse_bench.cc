// Table browse speed on a large indexed table: CODE C8 unique (an NTX order),
// NAME C30 holding a rare word in 1 record of 100,000, AMOUNT N12.2.
//
//   browse_bench [records] [directory]   (default 2,000,000 records in /tmp;
//                                          the table is reused when present)
//
// A browse of three columns (CODE: order 1, prefix; NAME: contains; AMOUNT:
// H_FNUM) runs on the headless 80x25 screen, exclusive and shared, through
// the actions of a user: open, End, PgUp x100, Home, "123" typed ahead into
// CODE, three Backspaces, the rare word typed into NAME (and again with a
// key arriving at the scan's 1,000th poll, which breaks it off), the sum of
// AMOUNT over the "123" set and over the whole table. Per action it prints
// the records read (the work area's read counter; for PgUp the most of one
// key; for the broken-off scan those read after the key) and the wall time,
// and for the NAME scan and the whole-table sum the ratio to one plain pass
// in index order reading the same field, measured in the same run; then the
// memory: the resident size before the browse opened (its table open, the
// plain passes made), the peak while it ran (the kernel's peak set back to
// the present size there) and the browse's own part, their difference.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "framework/ui/browse/browse_model.h"
#include "framework/ui/browse/column_sums.h"
#include "framework/ui/browse/filters.h"
#include "framework/ui/browse/layout.h"
#include "framework/ui/browse/paint.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace {

using namespace xb;
using namespace xb::table;
using bench::peak_mb;
using bench::since;
using bench::Timer;
using ui::browse::BrowseModel;
using ui::browse::Column;

constexpr const char* kRare = "ZANZIBAR";

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 when unknown.
long status_mb(const std::string& name) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1) / 1024;
  }
  return -1;
}

// The kernel's peak resident size set back to the present size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The key that arrives at a poll of a scan.
struct KeyArrived {};

std::string code_of(std::uint32_t i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u", i);
  return buf;
}

void build(const std::string& dir, std::uint32_t records) {
  const std::string path = dir + "/BROWSE.DBF";
  if (std::filesystem::exists(path) && std::filesystem::exists(dir + "/BROWSE.NTX")) {
    UseSpec spec;
    spec.path = path;
    work_areas().use(spec);
    const bool same = current_table().lastrec() == records;
    work_areas().close_all();
    if (same) return;
  }
  const auto t = Timer::now();
  create_table(path, {{"CODE", 'C', 8, 0}, {"NAME", 'C', 30, 0}, {"AMOUNT", 'N', 12, 2}});
  UseSpec spec;
  spec.path = path;
  work_areas().use(spec);
  WorkArea& a = current_table();
  const int code = a.field_index("CODE"), name = a.field_index("NAME"), amount = a.field_index("AMOUNT");
  // Codes in a scrambled order, so the index order is not the natural one.
  for (std::uint32_t i = 0; i < records; ++i) {
    const std::uint32_t n = static_cast<std::uint32_t>((static_cast<std::uint64_t>(i) * 7919u) % records);
    a.append();
    a.put(code, Value(code_of(n)));
    a.put(name, Value(n % 100000 == 54321 ? std::string("NUME ") + kRare : "NUME OBISNUIT " + std::to_string(n % 997)));
    a.put(amount, Value::number(static_cast<double>(n % 100000) / 100.0 - 300.0, 2));
  }
  IndexSpec index;
  index.path = dir + "/BROWSE.NTX";
  index.key = "CODE";
  a.create_index(index);
  work_areas().close_all();
  std::printf("table: %u records built in %.1f s\n", records, since(t));
}

Value field_block(WorkArea& a, const char* name) {
  const int i = a.field_index(name);
  return Value(make_block([&a, i](std::span<const Value>) { return a.get(i); }));
}

Value predicate(bool (*fn)(const Value&, std::string_view)) {
  return Value(make_block([fn](std::span<const Value> v) { return Value(fn(v[0], v[1].str())); }));
}

struct Action {
  WorkArea& a;
  const char* name;
  std::uint64_t reads0;
  Timer::time_point t0 = Timer::now();
  Action(WorkArea& area, const char* n) : a(area), name(n), reads0(area.records_read()) {}
  double done(const char* mode, const char* extra = "") {
    const double s = since(t0);
    std::printf("%-9s %-34s %10llu reads %9.4f s %s\n", mode, name,
                static_cast<unsigned long long>(a.records_read() - reads0), s, extra);
    return s;
  }
};

// One plain pass in index order reading one field.
double plain_pass(WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  const auto t = Timer::now();
  double sum = 0;
  for (a.go_top(); !a.eof(); a.skip(1)) sum += static_cast<double>(a.get(i).is_number() ? a.get(i).num() : a.get(i).str().size());
  const double s = since(t);
  if (sum == -1) std::printf("-");
  return s;
}

void run(const std::string& dir, bool shared) {
  const char* mode = shared ? "shared" : "exclusive";
  UseSpec spec;
  spec.path = dir + "/BROWSE.DBF";
  spec.indexes = {dir + "/BROWSE.NTX"};
  spec.mode.shared = shared;
  work_areas().use(spec);
  WorkArea& a = current_table();
  a.set_order(1);
  const double pass_name = plain_pass(a, "NAME");
  const double pass_amount = plain_pass(a, "AMOUNT");
  std::vector<Column> columns = {
      {"Cod     ", field_block(a, "CODE"), "", "", predicate(&ui::browse::H_FDOT), "", 1, {}},
      {"Nume                          ", field_block(a, "NAME"), "", "", predicate(&ui::browse::H_FNAME), "", std::nullopt, {}},
      {"       Suma", field_block(a, "AMOUNT"), "99999999.99", "", predicate(&ui::browse::H_FNUM), "", std::nullopt, {}}};
  const ui::browse::Layout l = ui::browse::browse_layout(columns, true, false, 2, std::nullopt, std::nullopt,
                                                         std::nullopt, 24, 79);
  const auto shown = [&](BrowseModel& m) { ui::browse::paint_lines(m, l); };

  reset_peak();
  const long baseline = status_mb("VmRSS");
  Action open(a, "open");
  BrowseModel m(a, columns, l.data_lines);
  m.refresh(-1);
  shown(m);
  open.done(mode);
  { Action x(a, "End"); m.end(); shown(m); x.done(mode); }
  {
    std::uint64_t most = 0;
    Action x(a, "PgUp x100 (most reads of one key)");
    for (int i = 0; i < 100; ++i) {
      const std::uint64_t before = a.records_read();
      m.page_up();
      shown(m);
      most = std::max(most, a.records_read() - before);
    }
    char extra[64];
    std::snprintf(extra, sizeof extra, "(most of one key: %llu)", static_cast<unsigned long long>(most));
    x.done(mode, extra);
  }
  { Action x(a, "Home"); m.home(); shown(m); x.done(mode); }
  {
    Action x(a, "\"123\" typed ahead into CODE");
    for (char c : std::string("123")) m.type(c, false);
    m.refresh(-1);
    shown(m);
    x.done(mode);
  }
  {
    Action x(a, "sum of AMOUNT over the \"123\" set");
    ui::browse::FilteredSet set = m.filtered_set();
    ui::browse::ColumnTotals totals;
    for (set.go_top(); set.member(); ) {
      totals.add(a.get(a.field_index("AMOUNT")).num());
      if (set.skip(1) != 1) break;
    }
    char extra[64];
    std::snprintf(extra, sizeof extra, "(%ld records)", totals.count);
    x.done(mode, extra);
  }
  {
    Action x(a, "three Backspaces");
    for (int i = 0; i < 3; ++i) {
      m.backspace();
      shown(m);
    }
    x.done(mode);
  }
  {
    Action x(a, "the rare word into NAME");
    m.next_column(1);
    for (char c : std::string(kRare)) m.type(c, false);
    m.refresh(-1);
    shown(m);
    char extra[96];
    std::snprintf(extra, sizeof extra, "(plain pass %.4f s, ratio %.2f; %zu lines)", pass_name,
                  since(x.t0) / pass_name, m.lines().size());
    x.done(mode, extra);
    while (m.backspace()) {
    }
  }
  {
    Action x(a, "the same, a key at poll 1,000");
    long polls = 0;
    std::uint64_t at_key = 0;
    m.set_poll([&] {
      if (++polls < 1000) return;
      at_key = a.records_read();
      throw KeyArrived{};
    });
    for (char c : std::string(kRare)) m.type(c, false);
    try {
      m.refresh(-1);
    } catch (const KeyArrived&) {
    }
    m.set_poll({});
    char extra[96];
    std::snprintf(extra, sizeof extra, "(%llu read after the key; %ld polls)",
                  static_cast<unsigned long long>(a.records_read() - at_key), polls);
    x.done(mode, extra);
    while (m.backspace()) {
    }
    m.refresh(-1);
  }
  {
    Action x(a, "sum of AMOUNT over the whole table");
    ui::browse::FilteredSet set = m.filtered_set();
    ui::browse::ColumnTotals totals;
    const int amount = a.field_index("AMOUNT");
    for (set.go_top(); set.member();) {
      totals.add(a.get(amount).num());
      if (set.skip(1) != 1) break;
    }
    char extra[96];
    std::snprintf(extra, sizeof extra, "(%ld records; plain pass %.4f s, ratio %.2f)", totals.count, pass_amount,
                  since(x.t0) / pass_amount);
    x.done(mode, extra);
  }
  const long peak = status_mb("VmHWM");
  std::printf("%-9s memory: %ld MB before the browse, peak %ld MB, the browse's own %ld MB (process peak %ld MB)\n",
              mode, baseline, peak, peak - baseline, peak_mb());
  work_areas().close_all();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 2000000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp/varmolt-browse-bench";
  std::filesystem::create_directories(dir);
  register_runtime_functions(*process_registry());
  Runtime runtime;
  RuntimeScope scope(runtime);
  use_headless(25, 80);
  build(dir, records);
  run(dir, false);
  run(dir, true);
  return 0;
}
