// Fixtures for the engine's tests: engine catalogs (CMPS, CMPF, TFL with
// their indexes), data tables whose structure comes from the CMPS rows, a
// FILES.DBF naming them all, and a host declaring the engine files the way
// the program does (X_FISIERE, X_INDEX, X_FIL).
//
//   engine::testing::EngineCatalogs c;
//   c.cmps = {cmps_row("J_01", 'N', 6), cmps_row("J_02", 'C', 3)};
//   EngineHost host;   // first: the tables are written through its runtime
//   make_engine_files(dir, c, {{"J_", "Notite", "Nota", {"SJ_01"}}});
//   host.declare(dir, {"J_"});
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/data_structure.h"
#include "engine/engine_files.h"
#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_layouts.h"
#include "framework/services/text_tools.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/variables.h"

namespace engine::testing {

using FixtureRow = services::testing::Row;

struct CmpsRow {
  std::string id;
  char type = 'N';
  int width = 12;
  int decimals = 0;
  std::string cond, rubric, table, fval, fini;
  std::string ff, tf, fg, tg, ll;
  std::vector<std::string> tl;  // TL1...
  bool open = true;
  std::string description;
  bool deleted = false;
  std::string e1cond;           // the condition field of export E1
  bool reserved_width = false;  // REZL
};

inline CmpsRow cmps_row(std::string id, char type, int width, int decimals = 0) {
  CmpsRow r;
  r.id = std::move(id);
  r.type = type;
  r.width = width;
  r.decimals = decimals;
  r.tf = r.tg = r.description = "Camp " + xb::trim(r.id);
  return r;
}

struct CmpfRow {
  std::string id;
  std::string condition = kAnyCondition;
  std::string formula;
  std::string fexp = "  ";
};

struct TflRow {
  std::string fis;
  char ord = kTflScreen;
  std::string nr, denum;
  std::vector<std::string> oper;  // OPER1...
  std::string filc, filv, tipf, tipl;
  std::vector<std::string> gr;  // GR1...
  std::string filt;
  std::vector<bool> ff;  // FF1...
  int nflut = 0;
};

inline TflRow tfl_row(std::string fis, char ord, std::string nr, std::string denum) {
  TflRow r;
  r.fis = std::move(fis);
  r.ord = ord;
  r.nr = std::move(nr);
  r.denum = std::move(denum);
  return r;
}

struct EngineCatalogs {
  std::vector<CmpsRow> cmps;
  std::vector<CmpfRow> cmpf;
  std::vector<TflRow> tfl;
  bool late_exports = true;  // CMPS with EACOND-EJCOND
};

// A data table of an engine file: catalogued under the lower-case code,
// indexed by `keys` (INDK1...), with its structure from the CMPS rows of the
// code, less the columns named in `missing`.
struct EngineData {
  std::string code;
  std::string plural, singular;
  std::vector<std::string> keys;
  std::vector<FixtureRow> rows;
  std::vector<std::string> missing;
};

inline std::string engine_fixture_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The name of a table's file: the code with the "_" kept, "J_" -> "J_".
inline std::vector<FieldShape> engine_fixture_shapes(const EngineCatalogs& c, const EngineData& d) {
  std::vector<FieldShape> shapes;
  for (const CmpsRow& r : c.cmps) {
    if (r.deleted || r.id.compare(0, d.code.size(), d.code) != 0) continue;
    bool missing = false;
    for (const std::string& m : d.missing) missing = missing || xb::trim(m) == xb::trim(r.id);
    if (!missing) shapes.push_back({r.id, r.type, r.width, r.decimals});
  }
  return shapes;
}

// Writes the catalogs, the data tables and FILES.DBF into `dir` (with its
// trailing separator). `extra` rows are catalogued too.
inline void make_engine_files(const std::string& dir, const EngineCatalogs& c, const std::vector<EngineData>& data,
                              const std::vector<services::testing::CatalogRow>& extra = {}) {
  using xb::Value;
  using services::testing::put;
  xb::testing::build_table(dir + "CMPS.DBF", cmps_structure(c.late_exports), "MKCMPS", [&](xb::table::WorkArea& a) {
    for (const CmpsRow& r : c.cmps) {
      a.append();
      put(a, "COMP", Value(r.id));
      put(a, "TIP", Value(std::string(1, r.type)));
      put(a, "LGE", Value(r.width));
      put(a, "LGZ", Value(r.decimals));
      put(a, "COND", Value(r.cond));
      put(a, "RUBR", Value(r.rubric));
      put(a, "FISN", Value(r.table));
      put(a, "FVAL", Value(r.fval));
      put(a, "FINI", Value(r.fini));
      put(a, "FF", Value(r.ff));
      put(a, "TF", Value(r.tf));
      put(a, "FG", Value(r.fg));
      put(a, "TG", Value(r.tg));
      put(a, "LL", Value(r.ll));
      for (std::size_t i = 0; i < r.tl.size() && i < 4; ++i) put(a, "TL" + std::to_string(i + 1), Value(r.tl[i]));
      put(a, "DESCH", Value(r.open));
      put(a, "E1COND", Value(r.e1cond));
      put(a, "REZL", Value(r.reserved_width));
      put(a, "DENUM", Value(r.description));
      put(a, "NB_UPD", Value(0));
      if (r.deleted) a.remove();
    }
    xb::table::IndexSpec s;
    s.path = dir + "CMPS1.NTX";
    s.key = std::string(kCmpsKey);
    ASSERT_TRUE(a.create_index(s));
  });
  xb::testing::build_table(dir + "CMPF.DBF", cmpf_structure(), "MKCMPF", [&](xb::table::WorkArea& a) {
    for (const CmpfRow& r : c.cmpf) {
      a.append();
      put(a, "COMP", Value(r.id));
      put(a, "FEXP", Value(r.fexp));
      put(a, "TIPF", Value(r.condition));
      put(a, "FCALC", Value(r.formula));
      put(a, "NB_UPD", Value(0));
    }
    xb::table::IndexSpec s;
    s.path = dir + "CMPF1.NTX";
    s.key = std::string(kCmpfKey);
    ASSERT_TRUE(a.create_index(s));
  });
  xb::testing::build_table(dir + "TFL.DBF", tfl_structure(), "MKTFL", [&](xb::table::WorkArea& a) {
    for (const TflRow& r : c.tfl) {
      a.append();
      put(a, "FIS", Value(r.fis));
      put(a, "ORD", Value(std::string(1, r.ord)));
      put(a, "NR", Value(r.nr));
      put(a, "TIP", Value(tfl_kind_label(r.ord)));
      put(a, "DENUM", Value(r.denum));
      for (std::size_t i = 0; i < r.oper.size() && i < 6; ++i) put(a, "OPER" + std::to_string(i + 1), Value(r.oper[i]));
      put(a, "FILC", Value(r.filc));
      put(a, "FILV", Value(r.filv));
      put(a, "TIPF", Value(r.tipf));
      put(a, "TIPL", Value(r.tipl));
      for (std::size_t i = 0; i < r.gr.size() && i < 3; ++i) put(a, "GR" + std::to_string(i + 1), Value(r.gr[i]));
      for (std::size_t i = 0; i < r.ff.size() && i < 3; ++i) put(a, "FF" + std::to_string(i + 1), Value(bool(r.ff[i])));
      put(a, "FILT", Value(r.filt));
      put(a, "NFLUT", Value(r.nflut));
      put(a, "NB_UPD", Value(0));
    }
    xb::table::IndexSpec s;
    s.path = dir + "TFL1.NTX";
    s.key = std::string(kTflKey);
    ASSERT_TRUE(a.create_index(s));
  });

  std::vector<FixtureRow> files = {
      {{"ALIAS", Value("cmps")}, {"NAME", Value("CMPS")}, {"USER", Value("Descriere cimpuri")},
       {"INDF1", Value("CMPS1.NTX")}, {"INDK1", Value(std::string(kCmpsKey))}},
      {{"ALIAS", Value("cmpf")}, {"NAME", Value("CMPF")}, {"USER", Value("Formule cimpuri")},
       {"INDF1", Value("CMPF1.NTX")}, {"INDK1", Value(std::string(kCmpfKey))}},
      {{"ALIAS", Value("tfl")}, {"NAME", Value("TFL")}, {"USER", Value("Ferestre si operatii")},
       {"INDF1", Value("TFL1.NTX")}, {"INDK1", Value(std::string(kTflKey))}}};
  for (const EngineData& d : data) {
    const std::string file = d.code;  // J_ -> J_.DBF
    xb::testing::build_table(dir + file + ".DBF", data_file_structure(engine_fixture_shapes(c, d)), "MKDATA",
                             [&](xb::table::WorkArea& a) {
                               for (const FixtureRow& row : d.rows) {
                                 a.append();
                                 put(a, "NB_UPD", Value(0));
                                 for (const auto& [field, value] : row) put(a, field, value);
                               }
                               for (std::size_t i = 0; i < d.keys.size(); ++i) {
                                 xb::table::IndexSpec s;
                                 s.path = dir + file + std::to_string(i + 1) + ".NTX";
                                 s.key = d.keys[i];
                                 ASSERT_TRUE(a.create_index(s));
                               }
                             });
    FixtureRow row = {{"ALIAS", Value(engine_fixture_lower(d.code))},
                      {"NAME", Value(file)},
                      {"USER", Value(d.plural)},
                      {"USER_SG", Value(d.singular)}};
    for (std::size_t i = 0; i < d.keys.size(); ++i) {
      row.push_back({"INDF" + std::to_string(i + 1), Value(file + std::to_string(i + 1) + ".NTX")});
      row.push_back({"INDK" + std::to_string(i + 1), Value(d.keys[i])});
    }
    files.push_back(std::move(row));
  }
  for (const services::testing::CatalogRow& r : extra) {
    FixtureRow row = {{"ALIAS", Value(r.alias)}, {"NAME", Value(r.name)}, {"PATH", Value(r.path)}, {"USER", Value(r.user)},
                      {"OPEN", Value(r.open)}};
    for (std::size_t i = 0; i < r.indexes.size() && i < r.keys.size(); ++i) {
      row.push_back({"INDF" + std::to_string(i + 1), Value(r.indexes[i])});
      row.push_back({"INDK" + std::to_string(i + 1), Value(r.keys[i])});
    }
    files.push_back(std::move(row));
  }
  services::testing::make_table(dir + "FILES.DBF", services::testing::catalog_structure(), files);
}

// The application's table APL.DBF with one row without passwords, so that
// the screens' access tests pass; catalog it with the extra row
// application_catalog_row() of make_engine_files.
inline services::testing::CatalogRow application_catalog_row() { return {"apl", "APL", "", "Aplicatii", "", {}, {}, false}; }
inline void make_application_table(const std::string& dir) {
  const std::string blank = services::H_ENCODE(std::string(10, ' '));
  services::testing::make_table(dir + "APL.DBF", services::layouts::apl(),
                                {{{"CODE", xb::Value("")},
                                  {"PW1", xb::Value(blank)},
                                  {"PW2", xb::Value(blank)},
                                  {"NB_UPD", xb::Value(0)}}});
}

// The host's side: a runtime with the services; declare() loads the catalog
// of `dir` and declares X_FISIERE with `codes` (an entry {code, "", "", NIL,
// 0} each), with X_INDEX and X_FIL at 0.
struct EngineHost {
  void declare(const std::string& dir, const std::vector<std::string>& codes) {
    ::unsetenv("H_FIL0");
    services::testing::answer_contention_quietly();
    for (const std::string& code : codes) frame.declare("fil_" + engine_fixture_lower(code));
    services::load_catalog(dir, "B");
    std::vector<xb::Value> entries;
    for (const std::string& code : codes) entries.push_back(FileEntry::create(code).value());
    frame.declare("X_FISIERE", xb::Value(xb::make_array(std::move(entries))));
    frame.declare("X_INDEX", xb::Value(0));
    frame.declare("X_FIL", xb::Value(0));
  }
  services::testing::ServiceRuntime t;
  xb::PrivateFrame frame;
};

}  // namespace engine::testing
