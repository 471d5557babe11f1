// Menus described by stored data (BLDMENU): bar commands, pull-downs of
// engine files and items, hidden commands dropped with their items, empty
// pull-downs dropped, a malformed description ending the program; the
// whole-word test ISFLD and the engine files' level SAL_READNIVC.
#include "engine/menu_description.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/ui/records.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

struct MenuFixture {
  MenuFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("P_03", 'C', 4)};
    testing::make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}, {"P_", "Persoane", "Persoana", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_", "P_"});
    EXPECT_TRUE(file_names(Value()));
  }
  // The texts of the bar's commands and of their pull-downs' items.
  static std::string texts(const Value& commands) {
    std::string out;
    for (const Value& c : commands.arr().items) {
      out += ui::BCmd(c).text();
      const Value items = ui::BCmd(c).action();
      if (items.is_array()) {
        out += "[";
        for (const Value& i : items.arr().items) out += ui::PCmd(i).text() + ";";
        out += "]";
      }
      out += "|";
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(MenuDescription, CommandsPullDownsAndWhatIsDropped) {
  MenuFixture f;
  const Value menu = xb::eval_text(
      "BLDMENU({{'M', 'Iesire', .T., {|| .F.}}, {'M', 'Fisiere'}, {'2', 'J_'}, {'2', 'X_'}, {'C', 'Alta', .T., {|| .T.}},"
      " {'C', 'Ascunsa', .F., {|| .T.}}, {'M', 'Ascuns', .F., {|| .T.}}, {'C', 'Sub ascuns', .T., {|| .T.}},"
      " {'M', 'Gol'}, {'M', 'Persoane'}, {'2', 'P_'}})");
  EXPECT_EQ(MenuFixture::texts(menu), "Iesire|Fisiere[Notite;Alta;]|Persoane[Persoane;]|");

  for (const char* bad : {"BLDMENU({{'X'}})", "BLDMENU({{'M', 'A'}, {'Q', 'b'}})"}) {
    const services::testing::Ending e = services::testing::run_to_end(f.host.t, [&] { xb::eval_text(bad); });
    EXPECT_TRUE(e.ended) << bad;
    EXPECT_EQ(e.code, 1) << bad;
    EXPECT_NE(e.console.find("in structura de meniu !"), std::string::npos) << e.console;
  }
}

TEST(MenuDescription, WholeWordsAndTheEngineLevel) {
  MenuFixture f;
  struct Case {
    const char* call;
    bool found;
  };
  for (const Case c : {Case{"ISFLD('st_03', 'ST_03+ST_04')", true}, Case{"ISFLD('ST_03', 'ST_031+ST_04')", false},
                       Case{"ISFLD('ST_04', 'DTOS(ST_04)')", true}, Case{"ISFLD('ST_0', 'XST_0')", false}}) {
    EXPECT_EQ(xb::eval_text(c.call).logical(), c.found) << c.call;
  }
  // Levels count only for files whose catalog variable is set.
  for (int n : {1, 2}) {
    xb::Array& entry = file_entry(n).value().arr();
    entry.items.resize(10);
    entry.items[9] = Value(n == 1 ? 3 : 5);
  }
  xb::rt().vars.assign("fil_j_", Value(7));
  xb::rt().vars.assign("fil_p_", Value());
  EXPECT_EQ(xb::eval_text("SAL_READNIVC()").num(), 3);
  xb::rt().vars.assign("fil_j_", Value());
  EXPECT_EQ(xb::eval_text("SAL_READNIVC()").num(), 1);
}

}  // namespace
}  // namespace engine
