// The F10 menu of operations over a browse: the items offered by the
// letters (only the adding ones when the browse shows no line), the chosen
// item's operation given to the screen's dispatcher X_OPBLOCK, and the
// browse standing on the table's record afterwards.
#include "framework/ui/browse/f10_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/term/keys.h"
#include "xbase/variables.h"

namespace ui::browse {
namespace {

using xb::Value;

// Shared fixture: a browse over the codes table whose F10 opens the menu. A test queues its keys,
// runs H_POPUPWINDOW and then checks the two strings filled by F9 and X_OPBLOCK. Their blocks
// capture this, so the object must not be moved while they can still run.
struct F10 {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  std::string menu;   // the screen while the menu is open (F9)
  std::string calls;  // X_OPBLOCK's arguments
  Value browse;
  // Declared after the console, so it is destroyed before it: X_OPBLOCK's private scope ends while
  // the console still exists.
  xb::PrivateFrame frame{"X_OPBLOCK"};

  F10() {
    testing::codes_table(dir);
    testing::load_colours(dir);
    const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
    browse = H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(), make_record({code}), Value());
    H_SETFUNCKEY(browse, H_NEWKEY(Value(xb::key::f_key(10)), "F10        - Meniu de operatii",
                                  native([](std::span<const Value>) { return Value(X_F10("VEADrR")); })));
    // As a global key F9 answers with the menu open as well as over the bare browse; a second
    // press would replace the picture.
    H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", native([this](std::span<const Value>) {
                              menu = c.term.dump();
                              return Value();
                            })));
    // Joins the one or two arguments without a gap and adds the CODE read at the moment of the
    // call: a lone E on the third record gives "E 1003;". The code shows on which record the table
    // stood.
    xb::rt().vars.assign("X_OPBLOCK", Value(xb::make_block([this](std::span<const Value> a) {
                           calls += a[0].str() + (a.size() > 1 ? a[1].str() : std::string()) + " " +
                                    xb::eval_text("CODE").str() + ";";
                           return Value(true);
                         })));
  }
  bool offers(const char* text) const { return menu.find(text) != std::string::npos; }
};

TEST(F10Menu, AnEmptyBrowseOffersOnlyTheAddingItems) {
  F10 f;
  // No code starts with 9, so the typed filter leaves no line before F10 comes. The waits keep a
  // repaint from taking the next key.
  f.c.script()
      .wait(0.1)
      .keys("9")
      .wait(0.1)
      .key(xb::key::f_key(10))
      .wait(0.1)
      .key(xb::key::f_key(9))
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Enter")
      .wait(0.1)
      .key("Esc");
  H_POPUPWINDOW(f.browse);
  EXPECT_FALSE(f.offers("Vizualizare")) << f.menu;
  EXPECT_FALSE(f.offers("Modificare")) << f.menu;
  EXPECT_FALSE(f.offers("Stergere")) << f.menu;
  // The positive checks also prove that F9 took a picture; an empty string would satisfy the three
  // negative ones.
  EXPECT_TRUE(f.offers("Adaugare retur         Alt R")) << f.menu;
  EXPECT_TRUE(f.offers("Operatii/")) << f.menu;
  // Only the operation is compared, because no listed record stands behind the CODE after it.
  EXPECT_EQ(f.calls.substr(0, 3), "AR ");
}

TEST(F10Menu, TheChosenOperationRunsOnTheCurrentRecord) {
  F10 f;
  // Two Downs go from 1001 to 1003; the later one, inside the menu, goes from viewing to editing,
  // hence E.
  f.c.script()
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key(xb::key::f_key(10))
      .wait(0.1)
      .key(xb::key::f_key(9))
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Enter")
      .wait(0.1)
      .key("Esc");
  H_POPUPWINDOW(f.browse);
  EXPECT_TRUE(f.offers("Vizualizare            Alt V")) << f.menu;
  EXPECT_TRUE(f.offers("Stergere               Alt S")) << f.menu;
  EXPECT_EQ(f.calls, "E 1003;");
}

// Over the table of alias "firm" viewing is offered three ways and editing
// two, each giving the screen its sub-operation.
TEST(F10Menu, TheFirmTableSplitsViewingAndEditing) {
  // The first item is already highlighted, so two Downs reach the third, Pagina Web, and four the
  // fifth, Modificare Observatii.
  for (const auto& [downs, call] : {std::pair{2, "VW 1001;"}, std::pair{4, "EO 1001;"}}) {
    SCOPED_TRACE(call);
    F10 f;
    // The same file is reopened under the alias "firm"; the column's block finds CODE by name, so
    // it reads the reopened table.
    xb::table::work_areas().close(xb::table::current_table().number());
    ASSERT_TRUE(xb::testing::use(f.dir.file("T.DBF"), "firm", false, false, {f.dir.file("TCODE")}));
    f.c.script().wait(0.1).key(xb::key::f_key(10)).wait(0.1).key(xb::key::f_key(9));
    for (int i = 0; i < downs; ++i) f.c.script().wait(0.1).key("Down");
    f.c.script().wait(0.1).key("Enter").wait(0.1).key("Esc");
    H_POPUPWINDOW(f.browse);
    for (const char* item : {"Vizualizare            Alt V", "Vizualizare Observatii      ",
                             "Pagina Web                  ", "Modificare             Alt M",
                             "Modificare Observatii  Alt N", "Adaugare               Alt A", "Stergere               Alt S"}) {
      EXPECT_TRUE(f.offers(item)) << item << "\n" << f.menu;
    }
    EXPECT_EQ(f.calls, call);
  }
}

TEST(F10Menu, TheBrowseHelpRowNamesItsKeys) {
  for (const bool enter : {false, true}) {
    F10 f;
    if (enter) H_SETEXITKEY(f.browse, H_NEWKEY(Value(xb::key::kEnter), "", returning(Value(true))));
    // F10 is not pressed here, so the picture is of the browse itself with its help row.
    f.c.script().key(xb::key::f_key(9)).wait(0.1).key("Esc");
    H_POPUPWINDOW(f.browse);
    const std::string want = std::string("Shift F1-ajutor, F1-ajutor filtru, F10-meniu, ") +
                             (enter ? "ENTER-acceptare, " : "") + "ESC-revenire";
    EXPECT_NE(f.menu.find(want), std::string::npos) << f.menu;
  }
}

}  // namespace
}  // namespace ui::browse
