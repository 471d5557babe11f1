#include "print/viewer/text_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/mouse.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/term/keys.h"

namespace print::viewer {
namespace {

using ui::testing::Console;
using ui::testing::ScratchDir;

// The first text row of H_VIEWFILE's window (rows 1 to 23, framed, titled)
// and its title row.
constexpr int kFirstRow = 4;
constexpr int kTitleRow = 2;
constexpr int kRows = 19;

void register_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_viewer_functions(*xb::process_registry()); });
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string numbered(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

// Screens taken by F2 (a global key, so it runs inside the viewer's loop),
// and what F3 does to the file meanwhile.
struct Viewer {
  Viewer() {
    register_once();
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(2)), "", ui::native([this](std::span<const xb::Value>) {
      std::vector<std::string> rows;
      for (int r = 0; r < xb::screen().rows(); ++r) rows.push_back(c.row_text(r));
      shots.push_back(rows);
      cursor.emplace_back(xb::screen().row(), xb::screen().col());
      return xb::Value();
    })));
  }
  // The text on a row of the last screen taken, right-trimmed, from column 1.
  std::string text(int row, std::size_t shot = 0) const {
    std::string s = shots.at(shot).at(static_cast<std::size_t>(row)).substr(1, 78);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  Console c;
  std::vector<std::vector<std::string>> shots;
  std::vector<std::pair<int, int>> cursor;
};

TEST(TextWindow, PagesToTheEndAndShowsTheStatus) {
  Viewer v;
  ScratchDir dir;
  const std::string path = dir.file("list.txt");
  write(path, numbered(100));
  v.c.script().key("F2").key("PgDn").key("F2").key("Ctrl+PgDn").key("F2").key("Ctrl+PgUp").key("Up").key("Esc");
  EXPECT_FALSE(H_VIEWFILE(path, xb::Value("Lista"), xb::Value(80), xb::Value(60), ""));
  ASSERT_EQ(v.shots.size(), 3u);
  EXPECT_EQ(v.text(kFirstRow, 0), "line 1");
  EXPECT_EQ(v.text(kFirstRow + kRows - 1, 0), "line 19");
  EXPECT_EQ(v.text(kFirstRow, 1), "line 19");  // the last line became the first
  EXPECT_EQ(v.text(kFirstRow + kRows - 1, 2), "line 100");
  // Status on the title row: line 100 of pages of 60 is line 40 of page 2.
  EXPECT_NE(v.shots[2][kTitleRow].find("Pag:    2 Lin:   40 Col:   1"), std::string::npos) << v.shots[2][kTitleRow];
  EXPECT_EQ(v.cursor[2], (std::pair<int, int>{kFirstRow + kRows - 1, 1}));
  EXPECT_EQ(v.c.tones(150), 1);  // Up at the top of the text
  EXPECT_NE(v.shots[0][24].find("Shift F1-ajutor, Enter-terminare, ESC-abandon"), std::string::npos);
}

// The screen where the viewer waits for a key the script no longer has.
std::string screen_at_wait(const std::string& path) {
  try {
    H_VIEWFILE(path, xb::Value("T"), xb::Value(80), xb::Value(60), "");
  } catch (const xb::ScriptExhausted& e) {
    return e.dump;
  }
  return "(the viewer returned)";
}

TEST(TextWindow, SearchFindsEveryCaseInTurn) {
  Viewer v;
  ScratchDir dir;
  const std::string path = dir.file("s.txt");
  std::string text = "inceput\r\nun TOTAL aici\r\n";
  for (int i = 0; i < 60; ++i) text += "-\r\n";
  text += "Total general\r\n";
  write(path, text);
  v.c.script().key("Ctrl+Q").keys("total").key("Enter").key("F2");
  v.c.script().key("Ctrl+Q").key("Enter").key("F2");
  v.c.script().key("Ctrl+Q").key("Enter");
  const std::string at_end = screen_at_wait(path);
  ASSERT_EQ(v.shots.size(), 2u);
  EXPECT_EQ(v.cursor[0], (std::pair<int, int>{kFirstRow + 1, 4}));
  // The second lies beyond the screen: brought onto the cursor row.
  EXPECT_EQ(v.cursor[1], (std::pair<int, int>{kFirstRow + 1, 1}));
  EXPECT_EQ(v.text(kFirstRow + 1, 1), "Total general");
  EXPECT_NE(at_end.find("Text negasit"), std::string::npos) << at_end;
}

