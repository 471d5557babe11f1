// The engine's operations, lists, exports and text import at size, on an
// engine file of 30 fields built here from its catalogs (beside the demo's
// shared tables: state, printers, lists catalog).
//
//   engine_ops_bench [directory] [records] [rounds] [parts]
//       (default /tmp/varmolt-engine-ops-bench, 100,000 records, 3 rounds,
//       all parts; parts names some of pass, totals, list, exports, import,
//       centralisation, e.g. "list,import", for a profile of them alone)
//
// Fields: Q_ C1 (the row type), Q_01 N8 (the record's number), Q_02 C3 (a
// kind of three), Q_03-Q_12 N12.2 (Q_03 computed on the kind), Q_13-Q_20
// C10, Q_21-Q_24 C30, Q_25-Q_27 D, Q_28 N6, Q_29 C20. List 01 ("L", GR1
// Q_02) marks the amounts "T" and every other field "X"; list 02 keys the
// kind ("=") and totals the amounts; operation 02 recalculates every record.
//
// Prints, each against its baseline in the same run (the best of `rounds`
// rounds, the two sides taking turns), never asserted:
//   - a pass of operation 02 (OPER2 ART_RECALCUL) against reading and writing
//     every record, all its fields (target 2x), and, for scale, one field;
//   - FIS_TOTAL on list 01 and the centralisation on list 02 against INDEX ON
//     the kind plus a scan summing the amounts (target 2x; the file is put
//     back from a copy before each centralisation);
//   - the columnar list 01 to a disk list against H_REPORT of the same
//     fields, group and totals with plain column blocks (target 1.2x);
//   - the DEL and TXT exports against copy_to_text, the XLSXML export of
//     list 01 against H_DBF2XLSXML of the table (target 2x);
//   - EXT_FIST_ADAUGARE of a ";" text of every record (each field through
//     TFLD; once more with every source a formula run, in brackets, rather
//     than a piece taken directly) against reading its lines with H_GETLINE
//     (target 3x), and, for
//     scale, against splitting the lines and appending records by hand to a
//     table with the same index keys, one append at a time and in batches
//     (BulkAppend: the table layer's share of the import);
//   - the peak resident memory (target under 150 MB).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "engine/catalog_layouts.h"
#include "engine/data_structure.h"
#include "engine/engine_files.h"
#include "engine/external_export.h"
#include "engine/file_totals.h"
#include "engine/list_totals.h"
#include "engine/lists/columnar_list.h"
#include "engine/operation_pass.h"
#include "engine/register.h"
#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "framework/services/table_access.h"
#include "framework/services/text_channels.h"
#include "framework/ui/messages.h"
#include "framework/ui/register.h"
#include "mkdemo/cf_demo.h"
#include "mkdemo/demo_dir.h"
#include "mkdemo/engine_demo.h"
#include "print/job.h"
#include "print/print_object.h"
#include "print/register.h"
#include "print/report.h"
#include "print/xlsxml.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/date.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/bulk_append.h"
#include "xbase/table/transfer.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
using xb::Value;

constexpr int kOpsBenchFields = 30;
const char* const kOpsBenchKinds[] = {"SAR", "UPG", "OBS"};

std::string ops_bench_id(int n) {
  if (n == 0) return "Q_";
  char buf[8];
  std::snprintf(buf, sizeof buf, "Q_%02d", n);
  return buf;
}

engine::FieldShape ops_bench_shape(int n) {
  const std::string id = ops_bench_id(n);
  if (n == 0) return {id, 'C', 1, 0};
  if (n == 1) return {id, 'N', 8, 0};
  if (n == 2) return {id, 'C', 3, 0};
  if (n <= 12) return {id, 'N', 12, 2};
  if (n <= 20) return {id, 'C', 10, 0};
  if (n <= 24) return {id, 'C', 30, 0};
  if (n <= 27) return {id, 'D', 8, 0};
  if (n == 28) return {id, 'N', 6, 0};
  return {id, 'C', 20, 0};
}

