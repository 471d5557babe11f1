// Ctrl F1 on the demo, headless: the notes file opens in the editor
// (overwriting), typed text is saved with Ctrl W with the file's TABs and
// lone-LF line ends kept; Esc writes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

TEST(NotesEdit, CtrlF1EditsAndSavesTheNotesFile) {
  xb::testing::TempDir root;
  const std::string demo = root.path + "/demo";
  ASSERT_TRUE(testing::make_demo_without_engine_notes(demo));
  const std::string notes = demo + "/VARMOLT.NOT";
  std::ofstream(notes, std::ios::binary) << "Notite\n\tcu tab\n";
  const testing::Run esc = testing::run_headless(testing::varmolt_binary(), {demo},
                                                 "Ctrl+F1\nwait 0.3\n\"abc\"\nEsc\nwait 0.3\nEsc\nEnter\n");
  EXPECT_EQ(esc.code, 0) << esc.dump;
  EXPECT_EQ(xb::testing::read_bytes(notes), "Notite\n\tcu tab\n");
  const testing::Run typed = testing::run_headless(testing::varmolt_binary(), {demo}, "Ctrl+F1\nwait 0.3\n\"abc\"\n");
  EXPECT_NE(typed.dump.find("abcite"), std::string::npos) << typed.dump;
  EXPECT_NE(typed.dump.find("    cu tab"), std::string::npos) << typed.dump;
  const testing::Run saved = testing::run_headless(
      testing::varmolt_binary(), {demo}, "Ctrl+F1\nwait 0.3\n\"abc\"\nCtrl+W\nwait 0.3\nEsc\nEnter\n");
  EXPECT_EQ(saved.code, 0) << saved.dump;
  EXPECT_EQ(xb::testing::read_bytes(notes), "abcite\n\tcu tab\n");
}

// Alt B, then F2 and the arrows draw a single-line box over the text; Ctrl W
// saves the markup and the box characters (code page 437 bytes).
TEST(NotesEdit, MarkupAndABoxDrawnWithTheArrows) {
  xb::testing::TempDir root;
  const std::string demo = root.path + "/demo";
  ASSERT_TRUE(testing::make_demo_without_engine_notes(demo));
  const std::string notes = demo + "/VARMOLT.NOT";
  std::ofstream(notes, std::ios::binary) << "\n\n\n";
  const testing::Run r = testing::run_headless(
      testing::varmolt_binary(), {demo},
      "Ctrl+F1\nwait 0.3\nAlt+B\nF2\nRight\nRight\nDown\nDown\nLeft\nLeft\nUp\nUp\nCtrl+W\nwait 0.3\nEsc\nEnter\n");
  EXPECT_EQ(r.code, 0) << r.dump;
  // chr(15) typed first; the box drawn from the column after it.
  EXPECT_EQ(xb::testing::read_bytes(notes), "\x0f\xc4\xc4\xbf\n \xb3 \xb3\n \xc0\xc4\xd9\n");
}

}  // namespace
}  // namespace shell
