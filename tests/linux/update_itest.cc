// X_UPDATE on a started data directory: the whole road from the source
// dialog to the log in the viewer and the notes entry, the gates that end it
// with nothing changed, and a script that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "framework/services/app_records.h"
#include "framework/services/netuse.h"
#include "framework/services/station.h"
#include "framework/services/table_layouts.h"
#include "linux/update.h"
#include "linux/update_fetch.h"
#include "linux/update_writer_support.h"
#include "statements/shell/shell_fixture.h"
#include "support/scoped_env.h"
#include "xbase/net/loopback_server.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace updates {
namespace {

namespace fs = std::filesystem;
using services::testing::DataDir;
using xb::Value;

// Binary mode keeps CR LF as stored, which the byte comparisons rely on. A file that cannot be
// opened reads as empty text, so existence has to be checked separately.
std::string upd_read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the data directory with its bytes.
std::map<std::string, std::string> upd_snapshot(const std::string& dir) {
  // Keyed by relative path, so comparing two snapshots with == catches added, removed and changed
  // files alike. Empty directories are not recorded.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = upd_read(e.path());
  return out;
}

// The version stands in both the opening and the closing line, because the parser refuses a script
// where they differ. The blocks must bring their own line ends; the body gets one added.
std::string update_script(const std::string& version, const std::string& blocks, const std::string& body) {
  return "//Inceput update:" + version + "\r\n" + blocks + "//Inceput script\r\n" + body + "\r\n//Sfarsit script\r\n" +
         "//Sfarsit update:" + version + "\r\n";
}

// A started data directory at V 3.30 with the notes table "j_", its
// numbering command "J_INCR", and an update source directory.
struct UpdateFixture : ::testing::Test {
  // With false the GCMD table is created without rows, so there is no J_INCR command to number a
  // note with.
  explicit UpdateFixture(bool with_incr = true)
      : s(services::testing::data_dir([](DataDir& d) {
          d.more = {services::testing::row("gcmd", "GCMD", "", "Comenzi generale"),
                    services::testing::row("j_", "J_", "", "Notite")};
        })) {
    using F = xb::dbf::Field;
    std::vector<services::testing::Row> commands;
    // The command computes 41 + 1, so a note numbered 42 proves that it was evaluated and its
    // result stored in SJ_02A.
    if (with_incr)
      commands.push_back({{"COD", Value("J_INCR")}, {"NUME", Value("Numar notita")},
                          {"CMD", Value("J_02A := 41 + 1")}, {"DESCH", Value(true)}});
    services::testing::make_table(s.dir.path + "/GCMD.DBF", services::layouts::gcmd(), commands);
    services::testing::make_table(s.dir.path + "/J_.DBF",
                                  {F{"SJ_02A", 'N', 6, 0, 0}, F{"SJ_02B", 'D', 8, 0, 0}, F{"SJ_02C", 'C', 3, 0, 0},
                                   F{"SJ_A1", 'C', 60, 0, 0}, F{"SJ_O", 'M', 10, 0, 0}, F{"NB_UPD", 'N', 3, 0, 0}},
                                  {});
    xb::rt().vars.assign("H_APPLIDNT", Value(xb::make_array({Value("maker"), Value("VARMOLTU"), Value("V 3.30"),
                                                              Value("2017")})));
    fs::create_directories(source);
  }
  // The name has to equal what update_file_name gives for this application at V 3.30, or the
  // source would seem to hold no update. A later call replaces the earlier file.
  void put_update(const std::string& bytes) { std::ofstream(source + "/VARMO33.UPD", std::ios::binary) << bytes; }
  std::string apl_version() {
    services::X_VERDB(true);
    return xb::trim(services::X_VERDB().str_or());
  }
  // The notes rows: {SJ_02A, SJ_02C, SJ_A1, SJ_O}.
  std::vector<std::vector<std::string>> notes() {
    std::vector<std::vector<std::string>> rows;
    xb::table::WorkAreas& w = xb::table::work_areas();
    // The table is opened in an area of its own under the alias JREAD, then closed and the former
    // area selected again, so a look at the notes between two runs leaves the current area as it
    // was.
    const int was = w.current_number();
    EXPECT_TRUE(xb::testing::use(s.dir.path + "/J_.DBF", "JREAD", true, true));
    xb::table::WorkArea& a = *w.current();
    for (a.go_top(); !a.eof(); a.skip(1)) {
      // A deleted record still sits in the table, so it is skipped here; the test without a
      // numbering command depends on this to see no notes.
      if (a.deleted()) continue;
      // A missing number shows as -1 rather than passing for 0. The memo SJ_O is left untrimmed
      // because it is compared with the log byte for byte.
      rows.push_back({std::to_string(static_cast<int>(a.get(0).num_or(-1))), xb::trim(a.get(2).str_or()),
                      xb::trim(a.get(3).str_or()), a.get(4).str_or()});
    }
    w.close(a.number());
    w.select(was);
    return rows;
  }
  shell::testing::Started s;
  // Members are initialised in this order: the path needs s, and the link needs the path. The
  // directory lies beside the data directory, so snapshots do not include it, and the process
  // number keeps parallel runs apart.
  std::string source = s.dir.path + "/../upd_source_" + std::to_string(::getpid());
  xb::testing::ScopedEnv link{"H_UPD_LINK", source};
  // The body runs before the members are destroyed, so s.dir still exists while the path through
  // its ".." is resolved.
  ~UpdateFixture() override { fs::remove_all(source); }
};

TEST_F(UpdateFixture, RunsFromTheAlternativeSourceAndRecordsTheVersionLogAndNotes) {
  put_update(testing::make_update_file(
      update_script("V 3.31", "//V 3.30\r\n//#DO\r\n", "UPDATE[\"ERR\"] := .F.\r\nMEMOWRIT(UPDATE[\"BD_NAME\"] + \".RAN\", UPDATE[\"UPD_VERS\"])")));
  // The keys are queued before the call because X_UPDATE takes them while it runs: Right and Enter
  // pick the alternative source, and Esc leaves the log viewer.
  s.keys("Right\nEnter\nwait 1\nEsc\n");
  EXPECT_TRUE(X_UPDATE());
  EXPECT_EQ(apl_version(), "V 3.31");
  // The log's name carries the new version without its blank and point, V 3.31 as V331, followed
  // by the station's id.
  const std::string log = s.dir.path + "/TMP/UB_V331_" + xb::trim(services::H_STATID()) + ".TXT";
  const std::string text = upd_read(log);
  const std::string dir_name = fs::path(s.dir.path).filename().string();
  // The script ran: it wrote its marker beside the working directory.
  EXPECT_TRUE(fs::remove(dir_name + ".RAN"));
  // rfind with position 0 looks at the start alone, so the header must match exactly while
  // whatever the log holds after it stays open.
  EXPECT_EQ(text.rfind("Update VARMOLTU V 3.31\r\nSocietatea:   DEMO CONSTRUCT SA\r\nBaza de date: " + dir_name + "\r\n" +
                           std::string(63, '~') + "\r\nFisier jurnal upgrade: " + log + "\r\n",
                       0),
            0u)
      << text;
  const auto rows = notes();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "42");
  EXPECT_EQ(rows[0][1], "UPG");
  EXPECT_EQ(rows[0][2], "Update VARMOLTU V 3.31");
  // The note's memo holds the complete log, not a summary, so both must be equal to the last byte.
  EXPECT_EQ(rows[0][3], text);
  EXPECT_FALSE(fs::exists(s.dir.path + "/TMP/VARMO33.UPD"));
  EXPECT_TRUE(fs::exists(source + "/VARMO33.UPD"));  // the source stays

