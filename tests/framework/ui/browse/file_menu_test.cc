// The browse run with a menu bar (H_FILEMENU) on the headless screen: the
// hand-over of keys between the two, Enter on a browse line running the
// bar's highlighted command on that record, Left/Right moving the bar while
// the browse has the cursor, the ways out, and the function keys of the
// browse reached from either window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse_support.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/term/keys.h"

namespace ui::browse {
namespace {

using xb::Value;

struct FileMenu {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  std::vector<std::string> ran;  // "<command> <CODE>"
  Value browse, bar;

  FileMenu() {
    testing::codes_table(dir);
    testing::load_colours(dir);
    const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
    const Value name = xb::eval_text("H_NEWFCOLUMN('NAME                ', {|| NAME}, , , {|v, t| H_FNAME(v, t)})");
    browse = H_NEWFILEWINDOW("", Value(6), Value(), Value(), Value(), Value("CODURI"), Value(),
                             make_record({code, name}), Value());
    bar = H_NEWMENUBAR("", Value(1), Value(), Value(), Value(), Value(), Value(),
                       make_record({H_NEWBCMD(Value(" Unu "), command("Unu")), H_NEWBCMD(Value(" Doi "), command("Doi")),
                                    H_NEWBCMD(Value(" Gata "), native([](auto) { return Value(false); }))}),
                       Value());
  }
  Value command(const std::string& name) {
    return native([this, name](std::span<const Value>) {
      ran.push_back(name + " " + xb::eval_text("CODE").str());
      return Value(true);
    });
  }
  Value run() { return H_FILEMENU(browse, bar, Value()); }
};

TEST(FileMenu, EnterOnALineRunsTheHighlightedCommandOnIt) {
  FileMenu f;
  f.c.script().key("Down").key("Down").key("Enter").key("Right").key("Down").key("Enter").key("Esc");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(f.ran, (std::vector<std::string>{"Unu 1003", "Doi 1004"}));
  EXPECT_EQ(f.c.tones(150), 0);
}

TEST(FileMenu, TypedFilterThenTheBarMovesFromTheBrowse) {
  FileMenu f;
  // Left from the first command wraps to the last, whose action ends.
  f.c.script().keys("2").key("Down").key("Left").key("Enter");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_TRUE(f.ran.empty());
  // The state survives: the same windows again start on "2002" and " Gata ".
  f.c.script().key("Left").key("Left").key("Enter").key("Esc");  // Gata, Doi, Unu
  f.run();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"Unu 2002"}));
}

TEST(FileMenu, EscInTheBrowseEndsAndFunctionKeysSeeTheCurrentRecord) {
  FileMenu f;
  std::string seen;
  H_SETFUNCKEY(f.browse, H_NEWKEY(Value(xb::key::f_key(10)), "F10        - Meniu",
                                  native([&seen](std::span<const Value>) {
                                    seen += xb::eval_text("CODE").str() + ";";
                                    return Value();
                                  })));
  f.c.script().key("PgDn").key("F10").key("Down").key("F10").key("Esc");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(seen, "1009;1010;");  // the last line (9 lines) after PgDn, then one down
  EXPECT_FALSE(active_window().is_array());  // the caller's state: no window active
}

TEST(FileMenu, TheBarsHelpRowNamesTheFilterHelp) {
  FileMenu f;
  std::string help;
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", native([&](std::span<const Value>) {
                            help = f.c.row_text(24);
                            return Value();
                          })));
  f.c.script().key(xb::key::f_key(9)).key("Esc");
  f.run();
  EXPECT_NE(help.find("Shift F1-ajutor, F1-ajutor filtru, ENTER-acceptare, ESC-revenire"), std::string::npos) << help;
}

}  // namespace
}  // namespace ui::browse