bool ops_bench_amount(int n) { return n >= 3 && n <= 12; }

// List marks: position 1 list 01, position 2 list 02.
std::string ops_bench_marks(int n) {
  if (n == 0) return "";
  if (n == 2) return "X=";
  if (ops_bench_amount(n)) return "TT";
  return "XX";
}

Value ops_bench_value(int n, long r) {
  const engine::FieldShape s = ops_bench_shape(n);
  if (n == 0) return Value(" ");
  if (n == 1) return Value(static_cast<double>(r + 1));
  if (n == 2) return Value(kOpsBenchKinds[r % 3]);
  if (s.type == 'N') return Value::number(static_cast<double>((r * 7 + n) % 100000) / 100.0, s.decimals);
  if (s.type == 'D') return Value(xb::Date::from_ymd(2020 + static_cast<int>(r % 5), 1 + static_cast<int>(r % 12),
                                                     1 + static_cast<int>(r % 28)));
  std::string text = "v";
  text.append(std::to_string((r * 31 + n) % 99991));
  if (s.width >= 20) text.append(" articol de proba");
  return Value(std::move(text));
}

mkdemo::Row ops_bench_tfl(const char* ord, const char* nr, const char* name,
                          std::vector<std::pair<std::string, Value>> more) {
  mkdemo::Row r = {{"FIS", Value("Q_")},  {"ORD", Value(ord)},   {"NR", Value(nr)},
                   {"TIP", Value(engine::tfl_kind_label(ord[0]))}, {"DENUM", Value(name)}, {"NB_UPD", Value(0)}};
  for (auto& [field, value] : more) r.push_back({field, std::move(value)});
  return r;
}

const std::vector<std::string> kOpsBenchKeys = {"STR(SQ_01,8)", "SQ_02+STR(SQ_01,8)"};

// The catalogs' rows of the engine file, the table and its indexes.
void build_ops_bench(const std::string& d, long records) {
  using mkdemo::Row;
  std::vector<Row> cmps;
  std::vector<engine::FieldShape> shapes;
  for (int n = 0; n < kOpsBenchFields; ++n) {
    const engine::FieldShape s = ops_bench_shape(n);
    shapes.push_back(s);
    cmps.push_back({{"COMP", Value(s.id)},   {"DENUM", Value("Cimp " + s.id)}, {"TIP", Value(std::string(1, s.type))},
                    {"LGE", Value(s.width)}, {"LGZ", Value(s.decimals)},       {"COND", Value(n == 3 ? "Q_02" : "")},
                    {"FF", Value("X")},      {"TF", Value(s.id)},              {"FG", Value("X")},
                    {"TG", Value(s.id)},     {"LL", Value(ops_bench_marks(n))}, {"TL1", Value(s.id)},
                    {"DESCH", Value(true)},  {"NB_UPD", Value(0)}});
  }
  mkdemo::append_rows(d + "CMPS.DBF", cmps, {d + "CMPS1.NTX"});
  const std::string any(30, '~');
  mkdemo::append_rows(d + "CMPF.DBF",
                      {{{"COMP", Value("Q_03")}, {"FEXP", Value("  ")}, {"TIPF", Value("SAR")},
                        {"FCALC", Value("Q_04*2")}, {"NB_UPD", Value(0)}},
                       {{"COMP", Value("Q_03")}, {"FEXP", Value("  ")}, {"TIPF", Value(any)},
                        {"FCALC", Value("0")}, {"NB_UPD", Value(0)}}},
                      {d + "CMPF1.NTX"});
  mkdemo::append_rows(d + "TFL.DBF",
                      {ops_bench_tfl("5", "01", "Lista proba", {{"TIPL", Value("L")}, {"GR1", Value("Q_02")}}),
                       ops_bench_tfl("5", "02", "Centralizare pe tip", {{"TIPL", Value("L")}}),
                       ops_bench_tfl("1", "02", "Recalculare", {{"OPER2", Value("ART_RECALCUL()")}})},
                      {d + "TFL1.NTX"});

  xb::table::create_table(d + "Q_.DBF", engine::data_file_structure(shapes));
  {
    xb::table::UseSpec spec;
    spec.path = d + "Q_.DBF";
    spec.alias = "QBUILD";
    spec.new_area = true;
    xb::table::work_areas().use(spec);
    xb::table::WorkArea& a = xb::table::current_table();
    const int counter = a.field_index("NB_UPD");
    for (long r = 0; r < records; ++r) {
      a.append();
      for (int n = 0; n < kOpsBenchFields; ++n) a.put(n, ops_bench_value(n, r));
      if (counter >= 0) a.put(counter, Value(0));
    }
    xb::table::work_areas().close(xb::table::work_areas().current_number());
  }
  for (std::size_t i = 0; i < kOpsBenchKeys.size(); ++i)
    mkdemo::write_index(d + "Q_.DBF", d + "Q_" + std::to_string(i + 1) + ".NTX", kOpsBenchKeys[i]);
  mkdemo::append_rows(d + "FILES.DBF",
                      {{{"ALIAS", Value("q_")}, {"NAME", Value("Q_")}, {"PATH", Value("")}, {"USER", Value("Proba")},
                        {"USER_SG", Value("Proba")}, {"INDF1", Value("Q_1")}, {"INDK1", Value(kOpsBenchKeys[0])},
                        {"INDF2", Value("Q_2")}, {"INDK2", Value(kOpsBenchKeys[1])}},
                       {{"ALIAS", Value("q_x")}, {"NAME", Value("QEXP")}, {"PATH", Value("EXPORT")},
                        {"USER", Value("Export proba")}, {"USER_SG", Value("Export proba")}},
                       {{"ALIAS", Value("q_t")}, {"NAME", Value("QIMP")}, {"PATH", Value("")},
                        {"USER", Value("Import proba")}, {"USER_SG", Value("Import proba")}}});
  std::filesystem::create_directories(d + "EXPORT");
}

