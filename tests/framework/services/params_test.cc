#include "framework/services/params.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/error_handler.h"
#include "framework/services/service_fixture.h"
#include "framework/services/state_dir_fixture.h"
#include "framework/services/table_layouts.h"
#include "framework/services/submemo.h"
#include "xbase/compile.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

const std::string kText =
    "[A]\r\n"
    "X := 5 // c\r\n"
    "Y\r\n"
    "= 3\r\n"
    "Z == 4\r\n"
    "X = 7\r\n"
    "[B]\r\n"
    "W = 1\r\n";

xb::ArrayPtr defaults() { return xb::make_array({xb::Value(xb::make_array({xb::Value("Q"), xb::Value(1)}))}); }

// The pairs as text: "Q=1 X=7 ..." with each value's type letter.
std::string shown(const xb::Array& pairs) {
  std::string out;
  for (const xb::Value& p : pairs.items) {
    const xb::Value& v = p.arr().at1(2);
    out += p.arr().at1(1).str() + "=" + v.type_letter() + ":" +
           (v.is_string() ? v.str() : v.is_number() ? std::to_string(static_cast<int>(v.num())) : "") + " ";
  }
  return out;
}

TEST(ParameterText, SectionsLinesAndValues) {
  ServiceRuntime t;
  struct Case {
    std::optional<std::string> section;
    std::string text;
    std::string pairs;
  } cases[] = {
      {"A", kText, "Q=N:1 X=N:7 Z=C: "},  // "Y" and "= 3" are no parameters; "Z == 4" reads "= 4": ""
      {"C", kText, "Q=N:1 "},             // no such section
      {"B", kText, "Q=N:1 W=N:1 "},
      {std::nullopt, "P = 2\r\n[A]\r\nX = 1", "Q=N:1 P=N:2 "},  // before the first section
      {"A", "  [A]  \r\n   // X = 9\r\n\r\nX='a'+\"b\"\r\n", "Q=N:1 X=C:ab "},
      {"A", "[A]\nQ = \"http://host/x.xml\" // the address\n", "Q=C:http://host/x.xml "},  // quoted // is no comment
      {"A", "[A]\r\nE =\r\nF := ((\r\n", "Q=N:1 E=C: F=C: "},
      {"A", "[A]\nU = [http://h/x.xml]\nV = 'a//b' // c\nW = 10/2//half\n", "Q=N:1 U=C:http://h/x.xml V=C:a//b W=N:5 "},
      {"A", "[A]\nU = \"http://h // unclosed\nV = 1 \x01 // stray\n", "Q=N:1 U=C: V=C: "},  // syntax errors read ""
      {"A", "[A]\r\nx = 1\r\nX = 2\r\n", "Q=N:1 x=N:1 X=N:2 "},  // names keep their case
      {"A", "[A] text after the header\r\nV := 3\r\n[ next\r\nV := 4\r\n", "Q=N:1 V=N:3 "},
  };
  for (const Case& c : cases) {
    xb::ArrayPtr pairs = defaults();
    XPARAM_SSCT(c.section, *pairs, c.text);
    EXPECT_EQ(shown(*pairs), c.pairs) << c.text;
  }
}

TEST(ParameterText, TypedValuesAndTheReadersContext) {
  ServiceRuntime t;
  xb::PrivateFrame frame;
  frame.declare("LOCALV", xb::Value(40));
  xb::ArrayPtr pairs = xb::make_array();
  XPARAM_SSCT(std::string("A"), *pairs, "[A]\r\nARR = {1, 2}\r\nDAT = CTOD('09/03/2017')\r\nSUM = LOCALV + 2\r\n");
  xb::Value v;
  ASSERT_TRUE(XPARAM_GV(*pairs, "ARR", v));
  EXPECT_EQ(v.arr().size(), 2u);
  ASSERT_TRUE(XPARAM_GV(*pairs, "DAT", v));
  EXPECT_EQ(v.date(), xb::Date::from_ymd(2017, 3, 9));
  ASSERT_TRUE(XPARAM_GV(*pairs, "SUM", v));
  EXPECT_EQ(v.num(), 42);
  EXPECT_FALSE(XPARAM_GV(*pairs, "sum", v));  // exact names

  // A value that calls an undefined routine goes to the error block.
  EXPECT_THROW(XPARAM_SSCT(std::string("A"), *pairs, "[A]\r\nU = NOSUCHROUTINE()\r\n"), xb::ErrorException);
  auto ending = run_to_end(t, [] { xb::eval_text("XPARAM_SSCT(, 'A', {}, 12)"); });
  EXPECT_NE(ending.console.find("parametru in xparam_Ssct()"), std::string::npos);
}

// Text from outside: long lines are read 254 wide (the tail is a line of its
// own), NUL bytes and CR-only line ends are text like any other.
TEST(ParameterText, HostileText) {
  ServiceRuntime t;
  struct Case {
    std::string text;
    std::string pairs;
  } cases[] = {
      {"[A]\rX = 1\rY = 2\r", "Q=N:1 X=N:1 Y=N:2 "},
      {std::string("[A]\nX = 'a\0b'\nY\0 = 2\n", 21), std::string("Q=N:1 X=C:a\0b ", 14)},  // NUL kept; "Y\0 =" is no parameter
      {"[A]\nX = 1" + std::string(250, ' ') + "Y = 2\n", "Q=N:1 X=N:1 Y=N:2 "},
      {"[A]\nX = '" + std::string(10 << 20, 'a') + "'\nZ = 3\n", "Q=N:1 X=C: Z=N:3 "},
  };
  for (const Case& c : cases) {
    xb::ArrayPtr pairs = defaults();
    XPARAM_SSCT(std::string("A"), *pairs, c.text);
    EXPECT_EQ(shown(*pairs), c.pairs) << c.text.substr(0, 40);
  }
}

