// The programs end to end: the built VARMOLT and VARMOLTU run headless on
// data directories (the demo one, and ones broken a piece at a time), with
// key scripts; what is checked is the exit code, standard output and the
// screen.
#include <sys/inotify.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <thread>

#include "framework/services/startup_fixture.h"
#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

using services::testing::DataDir;
using testing::error_end;
using testing::failed_end;
using testing::quiet_end;
using testing::run_headless;
namespace fs = std::filesystem;

struct VarmoltDemo {
  VarmoltDemo() { ready = testing::make_demo(root.path + "/demo"); }
  std::string dir() const { return root.path + "/demo"; }
  xb::testing::TempDir root;
  bool ready = false;
};

// A data directory of the start-up fixture, changed by `change`.
template <class Change>
std::string fixture_dir(const xb::testing::TempDir& root, Change&& change) {
  xb::testing::TestRuntime t;
  services::testing::make_data_dir(root.path, services::testing::data_dir(change));
  return root.path;
}

TEST(Varmolt, EscAndDaEndWithCodeZeroAndTheConsoleLines) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, "Esc\nEnter\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, quiet_end());
  // The terminal is back as it was at start.
  EXPECT_EQ(r.dump.find_first_not_of(" \n"), std::string::npos) << r.dump;
}

TEST(Varmolt, NuReturnsToTheMenuAndTerminareEndsWithoutAQuestion) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, "Esc\nRight\nEnter\nEnd\nEnter\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, quiet_end());
}

TEST(Varmolt, TheMainMenuAnswersKeysAndTheMouse) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  struct Case {
    const char* keys;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"", {" VARMOLT V 3.30", "DEMO CONSTRUCT SA", "Situatii si analize economico-financiare",
            "│ Operatii curente │ Descriere situatii │ Cataloage │ Configurare │ Terminare │", "░░░░"}},
      {"Right\n", {"│ Grupe de situatii │", "│ Situatii          │", "│ Rinduri           │", "│ Corelatii         │"}},
      {"Right\nRight\n", {"│ Cursusri de schimb │"}},
      {"Right\nRight\nRight\n", {"│ Parametri │"}},
      {"click 4 30\n", {"│ Grupe de situatii │"}},
      {"click 4 50\n", {"│ Cursusri de schimb │"}},
      {"click 4 60\n", {"│ Parametri │"}},
      {"Enter\n", {"Operatii curente", "Alegere grupa", "A   Situatii financiare anuale"}},
      {"Right\nDown\nEnter\n", {"Listare selectiva", "A001 Bilant"}},
      {"Shift+F1\n", {"Ajutor", "Taste de iesire", "Taste functionale"}},
      {"Esc\n", {" Sfirsit program ? ", " Da ", " Nu "}},
      {"F7\n", {"INFORMATII", "Proprietar program     : VARMOLT DEMO SRL", "Versiune baza de date  : V 3.30"}},
      {"F9\n", {"R-Citire de pe ecran", "  7     8     9"}},  // the calculator
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    // The script runs dry while the program waits: the screen is left as it
    // stood then.
    const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, k.keys);
    EXPECT_EQ(r.code, 4);
    for (const std::string& text : k.shown) EXPECT_NE(r.dump.find(text), std::string::npos) << text << "\n" << r.dump;
  }
}

TEST(Varmolt, TheMouseAsksBeforeEndingAsEscDoes) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  // The bottom row's Esc button of the bar, of a dropped pull-down, and the
  // pull-down's close mark.
  const char* clicks[] = {"click 24 44\n", "Right\nclick 24 44\n", "Right\nclick 7 37\n"};
  for (const char* keys : clicks) {
    SCOPED_TRACE(keys);
    const testing::Run asked = run_headless(testing::varmolt_binary(), {demo.dir()}, keys);
    EXPECT_EQ(asked.code, 4);
    EXPECT_NE(asked.dump.find(" Sfirsit program ? "), std::string::npos) << asked.dump;
    // Nu: back at the menu; Da: the end.
    const testing::Run stayed = run_headless(testing::varmolt_binary(), {demo.dir()}, std::string(keys) + "Right\nEnter\n");
    EXPECT_EQ(stayed.code, 4);
    EXPECT_NE(stayed.dump.find("Operatii curente"), std::string::npos) << stayed.dump;
    EXPECT_EQ(stayed.dump.find(" Sfirsit program ? "), std::string::npos) << stayed.dump;
    const testing::Run ended = run_headless(testing::varmolt_binary(), {demo.dir()}, std::string(keys) + "Enter\n");
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(ended.out, quiet_end());
  }
}

