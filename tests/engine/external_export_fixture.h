// The export file of the writer's tests: E1 with a text, a number, a date,
// a memo and a field kept out of the lists, two records, lists 01 and 02,
// the external file "e1x" (NOTITE) and a delimited format "DEL2" whose
// separator is ";" in the parameters, and "DEL3" whose numbers and memos
// go through formulas of its own.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "engine/catalog_layouts.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/submemo.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"

namespace engine::testing {

struct ExportFixture {
  ExportFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    EngineCatalogs c;
    CmpsRow e01 = cmps_row("E1_01", 'C', 4);
    e01.description = "Cod client";
    e01.ll = "XX";
    CmpsRow e02 = cmps_row("E1_02", 'N', 12, 2);
    e02.description = "Suma";
    e02.ll = "X";
    e02.ff = "";
    CmpsRow e03 = cmps_row("E1_03", 'D', 8);
    e03.description = "Data";
    e03.ll = "X";
    CmpsRow e04 = cmps_row("E1_04", 'M', 10);
    e04.description = "Nota";
    CmpsRow hidden = cmps_row("E1_05", 'C', 3);
    hidden.description = "<intern>";
    c.cmps = {e01, e02, e03, e04, hidden};
    TflRow list1 = tfl_row("E1", kTflList, "01", "<Lista export>");
    TflRow list2 = tfl_row("E1", kTflList, "02", "Selectie");
    c.tfl = {list1, list2};
    c.tfl[1].oper = {};
    std::vector<FixtureRow> rows = {
        {{"SE1_01", xb::Value("AB")}, {"SE1_02", xb::Value(3.5)}, {"SE1_03", xb::Value(xb::Date::from_ymd(2024, 3, 5))},
         {"SE1_04", xb::Value("x")}, {"SE1_05", xb::Value("zzz")}},
        {{"SE1_01", xb::Value("C\"D")}, {"SE1_02", xb::Value(10)}, {"SE1_03", xb::Value(xb::Date{})}}};
    make_engine_files(dir.path + "/", c, {{"E1", "Export", "Export", {}, rows, {}}},
                      {{"e1x", "NOTITE", "", "Export notite", "", {}, {}, false},
                       {"stat", "STAT", "", "Stare", "", {}, {}, false}});
    // The parameters: the delimited formats "DEL2" and "DEL3".
    xb::testing::build_table(dir.path + "/STAT.DBF", {{"DESCR", 'M', 10, 0, 0}}, "MKSTAT", [](xb::table::WorkArea& a) {
      a.append();
      a.put(0, xb::Value(*services::H_PUTSUBMEMO("", "S_PARAM", "[EXPORT_DEL2]\r\nSEP_CIMP = '\";\"'\r\n"
                                                       "[EXPORT_DEL3]\r\nTIP_N = \"CODCIMP+':'+LTRIM(STR(ValCimp,LgCimp,ZecCimp))\"\r\n"
                                                       "TIP_M = \"'<'+RTRIM(ValCimp)+'>'\"\r\n")));
    });
    host.declare(dir.path + "/", {"E1"});
    xb::eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(xb::Value("e1"), nullptr, "E"));
  }
  std::string file(const char* name) { return xb::testing::read_bytes(dir.path + "/" + name); }
  // The messages shown meanwhile (batch mode collects them).
  std::string shown(const std::function<void()>& body) {
    xb::PrivateFrame batch;
    batch.declare("APELBAT", xb::Value(true));
    ui::H_SETBAT(xb::Value(true), xb::Value(), xb::Value());
    body();
    std::string out;
    for (const xb::Value& m : ui::H_MESBAT("*** .").arr().items) out += m.str() + "|";
    ui::H_SETBAT(xb::Value(false), xb::Value(), xb::Value());
    return out;
  }
  xb::testing::TempDir dir;
  EngineHost host;
};

}  // namespace engine::testing
