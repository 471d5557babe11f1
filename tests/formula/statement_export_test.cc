// EXPORTSIT: a statement's values to DBF (read back with python3-dbfread)
// and to spreadsheet XML (read with pugixml), and the journal lines of the
// layouts and data it refuses, with no half file left behind.
#include "formula/statement_export.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>

#include "export_fixture.h"
#include "framework/services/error_handler.h"
#include "print/xlsxml.h"
#include "xbase/filesystem.h"
#include "xbase/table/areas.h"

namespace formula {
namespace {

using testing::ExportFixture;
using xb::Value;

TEST(ExportSit, DbfFieldByField) {
  ExportFixture f;
  f.good_statement();
  f.area("drdb").go_to(2);
  std::vector<std::string> journal;
  ASSERT_TRUE(EXPORTSIT(f.request("DBF", "A001.DBF"), journal));
  EXPECT_EQ(journal, std::vector<std::string>{"*** A001 rd 0001 col 4: valoare prea mare (*********)"});
  EXPECT_EQ(f.area("drdb").recno(), 2u);  // put back
  // Header byte 29: the code page 852 driver, which readers decode by.
  EXPECT_EQ(xb::testing::read_bytes(f.dir.file("A001.DBF")).at(29), '\x64');
  const std::string script = f.dir.file("read.py");
  xb::testing::write_bytes(script,
                           "import sys, dbfread\n"
                           "t = dbfread.DBF(sys.argv[1])\n"
                           "print(','.join(t.field_names))\n"
                           "for r in t:\n"
                           "    print('|'.join(repr(v) for v in r.values()))\n");
  const std::string out =
      xb::testing::run_command("/usr/bin/python3 " + script + " " + f.dir.file("A001.DBF") + " 2>&1");
  EXPECT_EQ(out,
            "PER,SIT_COD,RND_COD,RND_TIT1,RND_TIT2,RND_TIT3,RND_TIT4,DENUMIRE,VALOARE_03,VALOARE_04,DATA\n"
            "'Anul 2024'|'A001'|'0001'|'Capital'|'subscris'|''|''|'Firma & <co>'|1234.5|None|"
            "datetime.date(2024, 3, 5)\n"
            "'Anul 2024'|'A001'|'0002'|'Rezerve'|''|''|''|''|-2.5|None|None\n");
}

TEST(ExportSit, XmlWithHeaderLinesAndCaptions) {
  ExportFixture f;
  f.good_statement();
  std::vector<std::string> journal;
  ASSERT_TRUE(EXPORTSIT(f.request("XLSXML", "A001.XML"), journal));
  EXPECT_EQ(journal, std::vector<std::string>{"*** A001 rd 0001 col 4: valoare prea mare (*********)"});
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file(f.dir.file("A001.XML").c_str()));
  pugi::xml_node table = d.child("Workbook").child("Worksheet").child("Table");
  std::vector<std::vector<std::string>> rows;
  for (pugi::xml_node r : table.children("Row")) {
    rows.emplace_back();
    for (pugi::xml_node c : r.children("Cell")) rows.back().push_back(c.child("Data").text().get());
  }
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(std::string(table.attribute("ss:ExpandedRowCount").value()), "6");
  EXPECT_EQ(rows[0][0], "Demo SRL, CIF:RO123");
  EXPECT_EQ(rows[1][0], "Data:31/12/2024 10:15");
  EXPECT_EQ(rows[2][0], "A001 --> Bilant / Anul 2024");
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Titlu", "Nr.rd.", "Denumire", "Valoare-03", "Valoare-04", "Data"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Capital\nsubscris", "0001", "Firma & <co>", "1234.50", "*********",
                                               "2024-03-05T00:00:00.000"}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{"Rezerve", "0002", "", "-2.50", "", ""}));
}

// Numbers reach the sheet digit for digit, rounded to the column's
// decimals without a double on the way: 18 significant digits stay as
// stored (a double would give 123456789012345.67 as ...345.66 or ...345.70).
TEST(ExportSit, XmlNumbersKeepEveryDigit) {
  ExportFixture f;
  f.title("A001", "0000");
  f.data("A001", "0001", "Mare");
  f.values("A001", "0001", {"", "", "123456789012345.67", "-999999999999999.995", ""});
  std::vector<std::string> journal;
  ASSERT_TRUE(EXPORTSIT(f.request("XLSXML", "A001.XML"), journal));
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file(f.dir.file("A001.XML").c_str()));
  pugi::xml_node row;  // the last row: the data row
  for (pugi::xml_node r : d.child("Workbook").child("Worksheet").child("Table").children("Row")) row = r;
  std::vector<std::pair<std::string, std::string>> cells;
  for (pugi::xml_node c : row.children("Cell")) {
    cells.emplace_back(c.child("Data").attribute("ss:Type").value(), c.child("Data").text().get());
  }
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[3], (std::pair<std::string, std::string>{"Number", "123456789012345.67"}));
  EXPECT_EQ(cells[4], (std::pair<std::string, std::string>{"Number", "-1000000000000000.00"}));
}