// The text the import reads: every record's fields trimmed, joined by ";".
void write_ops_bench_text(xb::table::WorkArea& q, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  q.set_order(0);
  std::string line;
  for (q.go_top(); !q.eof(); q.skip(1)) {
    if (q.deleted()) continue;
    line.clear();
    for (int n = 0; n < kOpsBenchFields; ++n) {
      if (n) line += ';';
      line += xb::trim(q.raw(n));
    }
    line += "\r\n";
    std::fputs(line.c_str(), f);
  }
  std::fclose(f);
}

// EXT_FIST_ADAUGARE's pairs: each field from its piece of the line; with
// `evaluated` each source in brackets, so that the formula is run rather
// than the piece taken directly (what any other source costs).
std::string ops_bench_import_call(bool evaluated = false) {
  std::string pairs = "{";
  for (int n = 0; n < kOpsBenchFields; ++n) {
    const engine::FieldShape s = ops_bench_shape(n);
    const std::string piece = "TFLD(\";\", " + std::to_string(n + 1) + ")";
    if (n) pairs += ", ";
    pairs += "{'" + s.id + "', '";
    if (evaluated) pairs += "(";
    pairs += s.type == 'N' ? "VAL(" + piece + ")" : s.type == 'D' ? "STOD(" + piece + ")" : piece;
    if (evaluated) pairs += ")";
    pairs += "'}";
  }
  return "EXT_FIST_ADAUGARE('q_t', '.T.', " + pairs + "})";
}

xb::table::WorkArea& open_ops_bench() {
  if (xb::table::WorkArea* a = xb::table::work_areas().find("q_")) xb::table::work_areas().close(a->number());
  if (!services::H_USEALIAS(Value("q_"), nullptr, "E")) std::abort();
  xb::table::WorkArea& q = *xb::table::work_areas().find("q_");
  xb::table::work_areas().select(q.number());
  xb::eval_text("fil_q_ := SELECT()");
  return q;
}

