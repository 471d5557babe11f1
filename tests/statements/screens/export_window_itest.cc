// The export window at the keyboard without the office program: the entry
// refused without a current group, and a selective DBF export of group A
// whose journal is shown in the viewer.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "xbase/compile.h"

namespace statements::screens {
namespace {

TEST(ExportWindow, NoCurrentGroup) {
  testing::Demo d;
  d.keys("");
  const std::string refused = d.screen_when_waiting([] { xb::eval_text("XXX()"); });
  EXPECT_NE(refused.find("Grupa nu este initializata !"), std::string::npos) << refused;
}

TEST(ExportWindow, SelectiveDbfShowsTheJournal) {
  testing::Demo d;
  d.keys("Enter\nRight\nRight\nEnter\nLeft\nEnter\nwait 5\nEsc\nEsc\n");  // group A extracted
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  // " Operatii ", "Export situatii", " Da "; " Export selectiv ", " DBF"; F1 opens the file manager on the
  // proposed directory (Esc leaves it); the proposed directory.
  d.snapshots();
  d.keys("Right\nRight\nEnter\nEnter\nLeft\nEnter\nRight\nRight\nEnter\nDown\nDown\nEnter\nF10\nF1\nF10\nEsc\nEnter\n");
  const std::string journal = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  EXPECT_NE(journal.find("Export selectiv in DBF"), std::string::npos) << journal;
  EXPECT_NE(journal.find("Catalog destinatie: " + d.dir.path + "/EXPORT"), std::string::npos) << journal;
  EXPECT_NE(d.shot(0).find("Export selectiv in DBF"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(0).find("se exporta in catalogul:" + d.dir.path + "/EXPORT"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(0).find("A --> Situatii financiare anuale"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(1).find(d.dir.path + "/EXPORT/*"), std::string::npos) << d.shot(1);  // the file manager
  for (const char* code : {"A001", "A002", "A003"}) {
    EXPECT_NE(journal.find(std::string("    ") + code + " -situatia a fost exportata"), std::string::npos) << journal;
    EXPECT_TRUE(std::filesystem::exists(d.dir.path + "/EXPORT/" + code + ".DBF")) << code;
  }
}

}  // namespace
}  // namespace statements::screens
