// The list driver: every list of the system is printed through X_LIST. It
// completes the print object with defaults from the table being listed,
// restricts the table to what the browse window shows, asks the print
// dialog (print_dialog.h) until its answers fit the printer and paper,
// begins the job, runs the caller's body or the report generator
// (H_REPORT), ends the job and, for the screen, shows the list.
//
// The caller's work area, its order, record and filter (its block and text
// together) are put back on every way out: Esc, a break from the device
// layer, an error, the program's end. The list's filter is
// "hf_Filter (x_wFile) .AND. ! DELETED() .AND. (" + the old text + ")",
// compiled once per list; without an old filter the part from ".AND. ("
// on is left out.
#pragma once

#include <string>

#include "print/print_object.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace print {

// X_LIST: true once the dialog was accepted (also when the job could not
// begin); false when the user gave up or `prts`/`paps` could not be opened.
bool X_LIST(const xb::Value& object, const xb::Value& dialog = {}, const xb::Value& body = {},
            const xb::Value& browse = {});
// X_HFLIST: the same without the documentation context and the filter
// handling (the order is put back only with a browse window, the record
// always).
bool X_HFLIST(const xb::Value& object, const xb::Value& dialog = {}, const xb::Value& body = {},
              const xb::Value& browse = {});
// X_SELLIST / X_HFSELLIST: a print object of these columns and groups
// (page length 0) listed with the caller's browse window (PRIVATE X_WFILE).
bool X_SELLIST(const xb::Value& columns, const xb::Value& groups, const xb::Value& body, const xb::Value& left_odd,
               const xb::Value& left_even, bool hf = false);

// X_CHEADER: the company header for a list width.
xb::Value X_CHEADER(int width);
// X_LHEADERI: the previous header option; a logical changes it.
bool X_LHEADERI(const xb::Value& flag = {});
// X_PRINTTITLE: the selection subtitle of the browse's typed filters.
void X_PRINTTITLE(PrintObject& o, const xb::Value& browse);
// The selection text of a browse ("Cod=A si Denumire=B"), "" without one.
std::string selection_text(const xb::Value& browse);
// HF_FILTER: the current record passes every typed filter of the browse.
bool HF_FILTER(const xb::Value& browse);

void register_list_driver_functions(xb::Registry& r);

}  // namespace print
