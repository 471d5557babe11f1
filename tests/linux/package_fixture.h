// Statement packages made by code for the tests: the four files of a
// package with the statement tables' structures (or altered ones), holding
// the rows given field by field, and the runs of VARMOLTU from a working
// directory.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "statement_tables/layouts.h"
#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace utility::testing {

using PackageRow = std::map<std::string, xb::Value>;

struct PackageContents {
  std::vector<PackageRow> groups, statements, rows, correlations;
  std::vector<xb::dbf::Field> group_fields = statements::grsd_fields();
  std::vector<xb::dbf::Field> statement_fields = statements::sitb_fields();
  std::vector<xb::dbf::Field> row_fields = statements::drdb_fields();
  std::vector<xb::dbf::Field> correlation_fields = statements::corb_fields();
};

inline void write_package_table(const std::string& path, const std::vector<xb::dbf::Field>& fields,
                                const std::vector<PackageRow>& rows) {
  ASSERT_TRUE(xb::table::create_table(path, fields));
  xb::table::WorkAreas& w = xb::table::work_areas();
  xb::table::UseSpec spec;
  spec.path = path;
  spec.alias = "PKGMAKE";
  spec.new_area = true;
  ASSERT_TRUE(w.use(spec));
  xb::table::WorkArea& t = *w.current();
  for (const PackageRow& row : rows) {
    t.append();
    for (const auto& [field, value] : row) {
      const int i = t.field_index(field);
      if (i >= 0) t.put(i, value);
    }
  }
  t.commit();
  w.close(w.current_number());
}

inline void write_package(const std::string& dir, const std::string& name, const PackageContents& c) {
  xb::testing::TestRuntime t;
  std::filesystem::create_directories(dir);
  const std::string base = dir + "/B_" + name + "_";
  write_package_table(base + "G.DBF", c.group_fields, c.groups);
  write_package_table(base + "S.DBF", c.statement_fields, c.statements);
  write_package_table(base + "R.DBF", c.row_fields, c.rows);
  write_package_table(base + "C.DBF", c.correlation_fields, c.correlations);
}

// Three statements in two groups the demo does not use: X001 and X002 in
// group X (periods 2023, 2024), Y001 in group Y; two rows and one
// correlation each.
inline PackageContents sample_package() {
  using xb::Value;
  PackageContents c;
  c.groups = {{{"COD", Value("X")}, {"DENUMIRE", Value("Grupa X")}, {"CP01", Value("2023")}, {"CP02", Value("2024")}},
              {{"COD", Value("Y")}, {"DENUMIRE", Value("Grupa Y")}, {"CP01", Value("2024")}}};
  for (const char* code : {"X001", "X002", "Y001"}) {
    c.statements.push_back({{"COD", Value(code)}, {"DENUM", Value(std::string("Situatia ") + code)},
                            {"UM_DEN", Value("lei")}, {"VEXP", Value("A")}});
    for (const char* row : {"0010", "0020"}) {
      c.rows.push_back({{"CODS", Value(code)}, {"CODR", Value(row)}, {"TIP", Value("D")},
                        {"TITLU", Value(std::string("Rindul ") + row)}, {"C01", Value("R1")}, {"PRIM", Value("12")}});
    }
    c.correlations.push_back({{"CODS", Value(code)}, {"CODC", Value("K1")}, {"ST", Value("R0010C01")},
                              {"REL", Value("=")}, {"DR", Value("R0020C01")}});
  }
  return c;
}

struct WorkRun {
  int code = -1;
  std::string out, err, dump;
};

// VARMOLTU started in `cwd` on `data_dir` with a second argument, headless.
inline WorkRun run_utility_in(const std::string& cwd, const std::vector<std::string>& args, const std::string& keys) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/varmolt-pkg-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  std::ofstream(dir / "keys") << keys;
  const std::string cmd = "cd " + xb::testing::quoted(cwd) + " && " +
                          shell::testing::headless_command(shell::testing::utility_binary(), args, dir / "keys",
                                                           dir / "dump") +
                          " 2>" + xb::testing::quoted((dir / "err").string());
  WorkRun r;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  r.err = shell::testing::read_file(dir / "err");
  r.dump = shell::testing::read_file(dir / "dump");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return r;
}

// The bytes of every file of a directory (not below it), by name.
inline std::map<std::string, std::string> directory_bytes(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.is_regular_file()) files[e.path().filename().string()] = shell::testing::read_file(e.path());
  }
  return files;
}

}  // namespace utility::testing
