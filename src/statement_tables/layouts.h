// The six statement tables as this system makes them: their fields, the
// file, index file and key expression of each, and the name users see. The
// program reads the tables by field name, so a table made elsewhere with
// more fields works as well; the widths here are those the tables define,
// and where they leave a width open (NB_UPD, the values' C01..C15) the one
// chosen here.
//
// Order 1 of every table is its key; no other order is used.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/table/dbf_format.h"

namespace statements {

using Fields = std::vector<xb::dbf::Field>;

// Width of the update counter NB_UPD (0..999).
inline constexpr int kCounterWidth = 3;
// Width of a value cell RNDB C01..C15: the widest column a title row may
// define (kMaxColumnWidth of encodings.h).
inline constexpr int kValueWidth = 99;

struct StatementTable {
  std::string_view alias;      // catalog alias, lower case
  std::string_view file;       // DBF file name without extension
  std::string_view index;      // NTX file name without extension
  std::string_view key;        // key expression of order 1
  std::string_view user_name;  // the name users see (messages, windows)
  Fields (*fields)();
};

Fields grsd_fields();  // groups: COD, DENUMIRE, CP01..CP15, NB_UPD
Fields grsi_fields();  // group initialisation: COD, CP_S, DI01..15, DS01..15, P01..15, NB_UPD
Fields sitb_fields();  // statements: COD, DENUM, UM_DEN, UM_FCT, VEXP, NB_UPD
Fields drdb_fields();  // row descriptions: CODS, CODR, TIP, CODA, TITLU, ATRT, FID, C01..C15, TR, PRIM, NB_UPD
Fields rndb_fields();  // values: CODS, CODR, C01..C15, TR, ROT, NB_UPD
Fields corb_fields();  // correlations: CODS, CODC, ST, REL, DR, CST, CREL, CDR, NB_UPD

// Creates the table, empty, with its index, in a directory (with or
// without its trailing separator), replacing files of those names. On
// failure the error block decides: true = made, false = given up quietly.
bool create_statement_table(const StatementTable& table, const std::string& directory);

// The six tables in the order grsd, grsi, sitb, drdb, rndb, corb.
std::span<const StatementTable> statement_tables();
// The table of an alias (case-insensitive); nullptr when none.
const StatementTable* statement_table(std::string_view alias);

}  // namespace statements
