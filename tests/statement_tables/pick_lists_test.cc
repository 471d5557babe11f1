// The statement tables' pick lists on the headless screen: what each types
// into the keyboard buffer for the record chosen (Ctrl Y and the code), the
// filters of their columns, Esc changing nothing, F1 on a column opening the
// statements list on the caller's value and typing into the filter, the
// fixed statement of the row-description list, and the operations called by
// name while no screen has registered them. Keys come apart, as typed (a
// key arriving while a list rebuilds its lines is the rebuild's).
#include "statement_tables/pick_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include "framework/ui/form/form_support.h"
#include "framework/ui/keys.h"
#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "statement_tables/register.h"
#include "statement_tables/tables_fixture.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements {
namespace {

using xb::Value;
using Add = testing::StatementTables;

struct Lists {
  xb::testing::TempDir dir;
  ui::testing::Console c;
  Lists() {
    static std::once_flag once;
    std::call_once(once, [] { register_statement_table_functions(*xb::process_registry()); });
    ui::testing::make_color_table(dir.file("CUL"), {{"BACKGROUND"}, {"", true, "W/B"}, {"HELP", true, "W/B"}});
    ui::H_LOADCOLORS(dir.path, "CUL");
    testing::open_statement_tables(dir);
    for (const auto& [group, name] : {std::pair{"A", "Grupa A"}, std::pair{"B", "Grupa B"}}) {
      Add::add("grsd", {{"COD", Value(group)}, {"DENUMIRE", Value(name)}});
    }
    Add::statement("A001", "Bilant");
    Add::statement("A002", "Cont de profit si pierdere");
    Add::statement("B001", "Fluxuri de numerar");
    for (const auto& [s, c] : {std::pair{"A001", "C001"}, std::pair{"A002", "C001"}, std::pair{"B001", "C002"}}) {
      Add::add("corb", {{"CODS", Value(s)}, {"CODC", Value(c)}});
    }
    Add::title_row("A001", "0000");
    Add::data_row("A001", "0010");
    Add::data_row("A002", "0020");
    for (const char* alias : {"grsd", "sitb", "corb", "drdb"}) Add::area(alias).go_top();
    xb::table::work_areas().select(Add::area("grsi").number());
  }
  // The codes waiting in the keyboard buffer, Ctrl Y as "^Y", Enter as "\n".
  static std::string typed() {
    std::string out;
    const xb::Keyboard& k = xb::keyboard();
    for (std::size_t i = 0; i < k.pending(); ++i) {
      const int code = k.pending_at(i);
      out += code == 537 ? std::string("^Y") : code == 13 ? std::string("\n") : std::string(1, static_cast<char>(code));
    }
    return out;
  }
};

struct Case {
  const char* name;
  const char* call;
  std::function<void(xb::KeyScript&)> keys;
  bool chosen;
  std::string typed;
};

TEST(PickLists, EachTypesTheChosenCodeAndEscChangesNothing) {
  const Case cases[] = {
      {"groups: the second", "HLP_GRSD(2, , , .T.)", [](auto& s) { s.wait(0.1).key("Down").wait(0.1).key("Enter"); },
       true, "^YB"},
      {"statements: a typed code", "HLP_SITB(2, , , .T.)",
       [](auto& s) { s.wait(0.1).keys("b").wait(0.1).key("Enter"); }, true, "^YB001"},
      {"statements: a word of the name", "HLP_SITB(2, , , .T.)",
       [](auto& s) { s.wait(0.1).key("Ctrl+Right").wait(0.1).keys("profit").wait(0.1).key("Enter"); }, true, "^YA002"},
      {"correlations: statement and code", "HLP_CORB(2, , , .T.)",
       [](auto& s) { s.wait(0.1).key("End").wait(0.1).key("Enter"); }, true, "^YB001C002"},
      {"row descriptions of one statement only", "HLP_DRDB(2, , , .T., 'A002')",
       [](auto& s) { s.wait(0.1).key("End").wait(0.1).key("Enter"); }, true, "^Y0020"},
      {"row descriptions of all statements", "HLP_DRDB(2, , , .T.)",
       [](auto& s) { s.wait(0.1).key("Down").wait(0.1).key("Enter"); }, true, "^Y0010"},
      {"row descriptions: F1 on Tip chooses the data rows", "HLP_DRDB(2, , , .T.)",
       [](auto& s) {
         for (int i = 0; i < 3; ++i) s.wait(0.1).key("Ctrl+Right");
         s.wait(0.1).key("F1").wait(0.1).key("End").wait(0.1).key("Enter").wait(0.1).key("Enter");
       },
       true, "^Y0010"},  // the title row 0000 filtered out
      {"no Enter outside a form, even with CONFIRM", "HLP_GRSD(2, , , .T.)", [](auto& s) { s.wait(0.1).key("Enter"); },
       true, "^YA"},
      {"Esc", "HLP_SITB(2, , , .T.)",
       [](auto& s) { s.wait(0.1).key("Down").wait(0.1).key("Down").wait(0.1).key("Esc"); }, false, ""},
      {"an empty set accepts nothing", "HLP_GRSD(2, , , .T.)",
       [](auto& s) { s.wait(0.1).keys("x").wait(0.1).key("Enter").wait(0.1).key("Esc"); }, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lists l;
    xb::rt().settings.confirm = true;
    const std::uint32_t sitb = Add::area("sitb").recno();
    k.keys(l.c.script());
    EXPECT_EQ(xb::eval_text(k.call).logical_or(!k.chosen), k.chosen);
    EXPECT_EQ(Lists::typed(), k.typed);
    EXPECT_EQ(xb::table::current_table().alias(), "GRSI");  // the caller's work area
    if (!k.chosen) {
      EXPECT_EQ(Add::area("sitb").recno(), sitb);
    }
  }
}

// The utility edition's group list types the Enter for any caller (here no
// form), unless lEnter is .F. (the package screen's filter) or CONFIRM is
// off; the other lists keep it for forms only.
TEST(PickLists, InTheUtilityEditionTheGroupListsEnterFollowsForAnyCaller) {
  struct EnterCase {
    const char* call;
    bool confirm;
    std::string typed;
  };
  const EnterCase cases[] = {
      {"HLP_GRSD(2, , , .T.)", true, "^YA\n"},
      {"HLP_GRSD(2)", true, "^YA\n"},
      {"HLP_GRSD(2, , , .F.)", true, "^YA"},
      {"HLP_GRSD(2, , , .T.)", false, "^YA"},
      {"HLP_SITB(2, , , .T.)", true, "^YA001"},
  };
  for (const EnterCase& k : cases) {
    SCOPED_TRACE(std::string(k.call) + (k.confirm ? " CONFIRM on" : " CONFIRM off"));
    Lists l;
    xb::rt().state<platform::Edition>().linux_utility = true;
    xb::rt().settings.confirm = k.confirm;
    l.c.script().wait(0.1).key("Enter");
    EXPECT_TRUE(xb::eval_text(k.call).logical_or(false));
    EXPECT_EQ(Lists::typed(), k.typed);
    xb::rt().state<platform::Edition>().linux_utility = false;
  }
}

TEST(PickLists, F1OnTheStatementColumnTypesIntoTheFilter) {
  Lists l;
  // A002/C001 current, F1: the statements list stands on A002; Down, Enter
  // types B001 into the C.Sit. filter, whose set is then B001/C002 alone.
  std::string inner;
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(Value(xb::key::f_key(9)), "", ui::native([&](std::span<const Value>) {
                                    inner += xb::eval_text("ALIAS() + ':' + COD + ';'").str();
                                    return Value();
                                  })));
  l.c.script()
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("F1")
      .wait(0.1)
      .key(xb::key::f_key(9))
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Enter")
      .wait(0.1)
      .key("Enter");
  EXPECT_TRUE(xb::eval_text("HLP_CORB(2, , , .T.)").logical_or(false));
  EXPECT_EQ(inner, "SITB:A002;");
  EXPECT_EQ(Lists::typed(), "^YB001C002");
}

TEST(PickLists, OperationsNotRegisteredAreUnavailable) {
  Lists l;
  std::string screen;
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(Value(xb::key::f_key(9)), "", ui::native([&](std::span<const Value>) {
                                    screen = l.c.term.dump();
                                    return Value();
                                  })));
  // Alt V: the message waits for a key (F9 notes the screen meanwhile).
  l.c.script().wait(0.1).key(303).wait(0.1).key(xb::key::f_key(9)).wait(0.1).key("Esc").wait(0.1).key("Esc");
  EXPECT_FALSE(xb::eval_text("HLP_GRSD(2, , , .T.)").logical_or(true));
  EXPECT_NE(screen.find("Operatie indisponibila"), std::string::npos) << screen;
}

TEST(PickLists, FromAFormWithConfirmTheFieldIsLeftByTheTypedEnter) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "CONFIRM on" : "CONFIRM off");
    Lists l;
    xb::rt().settings.confirm = confirm;
    ui::form::testing::Form f({{"G", Value("A"), "!", ui::form::kValid, ""}, {"B", Value("   "), "", ui::form::kValid, ""}});
    ui::form::GetCargo::of(*f.gets[0]).set_f1_block(ui::form::testing::compiled("HLP_GRSD(6, 10, , .T.)"));
    // F1 on "A": the list stands on A; Down, Enter types Ctrl Y, "B" (and
    // Enter with CONFIRM); "x" then goes to B, or with CONFIRM and no Enter
    // would be refused in the full field.
    l.c.script().wait(0.1).key("F1").wait(0.1).key("Down").wait(0.1).key("Enter").wait(0.1).keys("x").wait(0.1).key(
        "Ctrl+W");
    f.run();
    EXPECT_EQ(ui::form::testing::var("G").str(), "B");
    EXPECT_EQ(ui::form::testing::var("B").str(), "x  ");
  }
}

}  // namespace
}  // namespace statements
