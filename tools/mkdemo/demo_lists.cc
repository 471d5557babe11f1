/*
 * Writes two paged text lists into LISTE, then the table that catalogues them, then that table's
 * indexes. Page counts are given once for the text and once for the catalog row, so a change to
 * one has to be matched in the other. The indexes come last because they are built from rows
 * already in the table.
 */
#include "mkdemo/demo_lists.h"

#include <stdexcept>

#include "framework/services/table_layouts.h"
#include "mkdemo/demo_dir.h"
#include "xbase/date.h"
#include "xbase/io/files.h"

namespace mkdemo {

namespace {

// The form feed goes between pages and not after the last one, so 5 pages hold 4 form feeds.
std::string demo_list_pages(int pages, const char* title, const char* line_end) {
  std::string s;
  for (int p = 1; p <= pages; ++p) {
    if (p > 1) s += '\f';
    s.append(title).append(" - pagina ").append(std::to_string(p)).append(line_end);
    for (int l = 1; l <= 3; ++l) {
      s.append("  rindul ").append(std::to_string(l)).append(" al paginii ").append(std::to_string(p)).append(line_end);
    }
  }
  return s;
}

// A nonzero `lseq` also fills LPRT and LPAP; with 0 both are empty.
Row demo_list_row(const char* appl, const char* code, const char* name, xb::Date date, const char* time, int pages,
                  int lseq) {
  return {{"APPL_CODE", xb::Value(appl)}, {"LISTCODE", xb::Value(code)}, {"LISTNAME", xb::Value(name)},
          {"LDATE", xb::Value(date)},     {"LTIME", xb::Value(time)},    {"PG_WIDTH", xb::Value(80)},
          {"PG_LEN", xb::Value(66)},      {"PG_NB", xb::Value(pages)},   {"LPRT", xb::Value(lseq ? "MATRICE" : "")},
          {"LPAP", xb::Value(lseq ? "CONT" : "")}, {"LSEQ", xb::Value(lseq)}, {"NB_UPD", xb::Value(0)}};
}

}  // namespace

void make_demo_lists(const std::string& dir) {
  const std::string lists = dir + "/LISTE/";
  // The hex escape stops before `@`, which is no hex digit, so this is two bytes and BILANT gets
  // LSEQ 2.
  const std::string init = "\x1b@";
  if (!xb::io::memo_write(lists + "BILANT.LST", init + demo_list_pages(5, "Bilant", "\r\n")) ||
      !xb::io::memo_write(lists + "JURNAL.LST", demo_list_pages(3, "Jurnal", "\n"))) {
    throw std::runtime_error("cannot write the demo lists");
  }
  write_table(lists + "LST.DBF", services::layouts::lst(),
              {demo_list_row("B", "BILANT", "Bilant prescurtat", xb::Date::from_ymd(2026, 11, 30), "09:15", 5,
                             static_cast<int>(init.size())),
               demo_list_row("", "JURNAL", "Jurnal de inchidere", xb::Date::from_ymd(2026, 11, 28), "16:40", 3, 0),
               demo_list_row("B", "VECHE", "Lista stearsa de pe disc", xb::Date::from_ymd(2026, 10, 1), "08:00", 2,
                             0)});
  for (const CatalogRow& row : demo_catalog()) {
    if (row.alias != "lst") continue;
    // `keys` is read at the same positions as `indexes`, so the catalog row needs a key for each
    // index name.
    for (std::size_t i = 0; i < row.indexes.size(); ++i) {
      write_index(lists + "LST.DBF", lists + row.indexes[i] + ".NTX", row.keys[i]);
    }
  }
}

}  // namespace mkdemo
