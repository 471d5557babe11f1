/*
 * Checks the file manager on a small scratch tree under a headless console. Created builds and
 * paints the window without running it, so a test can read entries and title straight from the
 * window. run_fileman runs the manager on keys already queued in the console's script and gives
 * back the chosen path, or "" after Esc. The keys have to be queued before the run: a run that
 * still wants a key when the script is empty ends in xb::ScriptExhausted, whose dump holds the
 * screen at that moment.
 */
#include "framework/ui/file_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "framework/ui/drivers.h"
#include "framework/ui/list_window.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "xbase/compile.h"
#include "xbase/filesystem.h"
#include "xbase/term/headless_terminal.h"

namespace ui {
namespace {

using testing::Console;
using testing::ScratchDir;
namespace fs = std::filesystem;

void touch(const std::string& path, std::size_t size = 0) { xb::testing::write_bytes(path, std::string(size, 'x')); }

// The tree of the tests: directories b and A, files z.txt, a.dbf, GRSD.DBF.
struct Tree : ScratchDir {
  Tree() {
    fs::create_directory(file("b"));
    fs::create_directory(file("A"));
    touch(file("z.txt"), 3);
    touch(file("a.dbf"));
    touch(file("GRSD.DBF"));
    // The sparse file takes the size column past 100,000,000, where it changes to megabytes,
    // without writing that many bytes.
    fs::resize_file(file("GRSD.DBF"), 123456789);  // sparse
  }
};

// A file manager created (not run) on `start`; its entries' names.
struct Created {
  // The fourth element of the state is the start text; the sixth asks for an extra element in the
  // entries, which only the last test turns on.
  explicit Created(const std::string& start, const Value& right = Value())
      : state(make_record({Value(1), Value(1), Value(0), Value(start), Value(""), Value(false)})) {
    window = Window(H_NEWFILEMAN("", Value(2), Value(1), Value(20), right, Value(), Value(), state));
    H_CREATEWINDOW(window.value());
  }
  // Reads the second data slot of the window, an array of entries counted from 1 whose first
  // element is the name.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    const Value entries = window.data_at(2);
    for (std::size_t i = 1; i <= length(entries); ++i) out.push_back(element(element(entries, i), 1).str());
    return out;
  }
  Value state;
  // Holds a nil window until the constructor's body assigns the real one, which needs state to
  // exist first.
  Window window{Value()};
};

std::string screen_text(const Console& c) {
  std::string out;
  for (int r = 0; r < 25; ++r) out += c.row_text(r) + "\n";
  return out;
}

std::string run_fileman(Console& c, const std::string& start) {
  (void)c;
  return H_FILEMAN(Value(2), Value(1), Value(20), start);
}

TEST(FileManager, OrderMasksAndRoot) {
  Console c;
  Tree t;
  // Directories come before files, and case is ignored within both groups: "a.dbf" stands before
  // "GRSD.DBF", which plain byte order would put first.
  EXPECT_EQ(Created(t.path).names(), (std::vector<std::string>{"..", "A", "b", "a.dbf", "GRSD.DBF", "z.txt"}));
  // Masks are lower-cased and match whatever the case on disk.
  Created dbf(t.path + "/*.DBF");
  // The mask filters files only. Directories stay listed, or there would be no way to walk on from
  // here.
  EXPECT_EQ(dbf.names(), (std::vector<std::string>{"..", "A", "b", "a.dbf", "GRSD.DBF"}));
  EXPECT_EQ(dbf.window.title(), t.path + "/*.dbf");
  EXPECT_EQ(Created(t.path + "/*.txt").names(), (std::vector<std::string>{"..", "A", "b", "z.txt"}));
  const std::vector<std::string> root = Created("/").names();
  ASSERT_FALSE(root.empty());
  // The root has no parent, so its list starts with a real entry.
  EXPECT_NE(root.front(), "..");
  EXPECT_NE(std::find(root.begin(), root.end(), "usr"), root.end());

  // What the rows show: names, "dir", sizes (megabytes from 100,000,000).
  Created shown(t.path);
  const std::string screen = screen_text(c);
  EXPECT_NE(screen.find("     dir"), std::string::npos);
  // 123456789 / 1048576 is 117.7, shown cut down to 117.
  EXPECT_NE(screen.find("    117M"), std::string::npos) << screen;
  EXPECT_NE(screen.find("       3"), std::string::npos);
}

TEST(FileManager, StartTexts) {
  Console c;
  Tree t;
  const fs::path was = fs::current_path();
  // Relative start texts are resolved against the current directory, which belongs to the whole
  // process. The checks below are EXPECT, not ASSERT, because an ASSERT that fails would return
  // before the old directory is put back.
  fs::current_path(t.path);
  struct {
    std::string start;
    std::vector<std::string> names;
    std::string title;
  } cases[] = {
      {"", {"..", "A", "b", "a.dbf", "GRSD.DBF", "z.txt"}, t.path + "/*"},
      {"*.txt", {"..", "A", "b", "z.txt"}, t.path + "/*.txt"},
      {"A/../b/..", {"..", "A", "b", "a.dbf", "GRSD.DBF", "z.txt"}, t.path + "/*"},
      {"a*b/x", {"..", "A", "b", "a.dbf", "GRSD.DBF", "z.txt"}, t.path + "/*"},  // malformed: here, every file
      {t.path + "/missing/*.txt", {".."}, t.path + "/missing/*.txt"},  // well formed, missing: only ".."
  };
  for (const auto& k : cases) {
    Created m(k.start);
    EXPECT_EQ(m.names(), k.names) << k.start;
    EXPECT_EQ(m.window.title(), k.title) << k.start;
  }
  fs::current_path(was);
}

TEST(FileManager, WalkingAndChoosing) {
  Console c;
  Tree t;
  fs::create_directory(t.file("A/inner"));
  touch(t.file("A/inner/f.txt"));
  const std::string here = fs::current_path();
  // Down to "A", Enter enters it; Down to "inner", Ctrl Enter chooses it.
  c.script().key("Down").key("Enter").key("Down").key(xb::key::kCtrlEnter);
  // The cursor starts on ".." in a newly entered directory, so one Down reaches "inner". Plain
  // Enter would have opened it; Ctrl Enter returns its path.
  EXPECT_EQ(run_fileman(c, t.path), t.path + "/A/inner");
  // Alt Enter on a directory, Enter on a file, Esc.
  c.script().key("Down").key(xb::key::kAltEnter);
  EXPECT_EQ(run_fileman(c, t.path), t.path + "/A");
  c.script().key("End").key("Enter");
  EXPECT_EQ(run_fileman(c, t.path), t.path + "/z.txt");
  c.script().key("Down").key("Esc");
  EXPECT_EQ(run_fileman(c, t.path), "");
  // Into A and back up with "..", then into b and Enter on ".." again.
  c.script().key("Down").key("Enter").key("Enter").key("End").key("Enter");
  // Down and Enter open A, the next Enter takes ".." back up, and End then lands on z.txt, the
  // last entry of the tree.
  EXPECT_EQ(run_fileman(c, t.path), t.path + "/z.txt");
  EXPECT_EQ(fs::current_path(), here);  // the process never changed directory
}

TEST(FileManager, LinksOddNamesAndUnreadableDirectories) {
  Console c;
  Tree t;
  fs::create_directories(t.file("elsewhere/deep"));
  // A link to a directory is sorted with the directories, while a link to nothing is listed as a
  // file.
  fs::create_directory_symlink(t.file("elsewhere/deep"), t.file("A/shortcut"));
  fs::create_symlink(t.file("nothing"), t.file("A/dangling"));
  const std::string odd = "n\xFFme \x01 x.txt";
  touch(t.file("A/" + odd));
  // The literal is split because "c" is a hex digit and would be read as part of the \x98 escape.
  const std::string utf8 = "\xC8\x98" "coal\xC4\x83.txt";  // "Școală" starts with S comma below
  touch(t.file("A/" + utf8));
  const std::string longest(200, 'L');
  touch(t.file("A/" + longest));

  Created a(t.file("A"));
  // The name starting with byte C8 sorts after the ASCII ones, which the End and Up keys below
  // rely on.
  EXPECT_EQ(a.names(), (std::vector<std::string>{"..", "shortcut", "dangling", longest, odd, utf8}));
  const std::string screen = screen_text(c);
  // A name too wide for its column is cut, with "..." in front of the letters that are kept.
  EXPECT_NE(screen.find("..." + std::string(45, 'L')), std::string::npos) << screen;

  // The link is entered as a directory; ".." goes back the way we came.
  c.script().key("Down").key("Enter").key("Home").key("Enter").key("Down").key(xb::key::kAltEnter);
  // If ".." followed the link's target it would lead to "elsewhere", and Down would then choose
  // "elsewhere/deep".
  EXPECT_EQ(run_fileman(c, t.file("A")), t.file("A/shortcut"));
  // The chosen path keeps the name's bytes.
  c.script().key("End").key("Up").key("Enter");
  EXPECT_EQ(run_fileman(c, t.file("A")), t.file("A/" + odd));
  c.script().key("End").key("Enter");
  EXPECT_EQ(run_fileman(c, t.file("A")), t.file("A/" + utf8));

  // A directory that cannot be read shows only ".."; going back works.
  auto faulty = std::make_unique<xb::FaultyFileSystem>();
  // The error is injected in the file system layer, since permission bits do not stop a test run
  // as root.
  faulty->fail("/b", EACCES);
  xb::rt().set_fs(std::move(faulty));
  Created b(t.file("b"));
  EXPECT_EQ(b.names(), (std::vector<std::string>{".."}));
  c.script().key("Enter").key("End").key("Enter");
  EXPECT_EQ(run_fileman(c, t.file("b")), t.file("z.txt"));
}

TEST(FileManager, LongPathsInTheTitleAreCut) {
  Console c;
  ScratchDir s;
  std::string too_long = s.path;
  // 500 times 10 characters gives 5000, more than Linux's PATH_MAX of 4096.
  for (int i = 0; i < 500; ++i) too_long += "/directory";
  Created beyond(too_long + "/*.txt");  // over PATH_MAX: only ".."
  EXPECT_EQ(beyond.names(), (std::vector<std::string>{".."}));

  std::string deep = s.path;
  // The += inside the call makes each directory inside the one before: 6 times 27 adds 162
  // characters to the scratch path.
  for (int i = 0; i < 6; ++i) fs::create_directory(deep += "/directory_with_a_long_name");
  Created m(deep + "/*.txt");
  const std::string title = m.window.title();
  EXPECT_EQ(title.substr(0, 4), ".../");
  EXPECT_EQ(title.substr(title.size() - 6), "/*.txt");
  // The cut takes the front of the path, so the mask stays readable, and the title has to fit
  // between the two side borders.
  EXPECT_LE(static_cast<int>(title.size()), m.window.right() - m.window.left() - 1);
}

TEST(FileManager, StoredExpressionsAndTheHelpRow) {
  Console c;
  Tree t;
  xb::rt().vars.declare_public("P", Value(t.path + "/*.txt"));
  c.script().key("End").key("Enter");
  // Called from expression text, with the start taken from a PUBLIC variable, as a stored
  // expression would do it.
  EXPECT_EQ(xb::eval_text("H_FILEMAN(2, 1, 20, P)").str(), t.path + "/z.txt");
  c.script().key("Esc");
  EXPECT_EQ(xb::eval_text("H_FILEMAN(2, 1, 20, P)").str(), "");
  Created m(t.path);
  EXPECT_EQ(m.window.at(Window::kHelpRow).str(), "Shift F1-ajutor, Alt Enter sau Enter-acceptare, ESC-revenire");
  xb::rt().state<platform::Edition>().linux_utility = true;
  Created u(t.path);
  EXPECT_EQ(u.window.at(Window::kHelpRow).str(), "Shift F1-ajutor, Alt Enter sau Enter-acceptare, ESC-revenire");
}

// Entering a directory: "Asteptati !" stands only while it is read; then
// the help row is back.
TEST(FileManager, TheHelpRowIsBackAfterEnteringADirectory) {
  Console c;
  Tree t;
  c.script().key("Down").key("Enter");
  // Stays in place if the manager returns without waiting for a key, and then fails the check
  // below with a telling text.
  std::string screen = "(nothing waited for a key)";
  try {
    run_fileman(c, t.path);
  } catch (const xb::ScriptExhausted& e) {
    screen = e.dump;
  }
  // The search starts before the final newline, so it finds the one that ends the row above: in
  // "a\nb\n" it leaves "b\n".
  const std::string bottom = screen.substr(screen.rfind('\n', screen.size() - 2) + 1);
  EXPECT_NE(bottom.find("Alt Enter sau Enter-acceptare"), std::string::npos) << screen;
  EXPECT_EQ(bottom.find("Asteptati"), std::string::npos) << screen;
}

TEST(FileManager, HelpRescanAndTheExtraElement) {
  Console c;
  Tree t;
  std::string page;
  // The picture is taken at 1.5, between opening the second help page at 1 and the Esc keys at 2,
  // while the page is still up.
  c.clock->at(1.5, [&] { page = screen_text(c); });
  c.script().key("Shift+F1").at(1).key("Down").key("Enter").at(2).key("Esc").key("Esc");
  EXPECT_EQ(run_fileman(c, t.path), "");
  EXPECT_NE(page.find("Taste de navigare"), std::string::npos) << page;
  EXPECT_NE(page.find("Enter      - pe catalog: vizualizare catalog"), std::string::npos) << page;
  EXPECT_NE(page.find("PgUp, PgDn - pagina sus, jos"), std::string::npos) << page;

  Value state = make_record({Value(1), Value(1), Value(0), Value(t.path + "/*.txt"), Value(""), Value(true)});
  Window w(H_NEWFILEMAN("", Value(2), Value(1), Value(20), Value(), Value(), Value(), state));
  H_CREATEWINDOW(w.value());
  EXPECT_EQ(length(element(w.data_at(2), 2)), 6u);  // every entry gets a sixth element
  touch(t.file("new.txt"));
  H_RESCANFMAN(w.value());
  // "..", A, b, new.txt and z.txt: the rescan reads the directory again under the same mask.
  EXPECT_EQ(ListState(w.state()).count(), 5);
  EXPECT_NE(screen_text(c).find("new.txt"), std::string::npos);
}

}  // namespace
}  // namespace ui
