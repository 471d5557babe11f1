// H_EDITFILE's read and save: an unchanged text writes nothing, the file's
// line-end style and every TAB and NUL survive, a too long text and a full
// disk leave the file byte-identical, another station's save meanwhile is
// never overwritten (two processes racing: one wins, the other is told), and
// a file that cannot be read opens no window.
#include "print/edit_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/services/blanks.h"
#include "platform/clipboard.h"
#include "framework/services/register.h"
#include "framework/ui/register.h"
#include "print/job.h"
#include "print/register.h"
#include "xbase/functions.h"
#include "print/print_dialog.h"
#include "print/print_object.h"
#include "print_fixture.h"
#include "xbase/filesystem.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/text_buffer.h"
#include "framework/ui/keys.h"
#include "xbase/term/headless_terminal.h"
#include "framework/ui/window.h"
#include "xbase/io/files.h"

namespace print {
namespace {

using xb::Value;

struct EditDir {
  EditDir() { path = dir.path + "/NOTE.TXT"; }
  void write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
  std::string bytes() const { return xb::testing::read_bytes(path); }
  xb::testing::TempDir dir;
  std::string path;
};

TEST(EditFileSave, WhatIsWritten) {
  struct Case {
    const char* what;
    std::string original;
    std::string edited;  // CR LF between lines, as the window gives it
    EditSave result;
    std::string file;    // afterwards
  };
  const std::string nul_tab = std::string("a\tb\0c\x17", 6);
  const std::vector<Case> cases = {
      {"unchanged", "x\r\ny", "x\r\ny", EditSave::kUnchanged, "x\r\ny"},
      {"LF file stays LF", "one\ntwo\n", "one\r\ntwo!\r\n", EditSave::kSaved, "one\ntwo!\n"},
      {"lone CR file stays CR", "one\rtwo\r", "one\r\ntwo!\r\n", EditSave::kSaved, "one\rtwo!\r"},
      {"mixed ends become CR LF", "one\r\ntwo\n", "one\r\ntwo!\r\n", EditSave::kSaved, "one\r\ntwo!\r\n"},
      {"TAB, NUL and chr(23) kept", nul_tab, nul_tab + "!", EditSave::kSaved, nul_tab + "!"},
      {"too long", "short", std::string(kEditFileMaxLength + 1, 'x'), EditSave::kTooLong, "short"},
      {"just at the limit", "short", std::string(kEditFileMaxLength, 'y'), EditSave::kSaved,
       std::string(kEditFileMaxLength, 'y')},
  };
  for (const Case& c : cases) {
    xb::testing::TestRuntime t;
    EditDir d;
    d.write(c.original);
    ::chmod(d.path.c_str(), 0640);
    ReadFile r = read_for_edit(d.path);
    ASSERT_EQ(r.error, 0) << c.what;
    EXPECT_EQ(r.bytes, c.original) << c.what;
    struct stat before {};
    ::stat(d.path.c_str(), &before);
    EXPECT_EQ(save_edited_file(d.path, r.bytes, r.identity, in_file_style(r.bytes, c.edited)), c.result) << c.what;
    EXPECT_EQ(d.bytes(), c.file) << c.what;
    struct stat after {};
    ::stat(d.path.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << c.what;
    if (c.result != EditSave::kSaved) {
      EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.what;
    }
  }
}

// The window gives its text with CR LF between lines: it is the file
// unchanged whatever the file's own line ends were; any other byte changed,
// added or taken away is an edit, written in the file's style.
TEST(EditFileSave, TheTextTheFileOpenedAsWritesNothing) {
  struct Case {
    std::string original, edited;
    std::optional<std::string> written;
  };
  const std::vector<Case> cases = {
      {"", "", std::nullopt},
      {"a\nb\n", "a\r\nb\r\n", std::nullopt},
      {"a\rb", "a\r\nb", std::nullopt},
      {"a\n\rb\r\n", "a\r\n\r\nb\r\n", std::nullopt},
      {std::string("\0\t\x8d\n", 4), std::string("\0\t\x8d\r\n", 5), std::nullopt},
      {"a\nb\n", "a\r\nb", "a\nb"},
      {"a\nb", "a\r\nb\r\n", "a\nb\n"},
      {"ab", "a", "a"},
      {"a", "ab", "ab"},
      {"a\r\n", "a\r", "a\r"},
      {"", "\r\n", "\r\n"},
      {"\n", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(edited_file_bytes(c.original, c.edited), c.written) << c.original;
}

TEST(EditFileSave, AFullDiskLeavesTheOldFile) {
  xb::testing::TestRuntime t;
  EditDir d;
  d.write("old text\r\n");
  auto fs = std::make_unique<xb::FaultyFileSystem>();
  fs->fill(".~");  // the temporary beside the file cannot grow
  xb::rt().set_fs(std::move(fs));
  ReadFile r = read_for_edit(d.path);
  EXPECT_EQ(save_edited_file(d.path, r.bytes, r.identity, "new text that is longer\r\n"), EditSave::kWriteFailed);
  EXPECT_EQ(d.bytes(), "old text\r\n");
  for (const auto& e : std::filesystem::directory_iterator(d.dir.path)) {
    EXPECT_EQ(e.path().filename(), "NOTE.TXT") << "no temporary left";
  }
}

TEST(EditFileSave, AnotherStationsSaveMeanwhileIsNeverOverwritten) {
  xb::testing::TestRuntime t;
  EditDir d;
  d.write("base\r\n");
  ReadFile mine = read_for_edit(d.path);
  // Rewritten in place, the same length, and replaced by rename: both seen.
  for (bool in_place : {true, false}) {
    d.write("base\r\n");
    mine = read_for_edit(d.path);
    if (in_place) {
      std::fstream f(d.path, std::ios::in | std::ios::out | std::ios::binary);
      f << "BASE";
    } else {
      ASSERT_TRUE(xb::io::memo_write(d.path, "theirs\r\n"));
    }
    const std::string theirs = d.bytes();
    EXPECT_EQ(save_edited_file(d.path, mine.bytes, mine.identity, "mine\r\n"), EditSave::kChangedMeanwhile);
    EXPECT_EQ(d.bytes(), theirs);
  }
  // A save updates the identity: the next save of the same window goes on.
  d.write("base\r\n");
  mine = read_for_edit(d.path);
  EXPECT_EQ(save_edited_file(d.path, mine.bytes, mine.identity, "one\r\n"), EditSave::kSaved);
  EXPECT_EQ(save_edited_file(d.path, "one\r\n", mine.identity, "two\r\n"), EditSave::kSaved);
  EXPECT_EQ(d.bytes(), "two\r\n");
}

// Two processes read the same file and save at once, many times: each round
// one save wins and the other is told; the file always holds one of the two
// texts whole.
TEST(EditFileSave, TwoStationsSavingAtOnce) {
  EditDir d;
  constexpr int kRounds = 5;
  auto station = [&](char who) {
    return [&, who](const xb::testing::Station::Channel& ch) {
      for (int i = 0; i < kRounds; ++i) {
        if (ch.hear() != 'r') return;
        ReadFile r = read_for_edit(d.path);
        ch.say('R');
        if (ch.hear() != 's') return;
        const std::string text = std::string(4000, who) + std::to_string(i) + "\r\n";
        const EditSave s = save_edited_file(d.path, r.bytes, r.identity, text);
        ch.say(s == EditSave::kSaved ? 'w' : s == EditSave::kChangedMeanwhile ? 'l' : 'x');
      }
    };
  };
  xb::testing::Station a(station('A'));
  xb::testing::Station b(station('B'));
  for (int i = 0; i < kRounds; ++i) {
    d.write("start\r\n");
    a.say('r');
    b.say('r');
    ASSERT_EQ(a.hear(), 'R');
    ASSERT_EQ(b.hear(), 'R');
    a.say('s');
    b.say('s');
    const char ra = a.hear();
    const char rb = b.hear();
    EXPECT_TRUE((ra == 'w' && rb == 'l') || (ra == 'l' && rb == 'w')) << i << ": " << ra << rb;
    const std::string now = d.bytes();
    const std::string winner = std::string(4000, ra == 'w' ? 'A' : 'B') + std::to_string(i) + "\r\n";
    EXPECT_EQ(now, winner) << i;
  }
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

TEST(EditFile, AFileThatCannotBeReadOpensNoWindow) {
  testing::PrintDir p;
  EditDir d;
  const std::vector<std::string> paths = {d.dir.path + "/MISSING.TXT", d.dir.path, "/dev/null"};
  for (const std::string& path : paths) {
    EXPECT_NE(read_for_edit(path).error, 0) << path;
    p.t.terminal->script().key("Enter");
    EXPECT_FALSE(H_EDITFILE(path, Value(path), Value(80), Value(60), "P")) << path;
    EXPECT_NE(p.t.terminal->dump().find("Eroare DOS "), std::string::npos) << path;
    EXPECT_EQ(p.t.terminal->dump().find("Ctrl W-terminare"), std::string::npos) << path;
  }
}

// The window opens overwriting; Ins switches to inserting.
TEST(EditFile, TypedTextSavedWithCtrlW) {
  testing::PrintDir p;
  EditDir d;
  d.write("abc\tx\nc\n");
  p.t.terminal->script().keys("XY").key("Ins").keys("Z").key("Ctrl+W");
  EXPECT_TRUE(H_EDITFILE(d.path, Value("Note"), Value(80), Value(60), "P"));
  EXPECT_EQ(d.bytes(), "XYZc\tx\nc\n");
  // Esc writes nothing.
  p.t.terminal->script().keys("ZZ").key("Esc");
  EXPECT_FALSE(H_EDITFILE(d.path, Value("Note"), Value(80), Value(60), "P"));
  EXPECT_EQ(d.bytes(), "XYZc\tx\nc\n");
}

// A file whose lines end with a lone CR opens as lines and is written back
// with its lone CRs.
TEST(EditFile, ALoneCrFileKeepsItsLineEnds) {
  testing::PrintDir p;
  EditDir d;
  d.write("one\rtwo\r");
  p.t.terminal->script().key("Down").key("Ins").keys("2").key("Ctrl+W");
  EXPECT_TRUE(H_EDITFILE(d.path, Value("Note"), Value(80), Value(60), ""));
  EXPECT_EQ(d.bytes(), "one\r2two\r");
}

// Alt L and F10's "Operatii" hand the text as it stands in the window (not
// the file) to the list driver, on the print object the window asks for.
TEST(EditFile, AltLAndF10PrintTheTextBeingEdited) {
  testing::PrintDir p;
  EditDir d;
  d.write("stored\n");
  auto registry = std::make_shared<xb::Registry>();
  xb::register_runtime_functions(*registry);
  ui::register_ui_functions(*registry);
  services::register_service_functions(*registry);
  register_print_functions(*registry);
  std::vector<std::string> printed;
  std::optional<PrintObject> seen;
  registry->add("X_LIST", [&](xb::Args& a) {
    seen = PrintObject::of(a[0]);
    if (!seen || !a[2].is_block()) return Value(false);
    seen->array()->items[0] = Value("D");
    run_job(*seen, [&] { xb::eval(a[2], {}); });
    printed.push_back(xb::testing::read_bytes(p.lists + seen->code() + ".LST"));
    return Value(true);
  });
  xb::rt().registry = registry;
  xb::rt().vars.declare_public("H_APPLIDNT", Value(xb::make_array({Value("Firma"), Value("VARMOLT"), Value("1.0")})));
  p.t.terminal->script().key("Ins").keys("new ").key("Alt+L").keys("x").key("F10").key("Enter").key("Home").key("Esc");
  EXPECT_FALSE(H_EDITFILE(d.path, Value("Nota"), Value(40), Value(30), "L"));
  EXPECT_EQ(d.bytes(), "stored\n");
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_NE(printed[0].find(std::string(10, ' ') + "new stored"), std::string::npos) << printed[0];
  EXPECT_NE(printed[1].find("new xstored"), std::string::npos) << printed[1];
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->code(), "VARMOLT");
  EXPECT_EQ(seen->name(), "Nota");
  EXPECT_EQ(seen->page_length(), 32);
  EXPECT_EQ(seen->left_odd(), 10);
  EXPECT_EQ(seen->left_even(), 0);
  EXPECT_EQ(seen->width(), 40);
}

// Ctrl A, Ctrl C and Ctrl V in the window go through the clipboard the
// forms share; Ctrl X cuts.
TEST(EditFile, CopyCutAndPasteThroughTheClipboard) {
  testing::PrintDir p;
  EditDir d;
  d.write("abc\n");
  p.t.terminal->script().key("Ctrl+A").key("Ctrl+C").key("Ctrl+PgDn").key("Ctrl+V").key("Ctrl+W");
  EXPECT_TRUE(H_EDITFILE(d.path, Value("Note"), Value(80), Value(60), "P"));
  EXPECT_EQ(d.bytes(), "abc\nabc\n");
  EXPECT_EQ(platform::clipboard_text(), "abc\r\n");
  p.t.terminal->script().key("Ctrl+A").key("Ctrl+X").key("Ctrl+W");
  EXPECT_TRUE(H_EDITFILE(d.path, Value("Note"), Value(80), Value(60), "P"));
  EXPECT_EQ(d.bytes(), "");
  EXPECT_EQ(platform::clipboard_text(), "abc\r\nabc\r\n");
}

// F12, pressed while the window runs, stands for another station saving
// the file between the read and Ctrl W.
void edit_file_other_station_saves_on_f12(EditDir& d) {
  constexpr int kF12 = -41;
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(Value(kF12), "", ui::native([&d](std::span<const Value>) {
                                    EXPECT_TRUE(xb::io::memo_write(d.path, "theirs\r\n"));
                                    return Value();
                                  })));
}

// Another station saves between the read and Ctrl W (here through a global
// key pressed while the window runs): the message, the window open again on
// the user's text, and Ctrl W there refused again; the other save stands.
TEST(EditFile, ASaveRefusedReopensTheWindowOnTheUsersText) {
  testing::PrintDir p;
  EditDir d;
  d.write("base\r\n");
  edit_file_other_station_saves_on_f12(d);
  p.t.terminal->script().key("Ins").keys("mine ").key("F12").key("Ctrl+W");
  p.t.terminal->script().key("Enter");  // the message
  p.t.terminal->script().key("Ctrl+W");
  p.t.terminal->script().key("Enter");
  EXPECT_THROW(H_EDITFILE(d.path, Value("Note"), Value(80), Value(60), "P"), xb::ScriptExhausted);
  EXPECT_EQ(d.bytes(), "theirs\r\n");
  const std::string shown = p.t.terminal->dump();
  EXPECT_NE(shown.find("mine base"), std::string::npos) << shown;
}

// While the refusal is shown, the window stands under it with the user's
// text (the message does not leave the user looking at the screen below).
TEST(EditFile, TheRefusalShowsOverTheUsersText) {
  testing::PrintDir p;
  EditDir d;
  d.write("base\r\n");
  edit_file_other_station_saves_on_f12(d);
  p.t.terminal->script().key("Ins").keys("mine ").key("F12").key("Ctrl+W");
  EXPECT_THROW(H_EDITFILE(d.path, Value("Note"), Value(80), Value(60), "P"), xb::ScriptExhausted);
  const std::string shown = p.t.terminal->dump();
  EXPECT_NE(shown.find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"), std::string::npos) << shown;
  EXPECT_NE(shown.find("mine base"), std::string::npos) << shown;
}

TEST(FormatHelp, ShownInAViewingMemoWindow) {
  testing::PrintDir p;
  ASSERT_TRUE(xb::io::memo_write(p.lists + "FORMAT.HLP", "Densitati: 10 cpi\r\nFormat: A4\r\n\x1a"));
  EXPECT_THROW(X_VIEWFORMAT(), xb::ScriptExhausted);
  const std::string shown = p.t.terminal->dump();
  EXPECT_NE(shown.find("FORMAT.HLP"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Densitati: 10 cpi"), std::string::npos) << shown;
  std::error_code ec;
  std::filesystem::remove(p.lists + "FORMAT.HLP", ec);
  p.t.terminal->script().key("Enter");
  X_VIEWFORMAT();
  EXPECT_NE(p.t.terminal->dump().find("Fisier negasit: "), std::string::npos);
}

}  // namespace
}  // namespace print
