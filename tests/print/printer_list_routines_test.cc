// GETPRINTERS and GETDEFAULTPRINTER as stored expressions call them, over
// this workstation's printer list file in the "tmp" directory (blank lines
// and the last line's end are no records).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/printers.h"
#include "print/print_dialog.h"
#include "print_fixture.h"
#include "support/scoped_env.h"
#include "xbase/compile.h"

namespace print {
namespace {

std::string printers_text(const xb::Value& v) {
  if (!v.is_array()) return v.str_or("?");
  std::string out = "{";
  for (const xb::Value& e : v.arr().items) out += (out.size() > 1 ? "," : "") + printers_text(e);
  return out + "}";
}

TEST(PrinterListRoutines, NamesRecordsAndTheDefaultFromTheWorkstationsFile) {
  const xb::testing::ScopedEnv station("STATION", "PC07");
  testing::PrintDir d("", "", {{"tmp", "", "TMP", "Temporar", "", {}, {}}});
  std::filesystem::create_directories(d.data + "TMP");
  EXPECT_EQ(printer_list_path(), d.data + "TMP/PRINTR07.TXT");
  std::ofstream(printer_list_path(), std::ios::binary) << "P1;x;LOCAL;y;N\r\n\r\nP2;x;NET;y;D\n\nP3;x;LOCALX;y;D\r\n";
  platform::forget_printer_list();
  EXPECT_EQ(printers_text(xb::eval_text("GETPRINTERS()")), "{P1,P2,P3}");
  EXPECT_EQ(printers_text(xb::eval_text("GETPRINTERS(.T., .T.)")), "{{P1,x,LOCAL,y},{P3,x,LOCALX,y}}");
  EXPECT_EQ(printers_text(xb::eval_text("GETPRINTERS(.F., .T.)")), "{P1,P3}");
  EXPECT_EQ(xb::eval_text("GETDEFAULTPRINTER()").str(), "P2");

  // A line of four fields empties the list; the list read first stays.
  std::ofstream(printer_list_path(), std::ios::binary) << "P1;x;LOCAL;y;N\nP2;x;NET;y;D\nP3;x;LOCAL;y\n";
  EXPECT_EQ(printers_text(xb::eval_text("GETPRINTERS()")), "{P1,P2,P3}");
  platform::forget_printer_list();
  EXPECT_EQ(printers_text(xb::eval_text("GETPRINTERS()")), "{}");
  EXPECT_EQ(xb::eval_text("GETDEFAULTPRINTER()").str(), "");
  platform::forget_printer_list();
}

}  // namespace
}  // namespace print
