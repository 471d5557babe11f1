// The update as a user reaches it: the varmoltu program on a demo directory
// with a notes table, " Utilitare " -> "Actualizare baza de date" -> the
// source dialog's " Sursa alternativa ", the log shown in the viewer; then
// the same from a loopback address, and a failing https address that
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "framework/services/catalog_fixture.h"
#include "linux/update_writer_support.h"
#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "xbase/blanks.h"
#include "xbase/net/loopback_server.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace updates {
namespace {

namespace fs = std::filesystem;
using xb::Value;

// The keys from the bar to the running update: " Utilitare ", its second
// command, "Da" to the command's question, " Sursa alternativa ".
constexpr const char* kUpdateByMenu = "Right\nDown\nEnter\nLeft\nEnter\nRight\nEnter\nwait 1\n";

std::string menu_update_script(const std::string& from, const std::string& to) {
  return "//Inceput update:" + to + "\r\n//" + from + "\r\n//#DO\r\n//Inceput script\r\nUPDATE[\"ERR\"] := .F.\r\n" +
         "//Sfarsit script\r\n//Sfarsit update:" + to + "\r\n";
}

// The demo with a notes table "j_" of its own (the demo's engine notes
// left out) and its numbering command.
struct MenuUpdateDemo {
  MenuUpdateDemo() {
    ready = shell::testing::make_demo_without_engine_notes(dir());
    if (!ready) return;
    using F = xb::dbf::Field;
    xb::testing::TestRuntime t;
    services::testing::make_table(dir() + "/J_.DBF",
                                  {F{"SJ_02A", 'N', 6, 0, 0}, F{"SJ_02B", 'D', 8, 0, 0}, F{"SJ_02C", 'C', 3, 0, 0},
                                   F{"SJ_A1", 'C', 60, 0, 0}, F{"SJ_O", 'M', 10, 0, 0}, F{"NB_UPD", 'N', 3, 0, 0}},
                                  {});
    xb::table::WorkAreas& w = xb::table::work_areas();
    ready = xb::testing::use(dir() + "/FILES.DBF", "CAT");
    if (!ready) return;
    xb::table::WorkArea& cat = *w.current();
    cat.append();
    services::testing::put(cat, "ALIAS", Value("j_"));
    services::testing::put(cat, "NAME", Value("J_"));
    services::testing::put(cat, "USER", Value("Notite"));
    cat.commit();
    w.close(cat.number());
    ready = xb::testing::use(dir() + "/GCMD.DBF", "GC", false, false, {dir() + "/GCMD1.NTX"});
    if (!ready) return;
    xb::table::WorkArea& gc = *w.current();
    const Value application = gc.get(gc.field_index("APLIC"));
    // The demo's own numbering command gives way to this one.
    bool found = false;
    for (gc.go_top(); !gc.eof() && !found; gc.skip(1)) found = xb::trim(gc.get(gc.field_index("COD")).str_or()) == "J_INCR";
    if (found) {
      gc.skip(-1);
    } else {
      gc.append();
    }
    services::testing::put(gc, "COD", Value("J_INCR"));
    services::testing::put(gc, "NUME", Value("Numar notita"));
    services::testing::put(gc, "CMD", Value("J_02A := 6 + 1"));
    services::testing::put(gc, "DESCH", Value(true));
    services::testing::put(gc, "APLIC", application);
    gc.commit();
    w.close(gc.number());
    fs::create_directories(source());
  }
  std::string dir() const { return root.path + "/demo"; }
  std::string source() const { return root.path + "/sursa"; }
  void put_update(const std::string& bytes) const {
    std::ofstream(source() + "/VARMO33.UPD", std::ios::binary) << bytes;
  }
  shell::testing::Run update(const std::string& link, const std::string& keys = kUpdateByMenu) const {
    return shell::testing::run_headless(shell::testing::utility_binary(), {dir()}, keys,
                                        "H_UPD_LINK=" + xb::testing::quoted(link));
  }
  // {CODE, V} of every application row, and the notes' {SJ_02A, SJ_02C, SJ_A1}.
  std::vector<std::string> rows(const std::string& table, const std::vector<std::string>& fields) const {
    xb::testing::TestRuntime t;
    std::vector<std::string> out;
    if (!xb::testing::use(dir() + "/" + table, "RD", true, true)) return out;
    xb::table::WorkArea& a = *xb::table::work_areas().current();
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (a.deleted()) continue;
      std::string line;
      for (const std::string& f : fields) {
        const Value v = a.get(a.field_index(f));
        line += (line.empty() ? "" : "|") + (v.is_number() ? std::to_string(static_cast<int>(v.num())) : xb::trim(v.str_or()));
      }
      out.push_back(line);
    }
    xb::table::work_areas().close(a.number());
    return out;
  }
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir()))
      if (e.is_regular_file()) out[fs::relative(e.path(), dir()).string()] = shell::testing::read_file(e.path());
    return out;
  }
  xb::testing::TempDir root;
  bool ready = false;
};

