// The error list file of this workstation seen and printed: COREXTR_VIZ
// (global key F5, and after a run with errors) and COREXTR_LIST (menu
// "Listare erori ").
//
// The title follows the kind of list the file's third line names
// ("Corelatii neverificate", "Erori de extragere", "Erori de calcul"), so a
// list left by an earlier session keeps its own; a file whose third line
// names none takes the title of `kind`.
#pragma once

#include <string>
#include <string_view>

#include "formula/error_list.h"

namespace formula {

// The title of a list: by the kind its header names, else by `kind`.
std::string error_list_view_title(std::string_view head, ErrorListKind kind);

// COREXTR_VIZ: nothing while a list is shown (public X_ACTCOR) or when the
// file does not exist; an empty or unreadable file gives "Eroare la
// deschidere lista de erori !"; otherwise the text viewer (H_VIEWFILE)
// shows it with line length 150, page length 60 and the print flag "P".
bool COREXTR_VIZ(ErrorListKind kind);

// COREXTR_LIST: an empty or missing file gives "Eroare la deschidere lista
// de erori !"; otherwise a print object with list code "LERR", the title as
// list name, H_APPLIDNT item 1 as page header, one blank title line, page
// length 0, both left margins 10 and list width 150 goes to the list
// driver (X_LIST), whose body prints the file's text (H_PRINTMEMO).
bool COREXTR_LIST(ErrorListKind kind);

// The kind LSTERR or an argument names: 1 extraction, 2 calculation, any
// other value correlations.
ErrorListKind error_list_kind(const xb::Value& kind);

}  // namespace formula
