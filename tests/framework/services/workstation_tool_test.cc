/*
 * Tests requests to a program on the user's workstation, which are passed as files through shared
 * directories. run_tool_request writes a batch file to TMP and a command file to SCAT, then waits
 * for a result file; ToolDouble plays the workstation and answers at a moment set on the virtual
 * clock. An answer must therefore be scheduled before the request is made, since the call returns
 * only when it has a result or gives up. H_STFILEEX uses the same exchange to look for a file by
 * having the batch list it.
 */
#include "framework/services/workstation_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/station_tool_double.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/virtual_clock.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using testing::ServiceRuntime;
using testing::ToolDouble;
using xb::Value;

// A data directory under drive P: with the temporary directory TMP and the
// command directory SCAT, station 07, the virtual clock.
struct ToolDir {
  explicit ToolDir(bool with_scat = true) {
    auto c = std::make_unique<xb::VirtualClock>();
    // The runtime takes over the clock; the raw pointer is kept so that tests can schedule answers
    // on it.
    clock = c.get();
    t.runtime.set_clock(std::move(c));
    data = dir.path + "/data";
    fs::create_directories(data + "/TMP");
    fs::create_directories(data + "/SCAT");
    std::vector<testing::CatalogRow> rows = {{"tmp", "", data + "/TMP/", "Temporar", "", {}, {}}};
    if (with_scat) rows.push_back({"scat", "", data + "/SCAT/", "Comenzi", "", {}, {}});
    testing::make_catalog(data + "/FILES.DBF", rows);
    load_catalog(data + "/", "B");
    ::setenv("P", data.c_str(), 1);
    ::setenv("STATION", "07", 1);
    ::unsetenv("H_STOS");
    other.command_dir = data + "/SCAT";
    other.drives['P'] = data;
    t.terminal->set_idle_limit(1000);
  }
  ~ToolDir() {
    ::unsetenv("P");
    ::unsetenv("STATION");
  }
  // The other side answers `delay` seconds after the request.
  void answer_after(double delay) {
    // The callback holds this, so a ToolDir must stay where it is once an answer has been
    // scheduled.
    clock->after(delay, [this] { other.answer("VARMOLT07"); });
  }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    // TMP is read before SCAT, so with one file in each the batch file comes before the command
    // file whatever order the file system gives.
    for (const char* d : {"/TMP", "/SCAT"}) {
      for (const auto& e : fs::directory_iterator(data + d)) out.push_back(e.path().filename().string());
    }
    return out;
  }

  ServiceRuntime t;
  xb::VirtualClock* clock;
  xb::testing::TempDir dir;
  std::string data;
  ToolDouble other;
};

// The wait is in seconds and 5 unless stated; nullopt sets no limit, so that only a key ends the
// waiting.
ToolRequest request(const std::string& command, std::optional<double> wait = 5) {
  return ToolRequest{"VARMOLT", command, "Titlu", wait};
}

TEST(WorkstationTool, TheRequestFilesByteForByteAndTheAnswer) {
  ToolDir d;
  std::vector<std::string> seen;
  // The directories are looked at just before the answer, while the request is pending, because
  // both files are gone by the time the call returns.
  d.clock->after(2, [&] {
    seen = d.leftovers();
    d.other.answer("VARMOLT07");
  });
  std::string result;
  EXPECT_TRUE(run_tool_request(request("prog.exe /WAIT"), result));
  EXPECT_EQ(result, "0");
  EXPECT_EQ(seen, (std::vector<std::string>{"VARMOLT07.BAT", "VARMOLT07.CMD"}));  // no ".~~~" files
  // The last line of the batch writes the request's name, its time and the exit code to the result
  // file. The name and time are the marker by which the answer is recognised as belonging to this
  // request.
  EXPECT_EQ(d.other.batch,
            "@echo off\r\n"
            "echo Ruleaza: Titlu\r\n"
            "echo.\r\n"
            "echo Asteptati ... nu inchideti fereastra de comanda !\r\n"
            "echo.\r\n"
            "prog.exe /WAIT\r\n"
            "\r\n"
            "echo VARMOLT07-2025.01.15-09:00:00:%ERRORLEVEL% >P:\\TMP\\VARMOLT07.REZ\r\n");
  EXPECT_EQ(d.other.command_file, "[RUN]\r\nMODE=/MIN\r\nDIRECTORY=\r\nEXE=P:\\TMP\\VARMOLT07.BAT\r\nPARAMETERS=\r\n");
  EXPECT_TRUE(d.leftovers().empty());  // result and batch erased

  // Through a stored expression, the result by reference; no "/wait": no
  // waiting lines; the title only shown.
  d.other.exit_code = 3;
  d.answer_after(1);
  // The frame holds REZ for the length of the test, so that @REZ can hand it over by reference and
  // the exit code 3 can be read from it afterwards.
  xb::PrivateFrame f;
  f.declare("REZ", Value(""));
  EXPECT_TRUE(xb::eval_text("H_RUNQUINDOR('VARMOLT', 'calc.exe', 'A & B > C %x%', 5, @REZ, .T.)").logical());
  EXPECT_EQ(xb::rt().vars.get("REZ").str(), "3");
  // In a batch file & would start another command, > would redirect the output and %x% would be
  // replaced by a variable, so the title is escaped with ^ or a doubled %.
  EXPECT_EQ(ToolDouble::lines(d.other.batch)[1], "echo Ruleaza: A ^& B ^> C %%x%%");
  // The command follows directly on "echo.", at index 3; in the batch with "/WAIT" above, that
  // place is taken by the line asking the user to wait.
  EXPECT_EQ(ToolDouble::lines(d.other.batch)[3], "calc.exe");
}