bool menu_shows(const shell::testing::Run& r, const std::string& text) {
  return r.dump.find(text) != std::string::npos;
}

TEST(UpdateThroughTheMenu, AlternativeSourcesRunTheUpdateAndShowTheLog) {
  MenuUpdateDemo demo;
  ASSERT_TRUE(demo.ready);
  const std::vector<std::string> before = demo.rows("APL.DBF", {"CODE", "V"});
  ASSERT_FALSE(before.empty());

  // A directory: the update runs, the viewer shows the log.
  demo.put_update(testing::make_update_file(menu_update_script("V 3.30", "V 3.31")));
  shell::testing::Run r = demo.update(demo.source());
  EXPECT_EQ(r.code, 4) << r.dump;  // the viewer waits for a key
  for (const char* text : {"Update VARMOLTU V 3.31", "Societatea:   ", "Fisier jurnal upgrade: ", "UB_V331_"})
    EXPECT_TRUE(menu_shows(r, text)) << text << "\n" << r.dump;
  for (const std::string& row : demo.rows("APL.DBF", {"CODE", "V"})) {
    if (row[0] == 'B') {
      EXPECT_EQ(row.substr(row.find('|')), "|V 3.31") << row;
    }
  }
  EXPECT_EQ(demo.rows("J_.DBF", {"SJ_02A", "SJ_02C", "SJ_A1"}),
            std::vector<std::string>{"7|UPG|Update VARMOLTU V 3.31"});
  EXPECT_FALSE(fs::exists(demo.dir() + "/TMP/VARMO33.UPD"));

  // The same file again: already at that version.
  r = demo.update(demo.source());
  EXPECT_TRUE(menu_shows(r, "Baza de date este deja la versiunea: V 3.31")) << r.dump;

  // A loopback address through wget.
  const std::string next = testing::make_update_file(menu_update_script("V 3.31", "V 3.32"));
  xb::net::testing::LoopbackServer server([&](const std::string& request) {
    if (request.find("GET /upd/VARMO33.UPD ") != std::string::npos) return xb::net::testing::http_answer(200, "OK", next);
    return xb::net::testing::http_answer(404, "Not Found", "nu");
  });
  r = demo.update(server.url("/upd"));
  EXPECT_TRUE(menu_shows(r, "Update VARMOLTU V 3.32")) << r.dump;
  EXPECT_EQ(demo.rows("J_.DBF", {"SJ_A1"}),
            (std::vector<std::string>{"Update VARMOLTU V 3.31", "Update VARMOLTU V 3.32"}));

  // An https address where nothing answers: the message, nothing changed
  // (the run ends at the message, before the program's own end).
  const auto files = demo.snapshot();
  r = demo.update("https://127.0.0.1:" + std::to_string(xb::net::testing::LoopbackServer::closed_port()) + "/upd");
  EXPECT_TRUE(menu_shows(r, "Eroare descarcare pachet update!")) << r.dump;
  EXPECT_EQ(demo.rows("J_.DBF", {"SJ_A1"}).size(), 2u);
  for (const std::string& row : demo.rows("APL.DBF", {"CODE", "V"})) {
    if (row[0] == 'B') {
      EXPECT_EQ(row.substr(row.find('|')), "|V 3.32") << row;
    }
  }
  const auto after = demo.snapshot();
  for (const auto& [name, bytes] : files) {
    if (name.rfind("TMP", 0) != 0 && name.find("VARMOLT") == std::string::npos) {
      EXPECT_EQ(after.count(name) ? after.at(name) : "<gone>", bytes) << name;
    }
  }
}

}  // namespace
}  // namespace updates
