// The destination dialog's checks and proposals.
#include "formula/export_destination.h"

#include <gtest/gtest.h>

#include "framework/services/catalog.h"
#include "support/test_runtime.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/variables.h"

namespace formula {
namespace {

TEST(ExportDestination, FileAndDirectoryChecks) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  // An existing plain file, used below to show that X_PATHVALID accepts directories and not files.
  xb::testing::write_bytes(dir.file("OLD.XML"), "x");
  struct Case {
    std::string path, format, message;
  };
  // The extension must fit the format and the directory must exist, but the file need not. The
  // bare directory path has no trailing slash, so its last part could pass for a file name; it is
  // refused because a directory exists there.
  const std::vector<Case> files = {
      {dir.file("A001.XML"), "XLSXML", ""},
      {dir.file("a001.xml"), "XLSXML", ""},  // the extension in either case
      {dir.file("A001"), "DBF", ""},         // added later
      {dir.file("A001.XLS"), "XLS", ""},
      {dir.file("A001.XML"), "DBF", "Extensie fisier incorecta !"},
      {dir.file("A001.TXT"), "XLS", "Extensie fisier incorecta !"},
      {dir.file("NU/A001.XML"), "XLSXML", "Catalog inexistent !"},
      {dir.path + "/", "XLSXML", "Nume fisier absent !"},
      {dir.path, "XLSXML", "Nume fisier absent !"},  // an existing directory
      {"", "XLSXML", "Cale de acces + nume fisier incorect !"},
      {dir.file(std::string(100, 'A') + ".XML"), "XLSXML", ""},
  };
  for (const Case& c : files) EXPECT_EQ(NUMEVALID(c.path, c.format), c.message) << c.path;
  // A directory is accepted with or without the closing slash. A missing one, a plain file and an
  // empty path share one message.
  EXPECT_EQ(X_PATHVALID(dir.path), "");
  EXPECT_EQ(X_PATHVALID(dir.path + "/"), "");
  EXPECT_EQ(X_PATHVALID(dir.file("NU")), "Catalog inexistent/neaccesibil !");
  EXPECT_EQ(X_PATHVALID(dir.file("OLD.XML")), "Catalog inexistent/neaccesibil !");
  EXPECT_EQ(X_PATHVALID(""), "Catalog inexistent/neaccesibil !");
  // X_PATH cuts the file name off a .dbf path and keeps the slash, while an .XML path comes back
  // whole.
  EXPECT_EQ(X_PATH(dir.file("A001.dbf")), dir.path + "/");
  EXPECT_EQ(X_PATH(dir.file("A001.XML")), dir.file("A001.XML"));
}

TEST(ExportDestination, ProposedFromTheExportDirectory) {
  xb::testing::TestRuntime t;
  services::declare_catalog();
  EXPECT_EQ(proposed_destination("XLSXML", "1", "A001"), "");  // no "bexp": blank
  xb::PrivateFrame frame;
  frame.declare("fil_bexp", xb::Value());
  services::H_NEWALIAS("bexp", "/date/EXPORT/", "X", xb::Value("Export"), {}, {}, {}, {});
  // The format decides the extension. With "S", XLS still proposes a file, while XLSXML and DBF
  // propose the directory itself, without its closing slash.
  EXPECT_EQ(proposed_destination("XLSXML", "1", "A001"), "/date/EXPORT/A001.XML");
  EXPECT_EQ(proposed_destination("DBF", "1", "A002"), "/date/EXPORT/A002.DBF");
  EXPECT_EQ(proposed_destination("XLS", "S", "A"), "/date/EXPORT/A.XLS");
  EXPECT_EQ(proposed_destination("XLS", "1", "A003"), "/date/EXPORT/A003.XLS");
  EXPECT_EQ(proposed_destination("XLSXML", "S", "A"), "/date/EXPORT");
  EXPECT_EQ(proposed_destination("DBF", "S", "A"), "/date/EXPORT");
}

}  // namespace
}  // namespace formula
