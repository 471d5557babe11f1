// "varmoltu DIR /u": the unattended install of TMP/TMPB/B_BIL from the
// working directory into a demo data directory, read back independently
// with python3-dbfread; refusals and hostile packages end with exit code 1
// and leave the statement tables byte for byte as they were.
#include <gtest/gtest.h>

#include <fstream>

#include "package_fixture.h"
#include "xbase/table/table_fixtures.h"

namespace utility {
namespace {

namespace fs = std::filesystem;
using testing::PackageContents;
using testing::PackageRow;
using testing::run_utility_in;

constexpr const char* kStatementFiles[] = {"GRSD.DBF", "GRSD.NTX", "SITB.DBF", "SITB.NTX",
                                           "RINDEF.DBF", "RINDEF.NTX", "CORB.DBF", "CORB.NTX"};

struct InstallSetup {
  InstallSetup() { ready = shell::testing::make_demo(data()); }
  std::string data() const { return root.path + "/data"; }
  std::string work() const { return root.path + "/work"; }
  std::string package_dir() const { return work() + "/TMP/TMPB"; }
  std::map<std::string, std::string> statement_tables() const {
    std::map<std::string, std::string> files;
    for (const char* f : kStatementFiles) files[f] = shell::testing::read_file(data() + "/" + f);
    return files;
  }
  xb::testing::TempDir root;
  bool ready = false;
};

// python3-dbfread's verdict: every package record is in the database table
// (fields compared trimmed); "OK" or the first record missing.
std::string package_records_in_database(const std::string& package_dir, const std::string& data) {
  const std::string script =
      "import dbfread,sys\n"
      "pk,db=sys.argv[1],sys.argv[2]\n"
      "def rows(p):\n"
      "  return [{k:(v.strip() if isinstance(v,str) else v) for k,v in r.items()} for r in dbfread.DBF(p,encoding='cp852')]\n"
      "for part,table in (('G','GRSD'),('S','SITB'),('R','RINDEF'),('C','CORB')):\n"
      "  have=rows(db+'/'+table+'.DBF')\n"
      "  for r in rows(pk+'/B_BIL_'+part+'.DBF'):\n"
      "    r={k:v for k,v in r.items() if k!='NB_UPD'}\n"
      "    if not any(all(h.get(k)==v for k,v in r.items()) for h in have):\n"
      "      print('missing',table,r); sys.exit(0)\n"
      "print('OK')\n";
  const std::string file = package_dir + "/check.py";
  std::ofstream(file) << script;
  std::string out;
  const std::string cmd = "/usr/bin/python3 " + file + " " + package_dir + " " + data + " 2>&1";
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  fs::remove(file);
  return out;
}

TEST(Install, PutsTheWholePackageInAndRefusesItASecondTime) {
  InstallSetup s;
  ASSERT_TRUE(s.ready);
  testing::write_package(s.package_dir(), "BIL", testing::sample_package());
  const testing::WorkRun r = run_utility_in(s.work(), {s.data(), "/u"}, "");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.dump.find("Utilitar VARMOLT"), std::string::npos) << r.dump;  // no menu
  EXPECT_EQ(package_records_in_database(s.package_dir(), s.data()), "OK\n");

  // The indexes find the new statements: the second run is refused.
  const std::map<std::string, std::string> before = s.statement_tables();
  const testing::WorkRun again = run_utility_in(s.work(), {s.data(), "/U"}, "");
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("Situatia X001 exista in BD !"), std::string::npos) << again.err;
  EXPECT_EQ(s.statement_tables(), before);
}

TEST(Install, RefusesBadPackagesAndLeavesTheDatabaseAsItWas) {
  using xb::Value;
  struct Case {
    const char* what;
    std::function<void(PackageContents&)> change;
    std::function<void(const std::string&)> damage;  // on the package directory, after it is written
    std::string message;
  } cases[] = {
      {"no package", nullptr, [](const std::string& d) { fs::remove_all(d); }, "Pachetul TMP/TMPB/B_BIL nu exista !"},
      {"a file missing", nullptr, [](const std::string& d) { fs::remove(d + "/B_BIL_C.DBF"); },
       "Pachet eronat: B_BIL_C.DBF - fisier inexistent"},
      {"not a table", nullptr, [](const std::string& d) { std::ofstream(d + "/B_BIL_S.DBF") << "nu este un tabel"; },
       "Pachet eronat: B_BIL_S.DBF - "},
      {"truncated rows", nullptr,
       [](const std::string& d) { fs::resize_file(d + "/B_BIL_R.DBF", fs::file_size(d + "/B_BIL_R.DBF") - 100); },
       "Pachet eronat: B_BIL_R.DBF - "},
      {"header claiming more records",
       nullptr,
       [](const std::string& d) {
         std::fstream f(d + "/B_BIL_C.DBF", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4);
         const char count[4] = {static_cast<char>(200), 0, 0, 0};
         f.write(count, 4);
       },
       "Pachet eronat: B_BIL_C.DBF - "},
      {"key field missing",
       [](PackageContents& c) { c.correlation_fields.erase(c.correlation_fields.begin() + 1); }, nullptr,
       "Pachet eronat: B_BIL_C.DBF - lipseste campul CODC"},
      {"key field mistyped",
       [](PackageContents& c) {
         c.statement_fields[0] = {"COD", 'N', 4, 0, 0};
         for (auto& row : c.statements) row.erase("COD");
       },
       nullptr, "Pachet eronat: B_BIL_S.DBF - campul COD nu este de tip caracter"},
      {"duplicate statement", [](PackageContents& c) { c.statements.push_back(c.statements.front()); }, nullptr,
       "Pachet eronat: B_BIL_S.DBF - situatia 'X001' nu este unica"},
      {"row of no statement",
       [](PackageContents& c) { c.rows.push_back({{"CODS", Value("Z999")}, {"CODR", Value("0010")}}); }, nullptr,
       "Pachet eronat: B_BIL_R.DBF - situatia Z999 lipseste din pachet"},
      {"statement already there",
       [](PackageContents& c) { c.statements.push_back({{"COD", Value("A001")}}); }, nullptr,
       "Situatia A001 exista in BD !"},
      {"group of the database without room for the periods",
       [](PackageContents& c) {
         PackageRow g{{"COD", Value("A")}};
         for (int n = 1; n <= 15; ++n) g[n < 10 ? "CP0" + std::to_string(n) : "CP" + std::to_string(n)] = Value("P" + std::to_string(n));
         c.groups.push_back(g);
       },
       nullptr, "Grupa A exista in BD !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallSetup s;
    ASSERT_TRUE(s.ready);
    PackageContents contents = testing::sample_package();
    if (c.change) c.change(contents);
    testing::write_package(s.package_dir(), "BIL", contents);
    if (c.damage) c.damage(s.package_dir());
    fs::create_directories(s.work());
    const std::map<std::string, std::string> before = s.statement_tables();
    const testing::WorkRun r = run_utility_in(s.work(), {s.data(), "/u"}, "");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(s.statement_tables(), before);
  }
}

}  // namespace
}  // namespace utility
