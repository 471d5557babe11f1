// The field catalog's fixture: the notes file J_ (fields J_01 C5, J_02 C3,
// J_03 N8.2 with a reserved width, J_04 T10 over the rubric TIPNOTA), the
// export file E1 declared beside it with the column export "01" of J_ and
// export formulas of J_01 and J_03; the dictionary (TIPNOTA for this
// application "B", ALTA for another), the constants, the application record
// (the access tests pass), the lists' catalog (disk lists go to LISTE) and
// the nomenclator "cont" declared. The catalogs are open as OP_CMPS opens
// them when `open` is asked; the current file is J_. More definitions of
// the window-type catalog may be given.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/entry.h"
#include "engine/register.h"
#include "framework/services/table_access.h"
#include "framework/services/table_layouts.h"
#include "framework/services/text_tools.h"
#include "print/job.h"
#include "print/report.h"
#include "reference/cf_layouts.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/variables.h"

namespace engine::testing {

struct FieldCatalogFixture {
  explicit FieldCatalogFixture(const std::vector<TflRow>& more_definitions = {})
      : program{"H_APPLCODE", "fil_cont"} {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    program.declare("H_APPLCODE", xb::Value("B"));
    program.declare("fil_cont");
    EngineCatalogs c;
    CmpsRow code = cmps_row("J_01", 'C', 5);
    code.description = "Codul notitei de lucru";
    code.ff = "X";
    code.e1cond = "J_02";
    CmpsRow kind = cmps_row("J_02", 'C', 3);
    kind.fg = "XM";
    CmpsRow amount = cmps_row("J_03", 'N', 8, 2);
    amount.reserved_width = true;
    amount.fini = "J_01";
    amount.fval = ".AND. J_03 > 0";
    CmpsRow text = cmps_row("J_04", 'T', 10);
    text.rubric = "TIPNOTA";
    CmpsRow value = cmps_row("E1_01", 'N', 12, 2);
    value.tg = "Valoare";
    c.cmps = {code, kind, amount, text, value};
    c.cmpf = {{"J_01", "A" + std::string(29, ' '), "{J_01};{1}", "E1"},
              {"J_01", "B" + std::string(29, ' '), "{J_02}", "E1"},
              {"J_03", kAnyCondition, "{J_03*2}", "E1"},
              {"J_03", kAnyCondition, "J_01*2"},
              {"E1_01", kAnyCondition, "CIMP(1)"}};
    TflRow exported = tfl_row("J_", kTflExport, "01", "Exportul notitelor");
    exported.tipl = "C";
    c.tfl = {exported, tfl_row("J_", kTflList, "01", "Lista")};
    c.tfl.insert(c.tfl.end(), more_definitions.begin(), more_definitions.end());
    const std::string p = dir.path + "/";
    ::mkdir((p + "LISTE").c_str(), 0777);
    services::testing::make_table(p + "LISTE/LST.DBF", services::layouts::lst(), {});
    // The application's record of "B" lets the access tests pass.
    services::testing::make_table(p + "APL.DBF", services::layouts::apl(),
                                  {{{"CODE", xb::Value("B")},
                                    {"PW1", xb::Value(services::H_ENCODE(std::string(10, ' ')))},
                                    {"PW2", xb::Value(services::H_ENCODE(std::string(10, ' ')))}}});
    make_engine_files(p, c,
                      {{"J_", "Notite", "Nota", {}, {{{"SJ_01", xb::Value("a")}}}, {}},
                       {"E1", "Exporturi", "Export", {}, {}, {}}},
                      {application_catalog_row(),
                       {"lst", "LST", "LISTE", "Liste", "", {}, {}, false},
                       {"cont", "CONT", "", "Plan de conturi", "", {}, {}, false},
                       {"dict", "DICT", "", "Dictionar", "", {"DICT.NTX"}, {"RUB+TERM"}, false},
                       {"cf", "CF", "", "Constante", "", {"CF.NTX"}, {"COD"}, false}});
    xb::testing::build_table(p + "DICT.DBF", reference::dict_fields(), "MKDICT", [&](xb::table::WorkArea& a) {
      for (const auto& [rubric, tip] : {std::pair{"TIPNOTA", "B"}, std::pair{"ALTA", "X"}}) {
        a.append();
        a.put(a.field_index("RUB"), xb::Value(xb::padded(rubric, 12)));
        a.put(a.field_index("TERM"), xb::Value("SAR"));
        a.put(a.field_index("LUNG"), xb::Value(3));
        a.put(a.field_index("UPPER"), xb::Value(true));
        a.put(a.field_index("TIP"), xb::Value(tip));
      }
      xb::table::IndexSpec s;
      s.path = p + "DICT.NTX";
      s.key = "RUB+TERM";
      ASSERT_TRUE(a.create_index(s));
    });
    xb::testing::build_table(p + "CF.DBF", reference::cf_fields(), "MKCF", [&](xb::table::WorkArea& a) {
      xb::table::IndexSpec s;
      s.path = p + "CF.NTX";
      s.key = "COD";
      ASSERT_TRUE(a.create_index(s));
    });
    host.declare(p, {"J_", "E1"});
    EXPECT_TRUE(file_names(xb::Value()));
    set_current_file(1);
    xb::rt().settings.confirm = true;
  }

  // The screen when the keys ran out inside `body`.
  std::string screen_of(const std::function<void()>& body) {
    try {
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return host.t.terminal->dump();
  }
  xb::KeyScript& keys() { return host.t.terminal->script(); }

  // A catalog row's column, read from the table as stored.
  std::string cmps_value(const std::string& id, const char* column) {
    services::TableUse use;
    EXPECT_TRUE(use.open(xb::Value("cmps"), "R"));
    xb::table::WorkArea& a = xb::table::aliased_table("cmps");
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (xb::trim(a.get(a.field_index("COMP")).str_or()) == id) return std::string(a.raw(a.field_index(column)));
    }
    return "?";
  }

  // Prints a listing to its disk list; the non-empty lines, right-trimmed,
  // the common left margin taken off.
  std::vector<std::string> printed(print::PrintObject o) {
    o.set_destination("D");
    EXPECT_TRUE(print::run_job(o, [&] { print::H_REPORT(o, xb::Value()); }));
    std::ifstream in(dir.path + "/LISTE/" + o.code() + ".LST", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t margin = std::string::npos;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string l = text.substr(at, end - at);
      at = end + 1;
      while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\f')) l.pop_back();
      const std::size_t lead = l.find_first_not_of(" \f");
      if (lead == std::string::npos) {
        lines.emplace_back();
        continue;
      }
      margin = std::min(margin, lead);
      lines.push_back(l);
    }
    for (std::string& l : lines) l.erase(0, std::min(margin, l.size()));
    return lines;
  }

  xb::testing::TempDir dir;
  EngineHost host;
  xb::PrivateFrame program;
};

}  // namespace engine::testing