  // A second run: already at this version, nothing changes.
  const auto before = upd_snapshot(s.dir.path);
  const std::string screen = s.screen_when_waiting([&] {
    // No key follows the choice of source, so the run is left waiting at the message and its
    // screen can be read.
    s.keys("Right\nEnter\n");
    X_UPDATE();
  });
  EXPECT_NE(screen.find("Baza de date este deja la versiunea: V 3.31"), std::string::npos) << screen;
  EXPECT_EQ(upd_snapshot(s.dir.path), before);
}

TEST_F(UpdateFixture, GatesAndBadFilesEndItWithNothingChanged) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  const std::string run_body = "MEMOWRIT(\"RAN.TXT\", \"x\")";
  // The messages tell the stages apart. Bytes the reader refuses give "eronat/ nu este
  // disponibil", while the bare magic reads as an empty script and fails in the parser with
  // "structura eronata". The 900 blanks push the short-block script into a second block, which
  // that fault needs.
  const Case cases[] = {
      {"older", testing::make_update_file(update_script("V 3.29", "//V 3.30\r\n//#DO\r\n", run_body)),
       "Baza de date este la o versiune mai mare (V 3.30)"},
      {"no block", testing::make_update_file(update_script("V 3.31", "//V 3.29\r\n//#DO\r\n", run_body)),
       "Nu se poate executa pe baza de date:V 3.30"},
      {"no //#DO", testing::make_update_file(update_script("V 3.31", "//V 3.30\r\n//Doar manual\r\n", run_body)),
       "Doar manual"},
      {"unbalanced #IF",
       testing::make_update_file(update_script("V 3.31", "//V 3.30\r\n//#DO\r\n", "#IF .T.\r\n" + run_body)),
       "Fisier update, structura eronata!"},
      {"no closing line", testing::make_update_file("//Inceput update:V 3.31\r\n//V 3.30\r\n//#DO\r\n//Inceput script\r\nx := 1\r\n//Sfarsit script\r\n"),
       "Fisier update, structura eronata!"},
      {"short block",
       testing::make_update_file(update_script("V 3.31", "//V 3.30\r\n//#DO\r\n", std::string(900, ' ') + run_body),
                                 {.fault = testing::UpdateFault::ShortSecondBlock}),
       "Fisierul de update este eronat/ nu este disponibil!"},
      {"404 page", "<html><body>404 Not Found</body></html>", "Fisierul de update este eronat/ nu este disponibil!"},
      {"empty", "", "Fisierul de update este eronat/ nu este disponibil!"},
      {"only the magic", "HUPD:", "Fisier update, structura eronata!"},
  };
  for (const Case& c : cases) {
    put_update(c.bytes);
    // All cases share one data directory, so the snapshot is taken anew each round and a stray
    // change is reported under the case that made it.
    const auto before = upd_snapshot(s.dir.path);
    const std::string screen = s.screen_when_waiting([&] {
      s.keys("Right\nEnter\n");
      X_UPDATE();
    });
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.name << "\n" << screen;
    EXPECT_EQ(upd_snapshot(s.dir.path), before) << c.name;
    EXPECT_EQ(apl_version(), "V 3.30") << c.name;
    EXPECT_FALSE(fs::exists(s.dir.path + "/RAN.TXT")) << c.name;
  }
}