TEST(Varmolt, AMessageWaitingForAKeyStaysWhenTheMouseMoves) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  // The calculator's "R" waits for a click on a number, its text on the help row.
  const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, "F9\n\"R\"\nmove 10 10\nmove 24 40\n");
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.dump.find("Click pe numarul care se citeste, Esc abandon ..."), std::string::npos) << r.dump;
}

TEST(Varmolt, ADamagedCatalogEndsWithItsMessageAndNoRawBytes) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  const fs::path catalog = fs::path(demo.dir()) / "FILES.DBF";
  const std::string good = testing::read_file(catalog);
  ASSERT_GT(good.size(), 600u);
  std::string garbage(good.size(), '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 37 + 11) % 256);
  std::string bad_fields = good;
  for (std::size_t i = 32; i < 64; ++i) bad_fields[i] = static_cast<char>(i % 2 ? 0x1B : 0x9B);  // the first field
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated header", good.substr(0, 20)},
      {"truncated records", good.substr(0, good.size() - 300)},
      {"garbage", garbage},
      {"field names with control bytes", bad_fields},
  };
  const std::string head = "VARMOLT V 3.30 inceput : hh:mm:ss\n\nEROARE: Acces nereusit la FILES.DBF\n";
  std::string upper_dir = demo.dir();
  for (char& c : upper_dir) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(catalog, std::ios::binary | std::ios::trunc) << c.bytes;
    const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, "Enter\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
    const std::string tail = "\nVARMOLT V 3.30 sfirsit : hh:mm:ss\n\n";
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), tail.size())), tail) << r.out;
    EXPECT_EQ(r.out.find("Apelat din"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(upper_dir), std::string::npos) << r.out;
    for (char ch : r.out) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(ch == '\n' || (b >= 0x20 && b < 0x7F)) << "byte " << int(b) << " in\n" << r.out;
    }
  }
}

