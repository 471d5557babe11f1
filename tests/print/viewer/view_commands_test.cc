// The viewer's commands: Alt V runs the general command "RUND" with the
// path in X_1; Alt L hands a print object for the file to the list driver,
// which prints it through H_PRINTTEXT.
#include <gtest/gtest.h>

#include <fstream>

#include "../print_fixture.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/table_layouts.h"
#include "print/viewer/text_window.h"
#include "framework/services/register.h"
#include "framework/ui/register.h"
#include "print/register.h"
#include "xbase/functions.h"
#include "xbase/registry.h"
#include "xbase/term/key_script.h"
#include "xbase/variables.h"

namespace print::viewer {
namespace {

using xb::Value;

TEST(ViewCommands, AltVRunsTheViewCommandAndAltLPrintsTheFile) {
  testing::PrintDir d("", "",
                      {{"gcmd", "GCMD", "", "Comenzi generale", "", {}, {}},
                       {"prts", "PRTS", "", "Imprimante", "", {}, {}},
                       {"paps", "PAPS", "", "Hartie", "", {}, {}}});
  services::testing::make_table(d.data + "GCMD.DBF", services::layouts::gcmd(),
                                {{{"COD", Value("RUND")}, {"NUME", Value("Vizualizare")},
                                  {"CMD", Value("VAZUT := X_1")}, {"DESCH", Value(true)}}});
  services::load_catalog(d.data, "B");
  const std::string path = d.data + "lista.txt";
  std::string text;
  for (int i = 1; i <= 70; ++i) text += "rind " + std::to_string(i) + "\r\n";
  std::ofstream(path, std::ios::binary) << text;

  // The list driver stands in: it records the object and runs the body
  // into a disk list.
  auto registry = std::make_shared<xb::Registry>();
  xb::register_runtime_functions(*registry);
  ui::register_ui_functions(*registry);
  services::register_service_functions(*registry);
  register_print_functions(*registry);
  std::optional<PrintObject> seen;
  registry->add("X_LIST", [&](xb::Args& a) {
    seen = PrintObject::of(a[0]);
    if (!seen || !a[1].is_nil() || !a[2].is_block() || !a[3].is_nil()) return Value(false);
    seen->array()->items[0] = Value("D");
    run_job(*seen, [&] { xb::eval(a[2], {}); });
    return Value(true);
  });
  xb::rt().registry = registry;
  ::setenv("STATION", "07", 1);
  d.frame.declare("VAZUT", Value());

  d.t.terminal->script().key("Alt+V").key("Alt+L").key("Enter");
  EXPECT_TRUE(H_VIEWFILE(path, Value("Lista test"), Value(40), Value(30), "P"));  // the Enter typed ahead ends it
  ::unsetenv("STATION");
  EXPECT_EQ(xb::rt().vars.get("VAZUT").str_or(), path);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->code(), "LISTA_07");
  EXPECT_EQ(seen->name(), "Lista test");
  EXPECT_EQ(seen->page_length(), 32);
  EXPECT_EQ(seen->left_odd(), 10);
  EXPECT_EQ(seen->left_even(), 0);
  EXPECT_EQ(seen->width(), 40);
  const std::string list = d.contents(d.lists + "LISTA_07.LST");
  EXPECT_NE(list.find(std::string(10, ' ') + "rind 1\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("rind 70"), std::string::npos);
  EXPECT_EQ(list.find("rind 71"), std::string::npos);
}

}  // namespace
}  // namespace print::viewer