TEST_F(UpdateFixture, MessagesAskBeforeRunning) {
  put_update(testing::make_update_file(
      update_script("V 3.31", "//V 3.30\r\n//#DO\r\n//Cititi cu atentie\r\n", "UPDATE[\"ERR\"] := .F.")));
  const std::string screen = s.screen_when_waiting([&] {
    s.keys("Right\nEnter\n");
    X_UPDATE();
  });
  EXPECT_NE(screen.find("Cititi cu atentie"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Executati ?"), std::string::npos) << screen;
  // The first Right and Enter answer the source dialog, the second pair moves from " DA " to " NU
  // ". Refusing still returns true, so the version is what shows that nothing ran.
  s.keys("Right\nEnter\nRight\nEnter\n");  // " NU "
  EXPECT_TRUE(X_UPDATE());
  EXPECT_EQ(apl_version(), "V 3.30");
  // Enter without Right accepts " DA ", the button the question starts on.
  s.keys("Right\nEnter\nEnter\nwait 1\nEsc\n");  // " DA "
  EXPECT_TRUE(X_UPDATE());
  EXPECT_EQ(apl_version(), "V 3.31");
}

TEST_F(UpdateFixture, FailedScriptsKeepTheVersion) {
  struct Case {
    const char* name;
    std::string body;
    std::string log_line;
    std::string notes_title;  // "" no notes entry
  };
  const Case cases[] = {
      {"ERR set", "UPDATE[\"ERR\"] := .T.", "*** Update cu erori, nu se actualizeaza versiunea bazei de date!",
       "Err-Update VARMOLTU V 3.31"},
      {"run-time error", "x := 1 + \"a\"", "*** Eroare la executia scriptului: ", "Err-Update VARMOLTU V 3.31"},
      {"abandoned", "ABANDON(\"C\")", "", ""},
  };
  // The notes table is not emptied between cases, so the expected count runs on: 1 after the
  // first, 2 after the second, and still 2 after the abandoned script, which writes no note.
  std::size_t entries = 0;
  for (const Case& c : cases) {
    put_update(testing::make_update_file(update_script("V 3.31", "//V 3.30\r\n//#DO\r\n", c.body)));
    s.keys("Right\nEnter\nwait 1\nEsc\nwait 1\nEsc\n");
    // The result is true even for a failed script; failure has to be read from the unchanged
    // version, the log and the title of the note.
    EXPECT_TRUE(X_UPDATE()) << c.name;
    EXPECT_EQ(apl_version(), "V 3.30") << c.name;
    const std::string log = upd_read(s.dir.path + "/TMP/UB_V331_" + xb::trim(services::H_STATID()) + ".TXT");
    if (!c.log_line.empty()) {
      EXPECT_NE(log.find(c.log_line), std::string::npos) << c.name << "\n" << log;
    }
    const auto rows = notes();
    if (!c.notes_title.empty()) ++entries;
    ASSERT_EQ(rows.size(), entries) << c.name;
    if (!c.notes_title.empty()) {
      EXPECT_EQ(rows.back()[2], c.notes_title) << c.name;
    }
  }
}

struct UpdateWithoutNumbering : UpdateFixture {
  UpdateWithoutNumbering() : UpdateFixture(false) {}
};

TEST_F(UpdateWithoutNumbering, AMissingNumberDeletesTheNotesRecord) {
  // The bare //V block fits every database version. The update itself succeeds and the version
  // rises to V 3.31; a note that cannot be numbered does not undo it.
  put_update(testing::make_update_file(update_script("V 3.31", "//V\r\n//#DO\r\n", "UPDATE[\"ERR\"] := .F.")));
  const std::string screen = s.screen_when_waiting([&] {
    s.keys("Right\nEnter\nwait 1\nEnter\n");  // the missing command's message
    X_UPDATE();
  });
  EXPECT_NE(screen.find("Eroare salvare in Notite !"), std::string::npos) << screen;
  EXPECT_EQ(apl_version(), "V 3.31");
  EXPECT_TRUE(notes().empty());
}

TEST_F(UpdateFixture, FetchesFromALoopbackAddressAndRefusesAFailingOne) {
  const std::string bytes =
      testing::make_update_file(update_script("V 3.31", "//V 3.30\r\n//#DO\r\n", "UPDATE[\"ERR\"] := .F."));
  xb::net::testing::LoopbackServer server([&](const std::string& request) {
    // The blank after the name ends the requested path, so a longer name does not match; other
    // requests get a 404. The handler refers to bytes, which is declared before the server and so
    // outlives it.
    if (request.find("GET /upd/VARMO33.UPD ") != std::string::npos) return xb::net::testing::http_answer(200, "OK", bytes);
    return xb::net::testing::http_answer(404, "Not Found", "nu");
  });
  {
    // This link replaces the fixture's for the inner block alone. The failing address comes first,
    // while the database is still at V 3.30.
    const xb::testing::ScopedEnv failing("H_UPD_LINK", "https://127.0.0.1:" +
                                                           std::to_string(xb::net::testing::LoopbackServer::closed_port()) +
                                                           "/upd");
    const std::string screen = s.screen_when_waiting([&] {
      s.keys("Right\nEnter\n");
      X_UPDATE();
    });
    EXPECT_NE(screen.find("Nu exista conexiune la pagina de update !"), std::string::npos) << screen;
  }
  // No file was put into the source directory in this test, so reaching V 3.31 proves that the
  // update came from the server.
  const xb::testing::ScopedEnv address("H_UPD_LINK", server.url("/upd"));
  s.keys("Right\nEnter\nwait 1\nEsc\n");
  EXPECT_TRUE(X_UPDATE());
  EXPECT_EQ(apl_version(), "V 3.31");
}

TEST_F(UpdateFixture, ConsultationAndAnApplicationTableHeldElsewhereRunNothing) {
  put_update(testing::make_update_file(
      update_script("V 3.31", "//V 3.30\r\n//#DO\r\n", "MEMOWRIT(\"RAN.TXT\", \"x\")")));
  const auto before = upd_snapshot(s.dir.path);
  services::set_access_regime('R');
  std::string screen = s.screen_when_waiting([&] {
    s.keys("Right\nEnter\n");
    X_UPDATE();
  });
  // The regime outlives the call, so it is set back before the next runs; otherwise they would
  // stop at the consultation message and not reach the table.
  services::set_access_regime('W');
  EXPECT_NE(screen.find("Baza de date este cu regim de Consultare!"), std::string::npos) << screen;

  // Another process holds the application table: exclusively (its version
  // cannot be read), or shared (it cannot be taken for the run).
  const std::string apl = s.dir.path + "/APL.DBF";
  for (const bool shared : {false, true}) {
    xb::testing::Station other([&](const xb::testing::Station::Channel& c) {
      // If the table cannot be opened the station leaves without sending 'r', and the ASSERT below
      // ends the test instead of running it with no lock held.
      if (!xb::testing::use(apl, "APL", shared)) return;
      c.say('r');
      // Waiting here keeps the table open until 'q' arrives, so the lock lasts through the whole
      // X_UPDATE call.
      c.hear();
    });
    // The run may start only once 'r' has come; earlier, it could reach the table before the other
    // process holds it.
    ASSERT_EQ(other.hear(), 'r');
    screen = s.screen_when_waiting([&] {
      s.keys("Right\nEnter\nwait 30\nRight\nEnter\n");
      X_UPDATE();
    });
    other.say('q');
    EXPECT_EQ(other.finish(), 0);
    EXPECT_NE(screen.find(shared ? "Nu se poate deschide exclusiv fisierul de Aplicatii"
                                 : "Nu se poate deschide fisierul aplicatii !"),
              std::string::npos)
        << screen;
  }
  EXPECT_FALSE(fs::exists(s.dir.path + "/RAN.TXT"));
  auto after = upd_snapshot(s.dir.path);
  EXPECT_EQ(after, before);
}

TEST(UpdateNames, FileNameAndLink) {
  shell::testing::Console console;
  // The name is the first five letters in upper case and the first two digits of the version:
  // varmoltu and 3.30 give VARMO and 33.
  EXPECT_EQ(update_file_name("varmoltu", "V 3.30"), "VARMO33.UPD");
  EXPECT_EQ(update_link("http://h/upd", "A.UPD"), "http://h/upd/A.UPD");
  // The slash is added only where the link lacks one, and the link keeps its letter case.
  EXPECT_EQ(update_link("HTTPS://h/upd/", "A.UPD"), "HTTPS://h/upd/A.UPD");
  EXPECT_EQ(update_link("/srv/upd", "A.UPD"), "/srv/upd/A.UPD");
}

}  // namespace
}  // namespace updates