TEST(ExportSit, RefusedLayoutsAndDataLeaveNoFile) {
  struct Case {
    const char* what;
    std::function<void(ExportFixture&)> make;
    std::string line;
  };
  const Case cases[] = {
      {"no description", [](ExportFixture&) {}, "*** A001 -nu exista descriere pentru situatia selectata !"},
      {"first row a data row",
       [](ExportFixture& f) { f.data_row_first(); },
       "*** A001 -fisierul RINDEF.DBF este distrus !"},
      {"title rows that differ",
       [](ExportFixture& f) {
         f.good_statement();
         f.title("A001", "0003", "Alta data");
       },
       "*** A001 -situatie cu rinduri de titlu diferite. Export nepermis!"},
      {"no values",
       [](ExportFixture& f) { f.without_values(); },
       "*** A001 -situatia nu contine date. Executati Extragere!"},
      {"row codes out of step",
       [](ExportFixture& f) { f.rows_out_of_step(); },
       "*** A001 -baza de date este incoerenta!"},
      {"values beyond the description",
       [](ExportFixture& f) {
         f.title("A001", "0000");
         f.data("A001", "0001", "x");
         f.values("A001", "0001", {});
         f.values("A001", "0002", {});
       },
       "*** A001 -baza de date este incoerenta!"},
  };
  for (const Case& c : cases) {
    for (const char* format : {"DBF", "XLSXML"}) {
      ExportFixture f;
      c.make(f);
      f.title("A002", "0000");  // another statement after it
      std::vector<std::string> journal;
      const std::string file = std::string("OUT.") + format;
      EXPECT_FALSE(EXPORTSIT(f.request(format, file), journal)) << c.what;
      EXPECT_EQ(journal, std::vector<std::string>{c.line}) << c.what << " " << format;
      EXPECT_FALSE(std::filesystem::exists(f.dir.file(file))) << c.what << " " << format;
      // The writer is free for the next statement.
      std::string message;
      EXPECT_FALSE(print::H_EXPXLSXML(Value("-"), {}, {}, Value(f.dir.file(file)), message));
      EXPECT_EQ(message, "Cod:140.Erorare secventa de apel h_ExpXlsXml() !");
    }
  }
}

// A disk that fills up: the files whose name holds `name` take no byte past
// `capacity` (their header fits, their records do not all).
class FillingFileSystem final : public xb::PosixFileSystem {
 public:
  FillingFileSystem(std::string name, std::int64_t capacity) : name_(std::move(name)), capacity_(capacity) {}
  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (fd >= 0 && path.find(name_) != std::string::npos) fds_.push_back(fd);
    return fd;
  }
  int close(int fd) override {
    fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
    return PosixFileSystem::close(fd);
  }
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    if (full(fd, offset, n)) return -ENOSPC;
    return PosixFileSystem::pwrite(fd, buf, n, offset);
  }
  long write(int fd, const void* buf, std::size_t n) override {
    if (full(fd, seek(fd, 0, SEEK_CUR), n)) return -ENOSPC;
    return PosixFileSystem::write(fd, buf, n);
  }

 private:
  bool full(int fd, std::int64_t offset, std::size_t n) const {
    return std::find(fds_.begin(), fds_.end(), fd) != fds_.end() &&
           offset + static_cast<std::int64_t>(n) > capacity_;
  }
  std::string name_;
  std::int64_t capacity_;
  std::vector<int> fds_;
};

// A write error inside the DBF export (a full disk, at the first record or
// at a later one) ends that statement's export with its journal line and
// no file under its name nor beside it; the program and the run go on.
TEST(ExportSit, AWriteErrorIsJournalledAndLeavesNoFile) {
  for (std::int64_t capacity : {400, 800}) {
    SCOPED_TRACE(capacity);
    ExportFixture f(std::make_unique<FillingFileSystem>("FULL.DBF", capacity));
    services::install_error_handler();
    f.good_statement();
    std::vector<std::string> journal;
    EXPECT_FALSE(EXPORTSIT(f.request("DBF", "FULL.DBF"), journal));
    ASSERT_FALSE(journal.empty());
    EXPECT_TRUE(journal.back().starts_with("*** A001 -eroare la scrierea fisierului de export:")) << journal.back();
    // The file named is the export's, not the temporary it was written under.
    EXPECT_TRUE(journal.back().ends_with(f.dir.file("FULL.DBF") + ". Export nereusit!")) << journal.back();
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.path)) {
      EXPECT_EQ(entry.path().filename().string().find("FULL.DBF"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(xb::table::work_areas().find(std::string_view("expd")), nullptr);
    journal.clear();
    EXPECT_TRUE(EXPORTSIT(f.request("DBF", "A001.DBF"), journal));
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("A001.DBF")));
  }
}

}  // namespace
}  // namespace formula
