// The print utility (H_PRINT, "Utilitar de imprimare"): the list catalog
// `lst` browsed newest first under a menu bar, to print a page range of a
// disk list again, hand it to the print commands of the general-command
// table, view it or delete it.
//
// Contract:
//   - A second H_PRINT while one runs (same workstation) returns true at
//     once. The re-entry flag, the PRIVATE X_WFILE and the documentation
//     contexts (H_DOCUTIL and H_DOCOPEL "uimprim") and both tables (`apl`
//     read-only, `lst` shared for writing) are given back on every way out,
//     a break or an error included. Either table failing to open ends the
//     utility (true).
//   - The bar: "Imprimare directa ", "Utilitare " (only when there are print
//     commands), "Vizualizare ", "Stergere ", "Esc-revenire ". Commands act
//     only on a current row; a print command whose result (or entry 2 of
//     h_gcmdparam) is false ends the utility.
//   - The browse: rows 6 to the last but one, order 2 (newest first); the
//     "Ap" filter is fixed to the application's code (rows with an empty
//     code pass too) unless the code is "u".
//   - Every action works on the row as read when it starts; rows whose
//     code is not a file name count as lists whose file is missing.
#pragma once

#include <string>
#include <vector>

#include "framework/services/gcmd_table.h"
#include "print/list_catalog.h"
#include "xbase/registry.h"

namespace print {

bool H_PRINT();

// The print commands of "Utilitare ": the visible general commands whose
// code begins with "PRINT"; without a general-command table the built-in
// "PRINT1" "Lansare imprimare".
std::vector<services::GeneralCommand> print_commands();

// The script of the built-in "PRINT1": hands the file of h_gcmdparam[4] to
// H_LPRAW with X_3 as the file of its messages, then erases X_3.
std::string builtin_print_script();

// Runs a print command for a list; the command's result and entry 2 of
// h_gcmdparam together. The bottom row is kept.
bool run_print_command(const services::GeneralCommand& c, const ListRow& row);

// H_LPRAW(path, messages file): hands the file to CUPS as it is (`lp -o raw
// -- path`, no shell), its output into the messages file. A failure shows
// "Listare nereusita: " + the first line of its messages. True.
bool H_LPRAW(const std::string& path, const std::string& messages);

// Direct re-print of a list's page range (the dialog, then the job).
bool reprint_list(const ListRow& row);
// The page range of the dialog checked: "" when valid, else the message.
std::string page_range_error(int first, int last, int pages);
// The re-print job alone, without the dialog: pages first..last of the list
// to the printer. False when the file is missing or cannot be read ("Eroare
// DOS <code> ptr. fisierul <NAME>"), with the message shown.
bool reprint_pages(const ListRow& row, int first, int last);

// View and delete of the current list (the browse's row).
bool view_list(const ListRow& row);
bool delete_list();

void register_print_utility_functions(xb::Registry& r);

}  // namespace print