void close_ops_bench() {
  if (xb::table::WorkArea* a = xb::table::work_areas().find("q_")) xb::table::work_areas().close(a->number());
}

// INDEX ON the kind and a scan summing the amounts: the baseline of the
// totals and the centralisation.
double ops_bench_index_scan(xb::table::WorkArea& q, const std::string& path) {
  const Timer::time_point t = Timer::now();
  xb::table::IndexSpec spec;
  spec.path = path;
  spec.key = "SQ_02";
  spec.additive = true;
  q.create_index(spec);
  double sum = 0;
  for (q.go_top(); !q.eof(); q.skip(1))
    for (int n = 3; n <= 12; ++n) sum += q.get(n).num_or(0);
  const double took = since(t);
  if (sum < 0) std::printf("negative sum\n");
  return took;
}

// H_REPORT with the list's fields read by plain column blocks, grouped by
// the kind with sums of the amounts.
print::PrintObject ops_bench_plain_report() {
  std::string columns = "{";
  std::string totals = "{";
  for (int n = 1; n < kOpsBenchFields; ++n) {
    const engine::FieldShape s = ops_bench_shape(n);
    const int width = s.type == 'D' ? 10 : s.width;
    std::string picture;
    if (s.type == 'N') picture.assign(static_cast<std::size_t>(s.width - s.decimals - (s.decimals ? 1 : 0)), '9');
    if (s.decimals) picture += "." + std::string(static_cast<std::size_t>(s.decimals), '9');
    if (n > 1) {
      columns += ", ";
      totals += ", ";
    }
    columns += "H_NEWPCOLUMN(PADR('" + s.id + "', " + std::to_string(width) + "), {|| S" + s.id + "}, '";
    columns += picture + "')";
    if (ops_bench_amount(n)) totals += "0";
  }
  columns += "}";
  totals += "}";
  const std::string groups = "{H_NEWGROUP(, {{|| ' TOTAL:'}}, {|| !EOF()}, .F., " + totals + ", 1), " +
                             "H_NEWGROUP({{|f, k| ' Tip: ' + k}}, {{|f, k| ' Total ' + k + ':'}}, {|| SQ_02}, .F., " +
                             totals + ", 1)}";
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value("QPLAIN");
  p.name = Value("Proba");
  p.header = Value(false);
  p.columns = xb::eval_text(columns);
  p.groups = xb::eval_text(groups);
  p.page_length = Value(0);
  return print::H_NEWPRINT(p);
}

void show_messages() {
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) std::printf("  %s\n", m.str().c_str());
}

struct OpsBenchBest {
  double a = 1e9, b = 1e9;
  void take(double x, double y) {
    a = std::min(a, x);
    b = std::min(b, y);
  }
};

void ops_bench_line(const char* what, const char* base, const OpsBenchBest& best, const char* target) {
  std::printf("  %-30s %8.3f s  %-34s %8.3f s  (%.2fx, target %s)\n", what, best.a, base, best.b, best.a / best.b,
              target);
}

struct OpsBenchRun {
  std::string root, dir;
  int rounds = 3;
};

// The recalculation pass against reading and writing every record: every
// field read and put back (and, for scale, one field read and put back).
void ops_bench_pass(const OpsBenchRun& run) {
  Timer::time_point t;
  xb::table::WorkArea* q = &open_ops_bench();
  const int amount = q->field_index("SQ_05");
  OpsBenchBest pass;
  double one_field = 1e9;
  std::vector<Value> record(kOpsBenchFields);
  for (int i = 0; i < run.rounds; ++i) {
    t = Timer::now();
    q->set_order(0);
    for (q->go_top(); !q->eof(); q->skip(1)) {
      for (int n = 0; n < kOpsBenchFields; ++n) record[static_cast<std::size_t>(n)] = q->get(n);
      for (int n = 0; n < kOpsBenchFields; ++n) q->put(n, record[static_cast<std::size_t>(n)]);
    }
    q->flush();
    const double plain = since(t);
    t = Timer::now();
    for (q->go_top(); !q->eof(); q->skip(1)) q->put(amount, Value(q->get(amount).num_or(0) + 0));
    q->flush();
    one_field = std::min(one_field, since(t));
    t = Timer::now();
    engine::run_operation_pass();
    pass.take(since(t), plain);
  }
  ops_bench_line("pass of operation 02", "read and write every record", pass, "2x");
  std::printf("  %-30s %8.3f s  (one field read and written; the pass %.2fx of it)\n", "", one_field,
              pass.a / one_field);
}