TEST(TextWindow, FileChangedOrGoneWhileViewed) {
  Viewer v;
  ScratchDir dir;
  const std::string path = dir.file("c.txt");
  write(path, numbered(100));
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(3)), "", ui::native([&](std::span<const xb::Value>) {
    write(path, "alt text\r\n");
    return xb::Value();
  })));
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(4)), "", ui::native([&](std::span<const xb::Value>) {
    std::filesystem::remove(path);
    return xb::Value();
  })));
  v.c.script().key("PgDn").key("F3").key("Down").key("Space").key("F2");
  v.c.script().key("F4").key("Down").key("Space").key("F2").key("PgDn").key("Esc");
  EXPECT_FALSE(H_VIEWFILE(path, xb::Value("Schimbat"), xb::Value(80), xb::Value(60), ""));
  ASSERT_EQ(v.shots.size(), 2u);
  EXPECT_EQ(v.text(kFirstRow, 0), "alt text");  // reloaded from the start
  EXPECT_EQ(v.text(kFirstRow + 1, 0), "");
  EXPECT_EQ(v.text(kFirstRow, 1), "");  // the view is empty
  EXPECT_EQ(v.c.tones(150), 3);  // Down after the reload (one line), Down and PgDn without the file

  // The messages, where they wait for a key.
  write(path, numbered(100));
  v.c.script().key("F3").key("Down");
  EXPECT_NE(screen_at_wait(path).find("Modificari de alt utilizator !"), std::string::npos);
  write(path, numbered(100));
  v.c.script().key("F4").key("Down");
  EXPECT_NE(screen_at_wait(path).find("Eroare fisier: " + path), std::string::npos);
}

TEST(TextWindow, FreezeKeepsTheTopRowsAndLeftColumns) {
  Viewer v;
  ScratchDir dir;
  const std::string path = dir.file("f.txt");
  write(path, numbered(100));
  v.c.script().key("Ctrl+Down").key("Ctrl+Down").key("Ctrl+Right").key("Ctrl+Right").key("Ctrl+Right");
  v.c.script().key("Ctrl+Home").key("PgDn").key("Right").key("F2").key("Ctrl+L").key("F2").key("Esc");
  EXPECT_FALSE(H_VIEWFILE(path, xb::Value("Blocat"), xb::Value(80), xb::Value(60), ""));
  ASSERT_EQ(v.shots.size(), 2u);
  // Frozen rows stay; every row keeps its three frozen columns and goes on
  // from column 5 after Right.
  EXPECT_EQ(v.text(kFirstRow, 0), "lin 1");
  EXPECT_EQ(v.text(kFirstRow + 1, 0), "lin 2");
  EXPECT_EQ(v.text(kFirstRow + 2, 0), "lin 19");
  EXPECT_EQ(v.cursor[0], (std::pair<int, int>{kFirstRow + 2, 4}));
  EXPECT_EQ(v.text(kFirstRow + 2, 1), "line 3");  // Ctrl L: from the start, released
  EXPECT_EQ(v.cursor[1], (std::pair<int, int>{kFirstRow, 1}));
}