// A parameter whose value would end the program in the error handler keeps
// its prior value after "Parametru eronat: section/name", so that a bad
// parameter never stops a start; the handler's other rules still apply.
TEST(ParameterText, RunTimeErrorKeepsThePriorValue) {
  ServiceRuntime t;
  install_error_handler();
  const std::string text = "[JURNAL_OPERATII]\r\nJRN_VIEWPRINT = NOSUCHFN()\r\nNEXT = 1 / 0\r\nLAST = 3\r\n";
  xb::ArrayPtr pairs = xb::make_array({xb::Value(xb::make_array({xb::Value("JRN_VIEWPRINT"), xb::Value("NU")}))});
  try {
    XPARAM_SSCT(std::string("JURNAL_OPERATII"), *pairs, text);
    ADD_FAILURE() << "the message should wait for a key";
  } catch (const xb::ScriptExhausted& e) {
    EXPECT_NE(e.dump.find("Parametru eronat: JURNAL_OPERATII/JRN_VIEWPRINT"), std::string::npos) << e.dump;
  }
  t.terminal->script().key("Enter");
  pairs = xb::make_array({xb::Value(xb::make_array({xb::Value("JRN_VIEWPRINT"), xb::Value("NU")}))});
  XPARAM_SSCT(std::string("JURNAL_OPERATII"), *pairs, text);
  EXPECT_EQ(shown(*pairs), "JRN_VIEWPRINT=C:NU NEXT=N:0 LAST=N:3 ");  // division by zero still gives 0
  // Outside a parameter the last rule still ends the program.
  auto ending = run_to_end(t, [] { xb::eval_text("NOSUCHFN()"); });
  EXPECT_EQ(ending.code, 3);
}

using testing::StateDir;

TEST(Parameters, ReadFromTheStateTable) {
  ServiceRuntime t;
  StateDir d(
      "[JURNAL_OPERATII]\r\nJRN_VIEWPRINT = \"Da\"\r\nOTHER = \"DAR\"\r\nNOPE = \"NU\"\r\n"
      "[CALCUL]\r\nNR_1 = 1\r\nNR_2 = 2\r\nMAX_X = 9\r\n");
  struct {
    const char* name;
    const char* fallback;
    bool want;
  } yes_no[] = {
      {"JRN_VIEWPRINT", "NU", true}, {"OTHER", "NU", true}, {"NOPE", "DA", false},
      {"MISSING", "NU", false},      {"MISSING", "DA", true}, {"MISSING", "X", true},  // anything else counts as "DA"
  };
  for (const auto& c : yes_no) {
    EXPECT_EQ(XPARAM_GDANU("JURNAL_OPERATII", c.name, xb::Value(c.fallback)), c.want) << c.name << c.fallback;
  }
  EXPECT_EQ(XPARAM_V("CALCUL", "NR_2", xb::Value(0)).num(), 2);
  EXPECT_EQ(XPARAM_V("CALCUL", "NR_3", xb::Value(7)).num(), 7);
  EXPECT_EQ(XPARAM_LIST("CALCUL", "NR_")->size(), 2u);
  EXPECT_EQ(XPARAM_EV("CALCUL", "NR", xb::Value("2"), xb::Value()).num(), 2);
  EXPECT_EQ(XPARAM_EV("CALCUL", "NR", xb::Value("5"), xb::Value()).num(), 1);  // the first name with the prefix
  EXPECT_EQ(XPARAM_EV("CALCUL", "ZZ", xb::Value(), xb::Value("d")).str(), "d");
  EXPECT_NE(XPARAM_SGM("S_PARAM").value_or("").find("[CALCUL]"), std::string::npos);
  EXPECT_EQ(xb::eval_text("XPARAM_V('CALCUL', 'MAX_X', 0)").num(), 9);
  // The state table is closed again.
  EXPECT_EQ(xb::table::work_areas().find(slot_of("stat")), nullptr);
}

TEST(Parameters, UnreadableStateTable) {
  ServiceRuntime t;
  StateDir d("[A]\r\nX = 1\r\n");
  // Another station holds the state table exclusively; the user abandons.
  ServiceRuntime holder;
  ASSERT_TRUE(xb::testing::use(d.data + "STAT.DBF", "HELD", false));
  xb::RuntimeScope back(t.runtime);
  t.terminal->script().at(100).key("Esc").at(200).key("Esc").at(300).key("Esc");
  EXPECT_TRUE(XPARAM_GDANU("A", "X", xb::Value("NU")));  // true when the table cannot be opened
  EXPECT_FALSE(XPARAM_SGM("S_PARAM").has_value());
  auto ending = run_to_end(t, [] { XPARAM_V("A", "X", xb::Value(0)); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("EROARE: parametru A/X"), std::string::npos);
}

TEST(Parameters, IniFiles) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  xb::testing::write_bytes(dir.file("CONF.INI"), "[S]\r\nK = 'v'\r\n");
  xb::ArrayPtr pairs = xb::make_array();
  EXPECT_TRUE(XPARAM_ISCT(std::string("S"), *pairs, dir.file("CONF")));
  EXPECT_EQ(shown(*pairs), "K=C:v ");
  EXPECT_FALSE(XPARAM_ISCT(std::string("S"), *pairs, dir.file("NONE.TXT")));
}

}  // namespace
}  // namespace services
