// Fixtures for the start-up tests: a data directory the program can start
// on (catalog, application, colour table, companies, state with its
// parameters, list catalog, temporary directory, event log), with knobs to
// break it one piece at a time, and the variables the application declares
// before it starts the framework.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/services/catalog_fixture.h"
#include "framework/services/table_layouts.h"
#include "framework/services/text_tools.h"
#include "framework/services/submemo.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"

namespace services::testing {

struct DataDir {
  std::vector<std::string> omit;                // catalog rows left out, by alias
  std::vector<CatalogRow> more;                 // rows added to the catalog
  std::string code = "B";                       // the application record's CODE
  std::string version = "V 3.30";               // its V
  std::string options;                          // its OPT
  std::string pw1 = std::string(10, ' ');       // passwords, as typed (stored encoded)
  std::string pw2 = std::string(10, ' ');
  std::string parameters = "[JURNAL_OPERATII]\r\nJRN_VIEWPRINT = \"NU\"\r\n";
  bool second_company = true;
  bool application_table = true;
  bool color_table = true;
  bool tmp_directory = true;
};

// A catalog row without indexes.
inline CatalogRow row(std::string alias, std::string name, std::string path, std::string user) {
  CatalogRow r;
  r.alias = std::move(alias);
  r.name = std::move(name);
  r.path = std::move(path);
  r.user = std::move(user);
  return r;
}

// A data directory changed from the good one.
template <class Change>
DataDir data_dir(Change&& change) {
  DataDir d;
  change(d);
  return d;
}

inline std::vector<CatalogRow> startup_catalog(const DataDir& d) {
  std::vector<CatalogRow> rows = {
      row("comp", "COMP", "", "Societate"), row("apl", "APL", "", "Aplicatii"),
      row("stat", "STAT", "", "Stare"),     row("lst", "LST", "LISTE", "Catalogul de liste"),
      row("tmp", "", "TMP", "Fisiere temporare"), row("hlog", "HLOG", "", "Lista evenimente"),
  };
  std::vector<CatalogRow> kept;
  for (const CatalogRow& r : rows) {
    bool omitted = false;
    for (const std::string& o : d.omit) omitted = omitted || o == r.alias;
    if (!omitted) kept.push_back(r);
  }
  kept.insert(kept.end(), d.more.begin(), d.more.end());
  return kept;
}

inline Row company(const char* name) {
  return {{"SH_NAME", xb::Value(name)},        {"COD_FISCAL", xb::Value("RO 10000008")},
          {"LOCALITATE", xb::Value("Iasi")},   {"JUDET", xb::Value("Iasi")},
          {"TIT1", xb::Value("Administrator")}, {"NAME1", xb::Value("Popescu Ion")},
          {"NB_UPD", xb::Value(0)}};
}

inline Row palette(const char* name) {
  return {{"PALETTE", xb::Value(name)}, {"ACTIVE", xb::Value(true)},   {"NORMAL", xb::Value("W/B")},
          {"SELECTED", xb::Value("N/W")}, {"UNSELECT", xb::Value("W/B")}, {"BRIGHT", xb::Value("W+/B")},
          {"LOCKED", xb::Value("GR/B")},  {"BLIND", xb::Value("B/B")},   {"TITLE", xb::Value("GR+/B")},
          {"BORDER", xb::Value("W/B")},   {"ACTBORDER", xb::Value("W+/B")}, {"HELP", xb::Value("N/BG")},
          {"WARNING", xb::Value("W+/R")}, {"ERROR", xb::Value("GR+/R")}};
}

// Writes the directory `dir` (which must exist); `dir` has no trailing
// separator.
inline void make_data_dir(const std::string& dir, const DataDir& d = {}) {
  const std::string p = dir + "/";
  ::mkdir((p + "LISTE").c_str(), 0777);
  if (d.tmp_directory) ::mkdir((p + "TMP").c_str(), 0777);
  make_catalog(p + "FILES.DBF", startup_catalog(d));
  if (d.application_table) {
    make_table(p + "APL.DBF", layouts::apl(),
               {{{"CODE", xb::Value(d.code)},
                 {"NAME", xb::Value("Situatii si analize economico-financiare")},
                 {"COLOR", xb::Value("CULORI")},
                 {"EXE_FILE", xb::Value("VARMOLT")},
                 {"OPT", xb::Value(d.options)},
                 {"V", xb::Value(d.version)},
                 {"PW1", xb::Value(H_ENCODE(d.pw1))},
                 {"PW2", xb::Value(H_ENCODE(d.pw2))},
                 {"NB_UPD", xb::Value(0)}}});
  }
  if (d.color_table) {
    std::vector<Row> palettes;
    for (const char* name : {"BACKGROUND", "MENU", "HELP", "WARNING", "ERROR", ""}) palettes.push_back(palette(name));
    make_table(p + "CULORI.DBF", layouts::colors(), palettes);
  }
  std::vector<Row> companies = {company("PROPRIETAR SRL")};
  if (d.second_company) companies.push_back(company("DEMO CONSTRUCT SA"));
  make_table(p + "COMP.DBF", layouts::comp(), companies);
  make_table(p + "STAT.DBF", layouts::stat(),
             {{{"DATA", xb::Value(xb::Date::from_ymd(2017, 3, 9))},
               {"STARE", xb::Value("LUCRU")},
               {"DESCR", xb::Value(services::H_PUTSUBMEMO("", "S_PARAM", d.parameters).value_or(""))},
               {"NB_UPD", xb::Value(0)}}});
  make_table(p + "HLOG.DBF", layouts::hlog(), {});
  make_table(p + "LISTE/LST.DBF", layouts::lst(), {});
}

// What the application declares before H_BEGIN: its identity, its code and
// the slot variables of its own tables.
struct Application {
  Application() : frame{"H_APPLIDNT", "H_APPLCODE", "fil_stat", "fil_gcmd"} {
    frame.declare("H_APPLIDNT", xb::Value(xb::make_array({xb::Value("maker"), xb::Value("VARMOLT"), xb::Value("V 3.30"),
                                                          xb::Value("2017")})));
    frame.declare("H_APPLCODE", xb::Value("B"));
  }
  xb::PrivateFrame frame;
};

}  // namespace services::testing