TEST(TextWindow, MouseButtonsWheelAndTheOperationsMenu) {
  Viewer v;
  v.c.mouse_on();
  ScratchDir dir;
  const std::string path = dir.file("m.txt");
  write(path, numbered(100));
  const xb::Value settings = ui::make_record({xb::Value(), xb::Value(4), xb::Value(false)});
  const xb::Value w = H_NEWTEXTWINDOW("", xb::Value(), xb::Value(), xb::Value(), xb::Value(), xb::Value("Mouse"),
                                      xb::Value(), xb::Value("FILE:" + path), settings);
  ui::H_CREATEWINDOW(w);
  std::optional<ui::MouseZone> page_down, menu;
  const xb::Value zones = ui::Window(w).zones();
  for (std::size_t i = 1; i <= ui::length(zones); ++i) {
    const ui::MouseZone z(ui::element(zones, i));
    if (z.id() == "D") page_down = z;
    if (z.id() == "m") menu = z;
  }
  ui::H_DESTROYWINDOW(w);
  ASSERT_TRUE(page_down && menu);

  // The wheel scrolls two lines, ">>" pages; "Op" opens the menu, whose
  // second command freezes (the cursor is not at the top-left corner).
  v.c.script().wheel(false, 5, 10).wheel(false, 5, 10).key("F2");
  v.c.script().click(page_down->top(), page_down->left()).key("F2");
  v.c.script().key("Ctrl+Down").key("Ctrl+Right").click(menu->top(), menu->left()).key("Down").key("Enter");
  v.c.script().key("PgUp").key("F2").key("F10").key("Esc").key("Esc");
  EXPECT_FALSE(ui::H_POPUPWINDOW(w).logical());
  ASSERT_EQ(v.shots.size(), 3u);
  const int first = kFirstRow;
  EXPECT_EQ(v.text(first, 0), "line 3");
  EXPECT_EQ(v.text(first, 1), "line 21");  // 19 rows: the last line became the first
  EXPECT_EQ(v.text(first, 2), "line 21");  // frozen
  EXPECT_EQ(v.text(first + 1, 2), "line 22");
  EXPECT_EQ(v.c.tones(150), 1);  // PgUp at the freeze limit
}

TEST(TextWindow, EmptyFileAndStoredExpressions) {
  Viewer v;
  ScratchDir dir;
  const std::string path = dir.file("gol.txt");
  write(path, "");
  v.c.script().key("Down").key("PgDn").key("Ctrl+PgDn").key("End").key("Enter");
  xb::rt().vars.declare_public("CPATH", xb::Value(path));
  EXPECT_TRUE(xb::eval_text("H_VIEWFILE(CPATH, 'Gol', 80, 66, '')").logical());
  EXPECT_EQ(v.c.tones(150), 4);

  // An item that is no file name: the message, an empty view.
  v.c.script().key("Space").key("Down").key("Esc");
  const xb::Value w = H_NEWTEXTWINDOW("", xb::Value(), xb::Value(), xb::Value(), xb::Value(), xb::Value(""),
                                      xb::Value(), xb::Value("nume.txt"), xb::Value());
  EXPECT_FALSE(ui::H_POPUPWINDOW(w).logical());
  EXPECT_EQ(v.c.tones(150), 5);

  // A directory, a missing file, a file without read rights: the message,
  // then an empty view where keys beep.
  const std::string locked = dir.file("fara_drept.txt");
  write(locked, "secret\r\n");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  for (const std::string& bad : {dir.path, dir.file("lipsa.txt"), locked}) {
    if (bad == locked && ::access(locked.c_str(), R_OK) == 0) continue;  // running with every right
    const int beeps = v.c.tones(150);
    v.c.script().key("Space").key("PgDn").key("F2").key("Esc");
    const std::size_t before = v.shots.size();
    EXPECT_FALSE(H_VIEWFILE(bad, xb::Value("Rau"), xb::Value(80), xb::Value(60), ""));
    ASSERT_EQ(v.shots.size(), before + 1) << bad;
    EXPECT_EQ(v.text(kFirstRow, before), "");
    EXPECT_EQ(v.c.tones(150), beeps + 1);
    EXPECT_NE(screen_at_wait(bad).find("Eroare fisier: " + bad), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace print::viewer
