// Copying one statement between a package and the statement tables, in
// either direction, under a new code, with its group, row descriptions and
// correlations.
//
// Import: package -> database (pgrs, psit, pdrd, pcor -> GRSD, SITB, DRDB,
// CORB). Export: the other way. Every check runs before the first write,
// so a refusal changes nothing (the destination group's period names
// included):
//   - the source group of the old code must exist ("Fisierul B_" + package +
//     "_G.DBF distrus !" on import, "Fisierul GRUPDEF.DBF distrus" on export);
//   - export only: the package's numbered fields (TST_FLD "CP" 15 on the
//     groups, "C" 15 on the rows) and TR, PRIM at least 15 wide ("Nu poate fi
//     copiat. Lungime camp TR sau PRIM insuficienta !");
//   - group g = first character of the new code on the destination side:
//     absent: no statement, row or correlation of the destination may begin
//     with g (import: "Baza de date incoerenta!" for statements, "Baze de date
//     incoerenta!" for rows and correlations; export: "Pachet incoerent!"),
//     and the source group is appended as g;
//     present without statements: import replaces it by the source group;
//     export refuses ("Pachet incoerent!");
//     present with statements, new code not among them: the groups must be
//     compatible ("Incompatibilitate de grupa") and no row or correlation may
//     carry the new code;
//     present, overwriting: the group's only statement replaces the group
//     row; otherwise the groups must be compatible; the old statement, its
//     rows and correlations are deleted.
// Then the missing period names are written into the destination group, the
// statement is appended under the new code, then every source row and
// correlation whose CODS is the old code (the whole table scanned, record
// order kept) with CODS := new code. On import, when the database's PRIM is
// wider than the package's, the blanks of the appended rows' PRIM become
// "0".
#pragma once

#include <array>
#include <optional>
#include <string>

#include "xbase/table/workarea.h"

namespace utility {

enum class TransferDirection { import_to_database, export_to_package };

// The four tables of a side, in the order groups, statements, rows,
// correlations.
using StatementSide = std::array<xb::table::WorkArea*, 4>;

struct TransferRequest {
  TransferDirection direction = TransferDirection::import_to_database;
  std::string package_name;  // for the messages
  std::string old_code, new_code;
};

// Runs the checks and then the writes: the refusal's message, or nothing.
std::optional<std::string> transfer_statement(const TransferRequest& request, const StatementSide& package,
                                              const StatementSide& database);

// Whether the statement code exists on a side (its statements table), and
// its record; the table is left on the record it stood on.
bool statement_exists(xb::table::WorkArea& statements, const std::string& code);
std::optional<std::uint32_t> statement_record(xb::table::WorkArea& statements, const std::string& code);

}  // namespace utility
