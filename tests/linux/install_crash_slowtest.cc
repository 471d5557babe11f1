// "varmoltu DIR /u" killed in the middle of its install: the next start
// rolls the journal back, and python3-dbfread then finds the live records of
// the four statement tables as before the install, or (killed after the
// commit) holding the whole package; never a part of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "package_fixture.h"
#include "xbase/table/table_fixtures.h"

namespace utility {
namespace {

namespace fs = std::filesystem;

// A package of many statements, so that the install takes a while.
testing::PackageContents large_package() {
  using xb::Value;
  testing::PackageContents c;
  c.groups = {{{"COD", Value("X")}, {"CP01", Value("2024")}}};
  for (int s = 0; s < 300; ++s) {
    char code[8];
    std::snprintf(code, sizeof code, "X%03d", s);
    const std::string statement = code;
    c.statements.push_back({{"COD", Value(statement)}, {"DENUM", Value("Situatia " + statement)}});
    for (int r = 0; r < 20; ++r) {
      char row[8];
      std::snprintf(row, sizeof row, "%04d", r * 10);
      c.rows.push_back({{"CODS", Value(statement)}, {"CODR", Value(std::string(row))}, {"TITLU", Value("Rind")}});
    }
    c.correlations.push_back({{"CODS", Value(statement)}, {"CODC", Value("K1")}});
  }
  return c;
}

// The live records of the four tables, every field, as python3-dbfread reads
// them.
std::string live_statement_records(const std::string& data) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import dbfread,sys\nfor t in ('GRSD','SITB','RINDEF','CORB'):\n"
      "  print(t, sorted(tuple(str(v).strip() for v in r.values()) for r in dbfread.DBF(sys.argv[1]+'/'+t+'.DBF')))\" " +
      xb::testing::quoted(data) + " 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// When a run kills the install: once the install has begun its transaction
// (its journal file appears in the data directory), once it has also
// changed the statement tables (their headers count kInstallKillRecords
// more records, so that a rollback that restores nothing shows), or that
// long after the start, whatever it is doing then.
enum class InstallMoment { Start, Journal, TablesChanged };
struct InstallKill {
  InstallMoment after;
  std::chrono::milliseconds delay;
};

// Records the install must have added before a TablesChanged kill: the last
// one may still be blank, the ones before it are written whole.
constexpr std::uint64_t kInstallKillRecords = 50;

// The record counts in the headers of the four tables, summed.
std::uint64_t statement_tables_records(const std::string& data) {
  std::uint64_t total = 0;
  for (const char* t : {"GRSD", "SITB", "RINDEF", "CORB"}) {
    std::ifstream in(data + "/" + t + ".DBF", std::ios::binary);
    unsigned char h[8] = {};
    if (in.read(reinterpret_cast<char*>(h), sizeof h)) {
      total += h[4] | (h[5] << 8) | (h[6] << 16) | (std::uint64_t{h[7]} << 24);
    }
  }
  return total;
}

// Starts "varmoltu data /u" in `work` and kills it as `when` says. Watching
// the journal file rather than the clock lands the kill inside the
// transaction however loaded the machine is.
void install_killed(const std::string& work, const std::string& data, InstallKill when) {
  const std::string keys = work + "/keys";
  std::ofstream(keys) << "";
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(work.c_str()) != 0) ::_exit(127);
    ::setenv("VARMOLT_HEADLESS", keys.c_str(), 1);
    ::unsetenv("H_FIL0");
    ::unsetenv("STATION");
    const std::string binary = shell::testing::utility_binary();
    ::execl(binary.c_str(), binary.c_str(), data.c_str(), "/u", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (when.after != InstallMoment::Start) {
    // Bounded: the install ends by itself within seconds if the moment never comes.
    const std::string journal = data + "/JURNAL/JUR_B.JUR";
    const std::uint64_t records_before = statement_tables_records(data);
    const auto reached = [&] {
      if (!fs::exists(journal)) return false;
      return when.after != InstallMoment::TablesChanged ||
             statement_tables_records(data) >= records_before + kInstallKillRecords;
    };
    while (!reached()) {
      if (::waitpid(child, &status, WNOHANG) == child) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  std::this_thread::sleep_for(when.delay);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
}

TEST(InstallCrash, AKilledInstallIsRolledBackByTheNextStart) {
  xb::testing::TempDir root;
  const std::string work = root.path + "/work";
  testing::write_package(work + "/TMP/TMPB", "BIL", large_package());
  // The records of a whole install, for the runs killed after the commit.
  const std::string whole_dir = root.path + "/whole";
  ASSERT_TRUE(shell::testing::make_demo(whole_dir));
  const std::string before = live_statement_records(whole_dir);
  ASSERT_EQ(testing::run_utility_in(work, {whole_dir, "/u"}, "").code, 0);
  const std::string whole = live_statement_records(whole_dir);
  ASSERT_NE(before, whole);
  using std::chrono::milliseconds;
  const InstallKill kills[] = {{InstallMoment::Journal, milliseconds(0)},
                               {InstallMoment::TablesChanged, milliseconds(0)},
                               {InstallMoment::TablesChanged, milliseconds(20)},
                               {InstallMoment::Start, milliseconds(150)},
                               {InstallMoment::Start, milliseconds(600)}};
  int rolled_back = 0, killed_in_transaction = 0, run = 0;
  for (const InstallKill& kill : kills) {
    static const char* const moment_names[] = {"start", "journal", "tables changed"};
    SCOPED_TRACE(::testing::Message() << "after " << moment_names[static_cast<int>(kill.after)] << " + "
                                      << kill.delay.count() << " ms");
    const std::string data = root.path + "/data" + std::to_string(run++);
    ASSERT_TRUE(shell::testing::make_demo(data));
    install_killed(work, data, kill);
    const bool in_transaction = fs::exists(data + "/JURNAL/JUR_B.JUR");
    if (in_transaction) ++killed_in_transaction;
    // Killed the moment its journal appeared or its tables first grew, the
    // install cannot have committed.
    if (kill.after != InstallMoment::Start && kill.delay.count() == 0) {
      EXPECT_TRUE(in_transaction);
    }
    const shell::testing::Run start = shell::testing::run_headless(shell::testing::utility_binary(), {data}, "Esc\nEnter\n");
    EXPECT_EQ(start.code, 0) << start.out;
    const std::string after = live_statement_records(data);
    EXPECT_TRUE(after == before || after == whole) << after.substr(0, 400);
    if (after == before) ++rolled_back;
    // A kill inside the transaction leaves the tables as before the install.
    if (in_transaction) {
      EXPECT_EQ(after, before);
    }
    fs::remove_all(data);
  }
  std::printf("installs killed inside the transaction: %d, rolled back: %d of %zu\n", killed_in_transaction,
              rolled_back, std::size(kills));
  EXPECT_GT(killed_in_transaction, 0);  // the rollback was exercised
}

}  // namespace
}  // namespace utility
