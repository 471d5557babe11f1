// Reading the list catalog `lst` for the print utility: one row as plain
// values, the path of its list file, and the PRIVATE edit buffer
// LST_<field> of stored expressions (LST_INIT, LST_READ, LST_WRITE).
//
// A row's numbers are clamped to 0-9999 (PG_WIDTH, PG_LEN, PG_NB, LSEQ), so
// a damaged row cannot ask for a negative or huge range; nothing is written
// back. The list file is <directory of `lst`> + trimmed code + ".LST", built
// only when the trimmed code is a valid file name (not empty, only letters,
// digits and $%'_@{}!#()&); any other code names no file.
//
// LST_INIT fills LST_<field> of every field of the current work area with
// its blank value (texts of the field's width, an empty date, 0, false);
// LST_READ copies the current row into them until the update counter read
// before the copy equals the one read after; LST_WRITE copies them into
// the current row (the caller holds its lock). The variables are assigned
// where visible, else made PRIVATE of the caller's frame.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace print {

struct ListRow {
  std::string appl;     // APPL_CODE, trimmed
  std::string code;     // LISTCODE, trimmed
  std::string name;     // LISTNAME, trimmed
  xb::Value date;       // LDATE
  std::string time;     // LTIME
  int width = 0;        // PG_WIDTH
  int length = 0;       // PG_LEN
  int pages = 0;        // PG_NB
  std::string printer;  // LPRT (as stored)
  std::string paper;    // LPAP (as stored)
  int lseq = 0;         // LSEQ
};

// The current row of the area (an empty row past the end).
ListRow read_list_row(xb::table::WorkArea& a);

// The full path of a list's file, "" when the code is not a file name.
std::string list_file_path(const std::string& code);

void LST_INIT();
void LST_READ();
void LST_WRITE();

void register_list_catalog_functions(xb::Registry& r);

}  // namespace print