// FIS_TOTAL against INDEX ON and a scan.
void ops_bench_totals(const OpsBenchRun& run) {
  Timer::time_point t;
  xb::table::WorkArea* q = &open_ops_bench();
  OpsBenchBest totals;
  for (int i = 0; i < run.rounds; ++i) {
    const double scan = ops_bench_index_scan(*q, run.root + "/SCAN.NTX");
    q = &open_ops_bench();
    t = Timer::now();
    if (!engine::file_totals(Value("01"))) show_messages();
    totals.take(since(t), scan);
  }
  ops_bench_line("FIS_TOTAL", "INDEX ON and a scan", totals, "2x");
}

// The columnar list against H_REPORT, both over order 2 (grouped by kind).
void ops_bench_list(const OpsBenchRun& run) {
  Timer::time_point t;
  xb::table::WorkArea* q = &open_ops_bench();
  OpsBenchBest list;
  const std::optional<engine::ListDefinition> def = engine::read_list_definition("Q_", "01");
  if (!def) return;
  for (int i = 0; i < run.rounds; ++i) {
    q->set_order(2);
    q->go_top();
    t = Timer::now();
    std::optional<engine::PreparedList> prepared = engine::columnar_list(*def);
    if (!prepared) return;
    prepared->object.set_destination("D");
    prepared->object.set_code("QLIST");
    print::run_job(prepared->object, [&] { print::H_REPORT(prepared->object, Value(false)); });
    const double engine_list = since(t);
    q->set_order(2);
    q->go_top();
    t = Timer::now();
    print::PrintObject plain = ops_bench_plain_report();
    print::run_job(plain, [&] { print::H_REPORT(plain, Value(false)); });
    list.take(engine_list, since(t));
  }
  ops_bench_line("columnar list 01", "H_REPORT, plain columns", list, "1.2x");
  q->set_order(0);
}

// The exports against copy_to_text and H_DBF2XLSXML.
void ops_bench_exports(const OpsBenchRun& run) {
  Timer::time_point t;
  xb::table::WorkArea* q = &open_ops_bench();
  OpsBenchBest del, txt, xml;
  for (int i = 0; i < run.rounds; ++i) {
    t = Timer::now();
    xb::table::copy_to_text(*q, run.root + "/COPY.TXT", xb::table::TextFormat{}, xb::table::Scope{});
    const double copy = since(t);
    const char* formats[] = {"DEL", "TXT"};
    OpsBenchBest* bests[] = {&del, &txt};
    for (int f = 0; f < 2; ++f) {
      t = Timer::now();
      if (!engine::write_external({"Q_", formats[f], Value(), Value()})) show_messages();
      bests[f]->take(since(t), copy);
    }
    std::string message;
    t = Timer::now();
    if (!print::H_DBF2XLSXML(Value(run.root + "/PLAIN.XML"), Value("q_"), Value(), message))
      std::printf("  H_DBF2XLSXML: %s\n", message.c_str());
    const double plain_xml = since(t);
    xb::table::work_areas().select(q->number());
    t = Timer::now();
    if (!engine::write_external({"Q_", "XLSXML", Value(), Value("01")})) show_messages();
    xml.take(since(t), plain_xml);
  }
  ops_bench_line("export DEL", "copy_to_text", del, "2x");
  ops_bench_line("export TXT", "copy_to_text", txt, "2x");
  ops_bench_line("export XLSXML, list 01", "H_DBF2XLSXML", xml, "2x");
}

