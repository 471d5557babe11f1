// The external-file prompt: accepted names and texts, refused names, the
// remembered name and the titles; the file manager as its F1 help.
#include "framework/services/external_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "framework/ui/keys.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/keys.h"

namespace services {
namespace {

using ui::testing::Console;
using xb::Value;

struct Prompt {
  Console c;
  xb::testing::TempDir dir;
  std::string screen;  // the screen when F9 was pressed
  Prompt() {
    std::ofstream(dir.file("a.txt"), std::ios::binary) << "linia 1\r\nlinia 2\r\n";
    std::filesystem::create_directory(dir.file("sub"));
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(Value(xb::key::f_key(9)), "", ui::native([this](std::span<const Value>) {
                                      screen = c.term.dump();
                                      return Value();
                                    })));
  }
};

TEST(ExternalFile, AcceptsOnlyAReadableFile) {
  const struct {
    const char* typed;  // "" keeps the default
    bool name_only;
    bool accepted;
    const char* result;  // with "@" for the directory
    const char* shown;   // a text on the screen at F9
  } cases[] = {
      {"", true, true, "@/a.txt", "Cale si nume fisier:"},
      {"", false, true, "linia 1\r\nlinia 2\r\n", "IMPORT DIN FISIER EXTERN"},
      {"@/lipsa.txt", true, false, "", "Fisier INEXISTENT !"},
      {"@/sub", true, false, "", "Fisier INEXISTENT !"},
  };
  for (const auto& k : cases) {
    Prompt p;
    const std::string at = p.dir.path;
    auto with_dir = [&](std::string s) {
      if (const auto i = s.find('@'); i != std::string::npos) s.replace(i, 1, at);
      return s;
    };
    if (*k.typed) {
      p.c.script().keys(with_dir(k.typed)).key("Enter").key(xb::key::f_key(9)).key("Esc").key("Esc");
    } else {
      p.c.script().key(xb::key::f_key(9)).key("Enter");
    }
    std::string result = "nimic";
    EXPECT_EQ(X_READEXTFILE(result, Value(), Value(at + "/a.txt"), k.name_only), k.accepted) << k.typed;
    EXPECT_EQ(result, k.accepted ? with_dir(k.result) : "nimic") << k.typed;
    EXPECT_NE(p.screen.find(k.shown), std::string::npos) << p.screen;
  }
}

TEST(ExternalFile, TheNameIsRememberedAndTheSubjectTitles) {
  Prompt p;
  std::string result;
  p.c.script().key("Enter");
  ASSERT_TRUE(X_READEXTFILE(result, Value("TITLU"), Value(p.dir.file("a.txt")), true));
  p.c.script().key(xb::key::f_key(9)).key("Enter");
  ASSERT_TRUE(X_READIMPFILE(result, "BALANTA ", Value(), true));  // no default: the last name stays
  EXPECT_EQ(result, p.dir.file("a.txt"));
  EXPECT_NE(p.screen.find("IMPORT BALANTA DIN FISIER EXTERN"), std::string::npos) << p.screen;
  p.c.script().key("Enter");
  ASSERT_TRUE(X_READEXTFILE(result, Value(), Value("  "), true));  // a blank default replaces nothing
  EXPECT_EQ(result, p.dir.file("a.txt"));
}

TEST(ExternalFile, TheFileManagerTypesTheChosenFileIntoTheField) {
  Prompt p;
  std::ofstream(p.dir.file("b.txt")) << "b";
  // F1 opens the file manager in the directory of a.txt; End and Enter
  // choose the last file (b.txt); Enter accepts it.
  p.c.script().key("F1").key("End").key(xb::key::f_key(9)).key("Enter").key("Enter");
  std::string result;
  ASSERT_TRUE(X_READEXTFILE(result, Value(), Value(p.dir.file("a.txt")), true));
  EXPECT_EQ(result, p.dir.file("b.txt"));
  EXPECT_NE(p.screen.find("sub"), std::string::npos) << p.screen;

  // A network path of depth 0 only beeps: the name stays.
  std::string name = "\\\\server";
  EXPECT_TRUE(X_GPATHHELP(name));
  EXPECT_EQ(name, "\\\\server");
}

}  // namespace
}  // namespace services