TEST(Varmolt, AStartThatFailsEndsWithCodeOneAndItsMessage) {
  struct Case {
    const char* what;
    std::function<void(DataDir&)> change;
    const char* message;  // nullptr: the failing step showed its own message
  };
  const Case cases[] = {
      {"an empty catalog", [](DataDir& d) { d.omit = {"comp", "apl", "stat", "lst", "tmp", "hlog"}; },
       "Fisierul Societate absent !"},
      {"no comp", [](DataDir& d) { d.omit = {"comp"}; }, "Fisierul Societate absent !"},
      {"no colour table", [](DataDir& d) { d.color_table = false; }, "Fisierul Palete de culori absent/eronat !"},
      {"no state table", [](DataDir& d) { d.omit = {"stat"}; }, "Fisierul Stare absent !"},
      {"other database version", [](DataDir& d) { d.version = "V 3.20"; }, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    xb::testing::TempDir root;
    const std::string dir = fixture_dir(root, k.change);
    const testing::Run r = run_headless(testing::varmolt_binary(), {dir}, "Enter\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, k.message ? error_end(k.message) : failed_end());
  }
  xb::testing::TempDir root;
  for (const std::string& dir : {root.path + "/absent", root.path}) {
    SCOPED_TRACE(dir);
    const testing::Run r = run_headless(testing::varmolt_binary(), {dir}, "Enter\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, error_end("Acces nereusit la FILES.DBF"));
  }
}

TEST(Varmolt, TheLoginLetsInWithThePasswordAndEndsAfterThreeWrongOnes) {
  xb::testing::TempDir root;
  const std::string dir = fixture_dir(root, [](DataDir& d) { d.pw1 = "SECRET    "; });
  const testing::Run wrong =
      run_headless(testing::varmolt_binary(), {dir}, "\"a\"\nEnter\nSpace\n\"b\"\nEnter\nSpace\n\"c\"\nEnter\nSpace\n");
  EXPECT_EQ(wrong.code, 1);
  EXPECT_EQ(wrong.out, failed_end());
  const testing::Run right = run_headless(testing::varmolt_binary(), {dir}, "\"x\"\nEnter\nSpace\n\"secret\"\nEnter\nEsc\nEnter\n");
  EXPECT_EQ(right.code, 0);
  EXPECT_EQ(right.out, quiet_end());
}

// A bad parameter never stops a start: its message waits for a key, then the
// menu comes and the program ends normally.
TEST(Varmolt, AParameterNamingAnUndefinedRoutineIsShownAndTheMenuFollows) {
  xb::testing::TempDir root;
  const std::string dir = fixture_dir(root, [](DataDir& d) {
    d.parameters = "[JURNAL_OPERATII]\r\nJRN_VIEWPRINT = X_NECUNOSCUT()\r\n";
  });
  const testing::Run waiting = run_headless(testing::varmolt_binary(), {dir}, "");
  EXPECT_NE(waiting.dump.find("Parametru eronat: JURNAL_OPERATII/JRN_VIEWPRINT"), std::string::npos) << waiting.dump;
  const testing::Run r = run_headless(testing::varmolt_binary(), {dir}, "Enter\nEsc\nEnter\n");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, quiet_end());
}

// ---- Two processes: a table another process holds exclusively ----------------

// Holds a table of the directory exclusively, as another station would.
struct Holder {
  explicit Holder(const std::string& table) {
    xb::table::UseSpec spec;
    spec.path = table;
    spec.alias = "HELD";
    held = xb::table::work_areas().use(spec);
  }
  void release() { xb::table::work_areas().close_all(); }
  xb::testing::TestRuntime t;
  bool held = false;
};

TEST(Varmolt, AHeldTableIsRetriedThenTheUserIsAsked) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  Holder holder(demo.dir() + "/COMP.DBF");
  ASSERT_TRUE(holder.held);
  // Waiting at the question: eleven tries took ten seconds of the run's clock.
  const testing::Run asking = run_headless(testing::varmolt_binary(), {demo.dir()}, "");
  EXPECT_EQ(asking.code, 4);
  for (const char* text : {"Incerc sa deschid EXCLUSIV fisierul Societate", " Reluare ", " Abandon "}) {
    EXPECT_NE(asking.dump.find(text), std::string::npos) << text << "\n" << asking.dump;
  }
  // Abandon: the records cannot be read, the start fails cleanly.
  const testing::Run abandoned = run_headless(testing::varmolt_binary(), {demo.dir()}, "at 10.5\nRight\nEnter\n");
  EXPECT_EQ(abandoned.code, 1);
  EXPECT_EQ(abandoned.out, failed_end());
}

TEST(Varmolt, ReluareSucceedsOnceTheOtherProcessLetsGo) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  const std::string table = demo.dir() + "/COMP.DBF";
  Holder holder(table);
  ASSERT_TRUE(holder.held);
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // Closes are watched too, so that no two opens in a row are merged into
  // one event.
  ASSERT_GE(::inotify_add_watch(watch, table.c_str(), IN_OPEN | IN_CLOSE), 0);

  // On the machine's clock: ten keys cut the ten waits between the tries
  // short; the answer Reluare comes three seconds after the question.
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "Space\n";
  keys += "wait 3\nEnter\nEsc\nEnter\n";
  testing::Run r;
  std::thread program(
      [&] { r = run_headless(testing::varmolt_binary(), {demo.dir()}, keys, "VARMOLT_REAL_CLOCK=1"); });

  // The eleventh open of the table is the last try before the question.
  int opens = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (opens < 11 && std::chrono::steady_clock::now() < deadline) {
    alignas(inotify_event) char buf[4096];
    const ssize_t n = ::read(watch, buf, sizeof buf);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->mask & IN_OPEN) ++opens;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  holder.release();
  program.join();
  ::close(watch);
  EXPECT_EQ(opens, 11);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, quiet_end());
}

// ---- The utility edition ---------------------------------------------------------

TEST(Varmoltu, StartsThroughTheSameFrameworkAndEndsInOrder) {
  VarmoltDemo demo;
  ASSERT_TRUE(demo.ready);
  const testing::Run r = run_headless(testing::utility_binary(), {demo.dir()}, "Esc\nEnter\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, quiet_end("VARMOLTU"));
  const testing::Run bad = run_headless(testing::utility_binary(), {demo.dir(), "/x"}, "Enter\n");
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, error_end("Optiune invalida: /x", "VARMOLTU"));
  const testing::Run missing = run_headless(testing::utility_binary(), {demo.root.path + "/absent"}, "Enter\n");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, error_end("Acces nereusit la FILES.DBF", "VARMOLTU"));
}

}  // namespace
}  // namespace shell
