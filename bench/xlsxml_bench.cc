// The spreadsheet XML writer and the template conversion at size.
//
//   xlsxml_bench [small] [large]   (default 10,000 and 100,000 records)
//
// Prints: (1) H_DBF2XLSXML over generated tables (C 40, four N 15.2, D, L,
// a 3-line memo): time, MB/s written, peak memory after each size, and in
// the same run one pass reading every field of the table, with the ratio
// (target: within 10x; the same peak at both sizes). (2) XMLTOTDOC on
// generated Word XML of 10 and 20 MB with placeholders split across runs:
// time and the ratio 20/10 (target: 10 MB under 1 s, ratio at most 2.2).
// (3) The XLS export of the demo's group A, when the office program is
// there: the demo is made and the group extracted in a directory of its
// own, then the single export of A001 and the selective export of
// A001-A003 (a sheet each) run three times each, the first on a fresh
// profile: the whole export's time and the office program's share of it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_timing.h"
#include "formula/export_sheet.h"
#include "formula/export_source.h"
#include "formula/extraction/runs.h"
#include "framework/services/app_records.h"
#include "framework/services/begin.h"
#include "framework/services/table_access.h"
#include "mkdemo/full_demo.h"
#include "platform/spreadsheet_convert.h"
#include "print/tdoc.h"
#include "print/xlsxml.h"
#include "statements/shell/main_menu.h"
#include "statements/shell/program.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
using xb::Value;

void make_table(const std::string& path, long records) {
  const std::vector<xb::dbf::Field> fields = {{"NAME", 'C', 40, 0, 0},  {"A", 'N', 15, 2, 0}, {"B", 'N', 15, 2, 0},
                                              {"C", 'N', 15, 2, 0},     {"D", 'N', 15, 2, 0}, {"DAY", 'D', 8, 0, 0},
                                              {"OK", 'L', 1, 0, 0},     {"NOTE", 'M', 10, 0, 0}};
  if (!xb::table::create_table(path, fields)) std::exit(1);
  xb::table::UseSpec spec;
  spec.path = path;
  spec.alias = "T";
  spec.new_area = true;
  if (!xb::table::work_areas().use(spec)) std::exit(1);
  xb::table::WorkArea& a = xb::table::current_table();
  for (long i = 0; i < records; ++i) {
    a.append();
    a.put(0, Value("Partener \xc7 & <" + std::to_string(i)));
    for (int f = 1; f <= 4; ++f) a.put(f, Value::number(static_cast<double>(i * f % 1000003) / 100.0, 2));
    a.put(5, Value(xb::Date::from_ymd(2024, 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28))));
    a.put(6, Value(i % 2 == 0));
    a.put(7, Value("linia unu " + std::to_string(i) + "\r\nlinia doi\r\nlinia trei"));
  }
  a.flush();
}

double read_every_field() {
  xb::table::WorkArea& a = xb::table::current_table();
  const Timer::time_point t = Timer::now();
  std::size_t bytes = 0;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    for (int f = 0; f < static_cast<int>(a.fields().size()); ++f) {
      const Value v = a.get(f);
      if (v.is_string()) bytes += v.str().size();
    }
  }
  if (bytes == 0) std::puts("");
  return since(t);
}

void sheet_at(const std::string& dir, long records) {
  const std::string table = dir + "/T" + std::to_string(records) + ".DBF";
  make_table(table, records);
  const double pass = read_every_field();
  const std::string xml = dir + "/T" + std::to_string(records) + ".xml";
  std::string message;
  const Timer::time_point t = Timer::now();
  if (!print::H_DBF2XLSXML(Value(xml), Value("T"), Value(), message)) {
    std::printf("export failed: %s\n", message.c_str());
    std::exit(1);
  }
  const double secs = since(t);
  const double mb = static_cast<double>(std::filesystem::file_size(xml)) / 1e6;
  std::printf("H_DBF2XLSXML %7ld records: %.3f s, %.1f MB, %.1f MB/s; reading every field %.3f s; ratio %.1fx; "
              "peak %ld MB\n",
              records, secs, mb, mb / secs, pass, secs / pass, peak_mb());
  xb::table::work_areas().close(xb::table::current_table().number());
}

