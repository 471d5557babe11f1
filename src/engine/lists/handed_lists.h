// The lists that are handed to another routine: command lists ("P",
// SAL_PRINTP) run the general command file code + "L" + list number
// (padded to 5, blanks as "_") with the private NRLIST, and document lists
// ("D", SAL_PRINTD) call the document routine tdoc_pdhm2 only in a program
// that declares tdoc_mode true. SAL_CODJRN gives the application's journal
// code, read once from the journal types "tjur" (the first row whose APLIC
// holds H_APPLCODE) and kept for the rest of the run.
#pragma once

#include <string>

#include "engine/list_totals.h"

namespace engine {

// SAL_PRINTP: the command's result; "Comenzi generale nedefinite !" and
// false without the general-command table.
bool print_command_list(const ListDefinition& def);
// SAL_PRINTD: true.
bool print_document_list(const ListDefinition& def);
// SAL_CODJRN: true with the code; "Aplicatia nu are tip jurnal asociat !"
// when no row names the application, false quietly when "tjur" cannot be
// opened.
bool SAL_CODJRN(std::string& code);

}  // namespace engine
