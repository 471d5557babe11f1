// The built-in print command of the print utility against a private CUPS
// scheduler on 127.0.0.1: a list whose path holds a blank and shell
// characters reaches the default queue byte for byte, and the messages
// file X_3 is erased afterwards.
#include <filesystem>
#include <fstream>

#include "cups_scheduler.h"
#include "framework/services/catalog.h"
#include "print/print_utility.h"
#include "print_fixture.h"

namespace print {
namespace {

using testing::CupsScheduler;
using testing::PrintDir;

TEST(PrintCommandCups, TheBuiltInCommandHandsThatVeryFileToTheQueue) {
  CupsScheduler cups;
  if (!cups.reason.empty()) GTEST_SKIP() << cups.reason;
  ASSERT_TRUE(cups.add_queue("Q1"));
  ASSERT_EQ(CupsScheduler::run({"lpadmin", "-d", "Q1"}).status, 0);
  PrintDir d("", "", {{"tmp", "", "TMP", "Temporar", "", {}, {}}});
  std::filesystem::create_directories(d.data + "TMP");
  ::setenv("STATION", "07", 1);
  const std::string bytes = std::string("\x1b@lista ; $(x) \r\n\f", 19) + "pagina 2";
  const std::string code = "A B;$()";
  std::ofstream(d.lists + code + ".LST", std::ios::binary) << bytes;
  const std::vector<services::GeneralCommand> commands = print_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(H_LPRAW(d.lists + code + ".LST", d.data + "TMP/PRINT07.LST"));
  EXPECT_EQ(cups.captured("Q1", bytes.size()), bytes);
  EXPECT_TRUE(std::filesystem::exists(d.lists + code + ".LST"));
  // The whole command: the list file of a row, X_3 erased after.
  std::ofstream(d.lists + "JURNAL.LST", std::ios::binary) << "jurnal\n";
  ListRow row;
  row.code = "JURNAL";
  EXPECT_TRUE(run_print_command(commands[0], row));
  EXPECT_NE(cups.captured("Q1", bytes.size() + 7).find("jurnal\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(d.data + "TMP/PRINT07.LST"));
  ::unsetenv("STATION");
}

}  // namespace
}  // namespace print