// The text import against reading the lines.
void ops_bench_import(const OpsBenchRun& run) {
  Timer::time_point t;
  xb::table::WorkArea* q = &open_ops_bench();
  const std::string text = run.dir + "QIMP.TXT";
  write_ops_bench_text(*q, text);
  const std::string import_call = ops_bench_import_call();
  const std::string evaluated_call = ops_bench_import_call(true);
  OpsBenchBest import;
  double evaluated = 1e9;
  double by_hand = 1e9, by_hand_batched = 1e9;
  long lines = 0;
  for (int i = 0; i < run.rounds; ++i) {
    t = Timer::now();
    lines = 0;
    services::H_OPENINP(text);
    std::string line, end;
    while (services::H_GETLINE(line, end)) ++lines;
    services::H_CLOSEINP();
    const double reading = since(t);
    xb::table::work_areas().select(q->number());
    t = Timer::now();
    if (!xb::eval_text(import_call).logical_or(false)) show_messages();
    import.take(since(t), reading);
    xb::table::work_areas().select(q->number());
    t = Timer::now();
    if (!xb::eval_text(evaluated_call).logical_or(false)) show_messages();
    evaluated = std::min(evaluated, since(t));
  }
  std::vector<char> types;  // the fields' types, looked up once
  for (int n = 0; n < kOpsBenchFields; ++n) types.push_back(ops_bench_shape(n).type);
  for (const bool batched : {false, true}) {
    // For scale: the lines split and the records appended by hand, in a
    // table of the same structure and index keys (one append at a time,
    // and in batches: the table layer's part of the import).
    const std::string copy = run.root + (batched ? "/HANDB.DBF" : "/HAND.DBF");
    xb::table::create_table(copy, q->fields());
    xb::table::UseSpec spec;
    spec.path = copy;
    spec.alias = batched ? "QHANDB" : "QHAND";
    spec.new_area = true;
    xb::table::work_areas().use(spec);
    xb::table::WorkArea& h = xb::table::current_table();
    for (std::size_t k = 0; k < kOpsBenchKeys.size(); ++k) {
      xb::table::IndexSpec index;
      index.path = run.root + (batched ? "/HANDB" : "/HAND") + std::to_string(k + 1) + ".NTX";
      index.key = kOpsBenchKeys[k];
      index.additive = true;
      h.create_index(index);
    }
    h.set_order(0);
    t = Timer::now();
    std::optional<xb::table::BulkAppend> bulk;
    if (batched) bulk.emplace(h);
    services::H_OPENINP(text);
    std::string line, end;
    while (services::H_GETLINE(line, end)) {
      h.append(false);
      std::size_t at = 0;
      for (int n = 0; n < kOpsBenchFields; ++n) {
        const std::size_t stop = std::min(line.find(';', at), line.size());
        const std::string piece = line.substr(at, stop - at);
        const char type = types[static_cast<std::size_t>(n)];
        if (type == 'N') h.put(n, Value(std::atof(piece.c_str())));
        else if (type == 'D' && piece.size() == 8)
          h.put(n, Value(xb::Date::from_ymd(std::atoi(piece.substr(0, 4).c_str()),
                                            std::atoi(piece.substr(4, 2).c_str()),
                                            std::atoi(piece.substr(6, 2).c_str()))));
        else if (type == 'D') h.put(n, Value(xb::Date()));
        else h.put(n, Value(piece));
        at = stop + 1;
      }
    }
    services::H_CLOSEINP();
    if (bulk) bulk->finish();
    h.flush();
    (batched ? by_hand_batched : by_hand) = since(t);
    xb::table::work_areas().close(h.number());
  }
  ops_bench_line("EXT_FIST_ADAUGARE", "reading the lines (H_GETLINE)", import, "3x");
  std::printf("  %-30s %8.3f s  (every source a formula run: %.2fx reading the lines)\n", "  the same, sources evaluated",
              evaluated, evaluated / import.b);
  std::printf("  %-30s %8.3f s  (%ld lines; the import %.2fx of it)\n", "  splitting, appending by hand", by_hand,
              lines, import.a / by_hand);
  std::printf("  %-30s %8.3f s  (%.2fx reading the lines; the import %.2fx of it)\n", "  the same in batches",
              by_hand_batched, by_hand_batched / import.b, import.a / by_hand_batched);
}