std::string word_xml(std::size_t bytes) {
  std::string s = "<?xml version=\"1.0\"?>\r\n<w:wordDocument xmlns:w=\"urn:w\">\r\n<w:body>\r\n";
  for (long i = 0; s.size() < bytes; ++i) {
    s += "<w:p>\r\n  <w:r><w:rPr><w:b/></w:rPr><w:t>Valoare {NU</w:t></w:r>\r\n  <w:proofErr w:type=\"spellStart\"/>"
         "<w:r><w:t>ME" + std::to_string(i % 97) + "} si text</w:t></w:r>\r\n</w:p>\r\n";
    if (i % 10 == 0) s += "<w:p><w:r><w:t xml:space=\"preserve\">   </w:t></w:r><w:r><w:t>#IF X &lt; 3 </w:t></w:r></w:p>\r\n";
  }
  return s + "</w:body>\r\n</w:wordDocument>\r\n";
}

double xmltotdoc(std::size_t bytes) {
  const std::string doc = word_xml(bytes);
  const Timer::time_point t = Timer::now();
  const std::string back = print::XMLTOTDOC(doc);
  const double secs = since(t);
  std::printf("XMLTOTDOC %2zu MB: %.3f s (%zu bytes out)\n", bytes >> 20, secs, back.size());
  return secs;
}

// The XLS export of group A from a fresh demo, single and selective.
void group_a_to_xls(const std::string& dir) {
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless(25, 80).script().key("Left").key("Enter");  // "Executati ?" of the extraction: yes
  const std::string made = mkdemo::make_full_demo(dir);
  if (!made.empty()) {
    std::printf("the demo could not be made: %s\n", made.c_str());
    std::exit(1);
  }
  xb::PrivateFrame program;
  shell::declare_program_state(program);
  services::H_BEGIN(dir);
  services::X_CITESTE();
  runtime.settings.deleted = true;
  services::TableUse tables;
  if (!tables.open(Value(xb::make_array({Value("grsd"), Value("grsi"), Value("sitb"), Value("drdb"),
                                         Value("rndb")})))) {
    std::printf("the statement tables could not be opened\n");
    std::exit(1);
  }
  const std::vector<std::string> codes = {"A001", "A002", "A003"};
  formula::extraction::SEL_EXTRAGERE(codes, "Grupa A");
  const std::string work = dir + "/tmp-bench";
  std::filesystem::create_directories(work);
  for (const bool selective : {false, true}) {
    for (int run = 1; run <= 3; ++run) {
      std::vector<formula::StatementExport> statements;
      for (const std::string& code : codes) {
        statements.push_back(formula::statement_export_of(code, "XLS", ""));
        if (!selective) break;
      }
      const std::string file = dir + (selective ? "/A.XLS" : "/A001.XLS");
      std::filesystem::remove(file);
      const platform::OfficeStats before = platform::office_stats();
      std::vector<std::string> journal;
      const Timer::time_point t = Timer::now();
      const bool ok = formula::export_xls(statements, file, work, "01", journal);
      const double whole = since(t);
      const double office = platform::office_stats().seconds - before.seconds;
      std::printf("XLS export of group A, %s, run %d%s: %.2f s, office program %.2f s (%.1f%%), the rest %.3f s, "
                  "%s, %ld bytes\n",
                  selective ? "A001-A003 (3 sheets)" : "A001", run, run == 1 && !selective ? " (fresh profile)" : "",
                  whole, office, 100 * office / whole, whole - office, ok ? "saved" : journal.back().c_str(),
                  ok ? static_cast<long>(std::filesystem::file_size(file)) : 0L);
    }
  }
  tables.close();
}

}  // namespace

int main(int argc, char** argv) {
  const long small = argc > 1 ? std::atol(argv[1]) : 10000;
  const long large = argc > 2 ? std::atol(argv[2]) : 100000;
  shell::register_program_functions(*xb::process_registry());
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  char tmpl[] = "/tmp/xlsxml-bench-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);

  sheet_at(dir, small);
  sheet_at(dir, large);

  const double ten = xmltotdoc(10u << 20);
  const double twenty = xmltotdoc(20u << 20);
  std::printf("XMLTOTDOC 20 MB / 10 MB: %.2f\n", twenty / ten);

  if (platform::office_available()) {
    group_a_to_xls(dir + "/demo");
  } else {
    std::printf("no office program: the XLS export is not measured\n");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
