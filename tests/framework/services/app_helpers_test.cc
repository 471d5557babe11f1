/*
 * Checks how a program's kind is told from its first bytes, how a directory tree is removed, how
 * the mark of a menu moves and how help columns are read. Each test builds a ServiceRuntime before
 * its first service call, and the file tests work inside a TempDir.
 */
#include "framework/services/app_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/services/program_type.h"
#include "framework/services/service_fixture.h"
#include "framework/services/state_dir_fixture.h"
#include "framework/services/tree_delete.h"
#include "framework/ui/pull_down.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using testing::ServiceRuntime;
using xb::Value;

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(ProgramType, KindsFromTheFirstBytes) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  // The stub is 38 characters long, so in pe.exe it fills bytes 62 to 99, inside the first 120.
  // The dos.exe and elf cases are exactly 120 bytes (2 + 118 and 4 + 116) and still get a kind;
  // short.exe has the same stub but stops at 100 bytes and stays U.
  const std::string stub = "This program cannot be run in DOS mode";
  const struct {
    const char* name;
    std::string bytes;
    const char* kind;
  } cases[] = {
      {"pe.exe", "MZ" + std::string(60, '\x90') + stub + std::string(40, '\0'), "W"},
      {"dos.exe", "MZ" + std::string(118, 'x'), "D"},
      {"elf", "\x7f" "ELF" + std::string(116, '\x01'), "L"},
      {"short.exe", "MZ" + std::string(60, ' ') + stub, "U"},  // 100 bytes
      {"text.txt", std::string(200, 'a'), "U"},
      // The stub beyond the first 120 bytes does not count.
      {"late.exe", "MZ" + std::string(118, 'x') + stub, "D"},
  };
  for (const auto& c : cases) {
    write(dir.path + "/" + c.name, c.bytes);
    EXPECT_EQ(H_PROGTYPE(dir.path + "/" + c.name), c.kind) << c.name;
  }
  EXPECT_EQ(H_PROGTYPE(dir.path), "U");
  EXPECT_EQ(H_PROGTYPE(dir.path + "/missing"), "U");
  EXPECT_EQ(xb::eval_text("H_PROGTYPE('" + dir.path + "/elf')").str(), "L");
}

TEST(TreeDelete, RemovesTheTreeButNeverALinkTarget) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string root = dir.path + "/tree";
  const std::string outside = dir.path + "/outside";
  fs::create_directories(root + "/a/b/c");
  fs::create_directories(outside);
  write(root + "/f.txt", "x");
  write(root + "/a/b/c/g.txt", "y");
  write(outside + "/keep.txt", "k");
  fs::create_directory_symlink(outside, root + "/a/link");
  // fs::exists follows links and would report this one as absent, yet it must be removed as an
  // entry or root could not be emptied.
  fs::create_symlink(dir.path + "/nowhere", root + "/dangling");
  EXPECT_TRUE(X_DELTREE(Value(root + "/")));
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
  EXPECT_TRUE(X_DELTREE(Value(root)));  // already gone

  write(dir.path + "/file", "f");
  const char* cwd_probe = "probe.txt";
  const fs::path was = fs::current_path();
  // The working directory belongs to the whole process, so it is moved into the TempDir for the
  // refusals and put back before dir is destroyed.
  fs::current_path(dir.path);
  write(cwd_probe, "p");
  for (const Value& refused : {Value(dir.path + "/file"), Value(""), Value("/"), Value(3), Value()}) {
    EXPECT_FALSE(X_DELTREE(refused)) << refused.type_letter();
  }
  EXPECT_TRUE(fs::exists(dir.path + "/probe.txt"));  // "" never meant the current directory
  EXPECT_TRUE(fs::exists(dir.path + "/file"));
  fs::current_path(was);
}

TEST(AppHelpers, MenuMarkAndHelpColumns) {
  ServiceRuntime t;
  Value items(xb::make_array({ui::H_NEWPCMD(Value(" Unu")), ui::H_NEWPCMD(Value("\x10" "Doi")),
                              ui::H_NEWPCMD(Value(" Trei"))}));
  // The position counts from 1. The first character of an item is its mark column: the mark moves
  // from Doi to Trei, and the returned text leaves that column out.
  EXPECT_EQ(X_MARCPDOPT(items, 3), "Trei");
  EXPECT_EQ(items.arr().items[0].arr().items[0].str(), " Unu");
  EXPECT_EQ(items.arr().items[1].arr().items[0].str(), " Doi");
  EXPECT_EQ(items.arr().items[2].arr().items[0].str(), "\x10" "Trei");

  testing::StateDir d("[COLOANE]\r\nLISTA = {\"Cod Fiscal\", 3, \"DEN\"}\r\nTEXT = \"cod\"\r\n");
  const Value cols = X_READ_HLPCOL("COLOANE", "LISTA");
  ASSERT_EQ(cols.arr().items.size(), 2u);
  // Blanks go and letters become lower case; the number 3 in the list is dropped, which leaves two
  // columns from three entries.
  EXPECT_EQ(cols.arr().items[0].str(), "codfiscal");
  EXPECT_EQ(cols.arr().items[1].str(), "den");
  EXPECT_TRUE(X_READ_HLPCOL("COLOANE", "TEXT").arr().items.empty());
  EXPECT_TRUE(X_READ_HLPCOL("COLOANE", "LIPSA").arr().items.empty());
}

}  // namespace
}  // namespace services