// The centralisation against INDEX ON and a scan; the file is put back
// from a copy before each round.
void ops_bench_centralisation(const OpsBenchRun& run) {
  Timer::time_point t;
  xb::table::WorkArea* q = nullptr;
  const std::string keep = run.root + "/keep/";
  std::filesystem::create_directories(keep);
  close_ops_bench();
  for (const char* f : {"Q_.DBF", "Q_1.NTX", "Q_2.NTX"})
    std::filesystem::copy_file(run.dir + f, keep + f, std::filesystem::copy_options::overwrite_existing);
  OpsBenchBest central;
  for (int i = 0; i < run.rounds; ++i) {
    close_ops_bench();
    for (const char* f : {"Q_.DBF", "Q_1.NTX", "Q_2.NTX"})
      std::filesystem::copy_file(keep + f, run.dir + f, std::filesystem::copy_options::overwrite_existing);
    q = &open_ops_bench();
    const double scan = ops_bench_index_scan(*q, run.root + "/SCAN.NTX");
    q = &open_ops_bench();
    t = Timer::now();
    engine::centralise("Q_", Value("02"));
    central.take(since(t), scan);
    q = xb::table::work_areas().find("q_");
    if (!q || q->lastrec() != 3)
      std::printf("  the centralisation left %ld records\n", q ? static_cast<long>(q->lastrec()) : -1L);
  }
  ops_bench_line("centralisation on list 02", "INDEX ON and a scan", central, "2x");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/tmp/varmolt-engine-ops-bench";
  const long records = argc > 2 ? std::atol(argv[2]) : 100000;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::string parts = argc > 4 ? argv[4] : "all";
  xb::Registry& r = *xb::process_registry();
  xb::register_runtime_functions(r);
  ui::register_ui_functions(r);
  services::register_service_functions(r);
  print::register_print_functions(r);
  engine::register_engine_functions(r);
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const std::string dir = root + "/demo/";
  auto t = Timer::now();
  if (!mkdemo::make_demo_directory(dir).empty()) return 1;
  mkdemo::make_reference_demo(dir);
  mkdemo::add_engine_demo(dir);  // the engine's catalogs
  build_ops_bench(dir, records);
  std::printf("engine_ops_bench: built %ld records of %d fields in %.1f s; best of %d rounds\n", records,
              kOpsBenchFields, since(t), rounds);

  xb::PrivateFrame frame;
  frame.declare("fil_q_");
  services::load_catalog(dir, "B");
  frame.declare("X_FISIERE", Value(xb::make_array({engine::FileEntry::create("Q_").value()})));
  frame.declare("X_INDEX", Value(0));
  frame.declare("X_FIL", Value(0));
  frame.declare("X_NROPER", Value("02"));
  frame.declare("X_OPER", Value("O"));
  frame.declare("APELBAT", Value(true));
  frame.declare("APELBATERR", Value(xb::make_array()));
  ui::H_SETBAT(Value(true), Value(), Value());
  xb::eval_text("X_FISIERE[1][2] := 'Proba'");
  engine::set_current_file(1);
  const OpsBenchRun run{root, dir, rounds};
  const auto want = [&parts](const char* part) {
    return parts == "all" || parts.find(part) != std::string::npos;
  };
  if (want("pass")) ops_bench_pass(run);
  if (want("totals")) ops_bench_totals(run);
  if (want("list")) ops_bench_list(run);
  if (want("exports")) ops_bench_exports(run);
  if (want("import")) ops_bench_import(run);
  if (want("centralisation")) ops_bench_centralisation(run);

  std::printf("  peak RSS                       %8ld MB  (target under 150 MB)\n", peak_mb());
  close_ops_bench();
  return 0;
}