TEST(WorkstationTool, FailuresComeBackAsTexts) {
  const char* kTimeOut = "Timpul disponibil pentru asteptare a epuizat !";
  const char* kBadRun = "Rularea porgramului extern nu a decurs corect !";
  struct Case {
    const char* what;
    std::function<void(ToolDir&)> arrange;
    ToolRequest req;
    bool ok;
    std::string result;
  };
  // The pairs lie on both sides of a limit: with a wait of 10 an answer at 8 is accepted and one
  // at 12 is too late.
  const std::vector<Case> cases = {
      {"never", [](ToolDir&) {}, request("x.exe", 2), false, kTimeOut},
      {"late", [](ToolDir& d) { d.answer_after(8); }, request("x.exe", 10), true, "0"},
      {"too late", [](ToolDir& d) { d.answer_after(12); }, request("x.exe", 10), false, kTimeOut},
      {"other marker",
       [](ToolDir& d) {
         d.other.other_marker = true;
         d.answer_after(1);
       },
       request("x.exe"), false, kBadRun},
      {"two writes",
       [](ToolDir& d) {
         // The answer at 1 is left incomplete and finished at 1.5. The reader must give a
         // half-written result time to become whole; without the second write, as in the next
         // case, the run counts as failed.
         d.other.two_writes = true;
         d.answer_after(1);
         d.clock->after(1.5, [&d] { d.other.finish(); });
       },
       request("x.exe"), true, "0"},
      {"half written for good",
       [](ToolDir& d) {
         d.other.two_writes = true;
         d.answer_after(1);
       },
       request("x.exe"), false, kBadRun},
      {"Esc without a limit",
       [](ToolDir& d) { d.t.terminal->script().wait(30).key("Esc"); },
       request("x.exe", std::nullopt), false, kTimeOut},
      {"line end in the title", [](ToolDir&) {}, ToolRequest{"VARMOLT", "x.exe", "a\nb", 2}, false,
       "Generare fisier comanda nereusita !"},
  };
  for (const Case& c : cases) {
    // A new directory and clock for each case, so that no file or scheduled answer carries over.
    ToolDir d;
    c.arrange(d);
    std::string result;
    EXPECT_EQ(run_tool_request(c.req, result), c.ok) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    // In these two cases no answer is scheduled. After the time-out the command file may remain
    // but not the batch it names; the title with a line end may leave nothing at all, and the loop
    // then has nothing to check.
    if (std::string(c.what) != "never" && std::string(c.what) != "line end in the title") continue;
    // Nothing the tool could have read is left but the command file.
    for (const std::string& f : d.leftovers()) EXPECT_EQ(f, "VARMOLT07.CMD") << c.what;
  }
  // The SCAT directory exists here, but the catalog has no row for it. The request fails with the
  // missing name in its text and writes no file.
  ToolDir no_scat(false);
  std::string result;
  EXPECT_FALSE(run_tool_request(request("x.exe"), result));
  EXPECT_EQ(result, "scat -nedefinit in Catalogul fisierelor !");
  EXPECT_TRUE(no_scat.leftovers().empty());
}

TEST(WorkstationTool, FileOnTheWorkstationIsListedByName) {
  ToolDir d;
  fs::create_directories(d.data + "/docs");
  ToolDouble::write(d.data + "/docs/BA.TXT", "x");
  ToolDouble::write(d.data + "/docs/Raport.Xls", "x");
  // The first name differs from the stored one only in case and is found. In the last, the quote
  // would end the quoted argument of dir early, so the check fails with a text of its own.
  struct {
    const char* path;
    bool found;
    std::string error;
  } cases[] = {
      {"P:\\docs\\raport.xls", true, ""},
      {"P:\\docs\\A.TXT", false, "P:\\docs\\A.TXT nu se gaseste in calea indicata !"},  // not "BA.TXT"
      {"P:\\docs\\a\"b.txt", false, "Verificare nereusita P:\\docs\\a\"b.txt !"},
  };
  for (const auto& c : cases) {
    d.clock->after(1, [&d] { d.other.answer("VARMOLT07"); });
    std::string error;
    EXPECT_EQ(H_STFILEEX("VARMOLT", c.path, error, false), c.found) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    if (c.found) {
      const std::vector<std::string> b = ToolDouble::lines(d.other.batch);
      // The batch ends with the command, an empty line and the line that writes the result, so the
      // command is third from the end.
      EXPECT_EQ(b[b.size() - 3], std::string("dir \"") + c.path + "\" /b >P:\\TMP\\DIR_07.TXT");
    }
  }
  // The listing files must be gone as well as the batch and result files, whether or not the name
  // was found.
  EXPECT_TRUE(fs::is_empty(d.data + "/TMP"));
}

}  // namespace
}  // namespace services
