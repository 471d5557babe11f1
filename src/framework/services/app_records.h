// The records every run reads once started: the company (comp), the
// application (apl) and the state (stat), with the database version check
// and the global regime.
//
// X_CITESTE, in a protected block:
//   1. (probe) the state table must be catalogued ("Fisierul Stare absent !"
//      ends the program with code 1 otherwise); when it cannot be opened for
//      writing the whole run is in consultation ("R");
//   2. opens comp, apl and stat read-only;
//   3. the owner is the first company record, the company of the data the
//      second (or the first when there is no second): the company cache;
//   4. hands back the state record's DATA, ARHDATA, STARE and CONFIG;
//   5. finds the application's record and reads its options and version;
//      the stored version must begin with the first five characters of the
//      program's version ("Programul: V 3.30, iar baza de date: V 3.20" on
//      the bottom row otherwise, waiting for a key);
//   6. tables are opened shared from now on.
// Afterwards, whatever happened: the tables it opened are closed, the work
// area is the one at entry, and the event log is switched on (views and
// prints logged when the parameter JRN_VIEWPRINT of [JURNAL_OPERATII] says
// "DA"). Returns false when a step failed; the message was shown.
#pragma once

#include <optional>
#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

struct StateRecord {
  xb::Value data, archive_date, state, config;  // DATA, ARHDATA, STARE, CONFIG
};

bool X_CITESTE(StateRecord* state = nullptr, bool probe = true);

// X_VERDB: with `read`, reads the application's options (OPT) and database
// version (V) into the company cache; a failure puts its text in `failure`.
// Returns the cached version (NIL before the first successful read).
xb::Value X_VERDB(bool read = false, std::optional<std::string>* failure = nullptr);

// VF_APL: in the open apl table (natural order), the first record whose
// CODE begins with the code: true with its EXE_FILE and NB_UPD; false with
// blanks and 0, the record as it was. Order and work area are kept.
bool VF_APL(const std::string& code, xb::Value* exe_file = nullptr, xb::Value* nb_upd = nullptr);

// HLP_APL(top, left, bottom, enter, colours): the pick list of the
// applications (the open apl table): " Cod " and "  Nume DOS     " (with
// `colours` " Fisier culori " first, titled "Alegere fisier culori"). A
// choice outside the colour mode types Ctrl Y and the CODE (and Enter by the
// pick-list rule); in the colour mode it types nothing and the table stays
// on the chosen record. Whether a record was chosen.
bool HLP_APL(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter,
             bool colours);

// The program's version text (third item of H_APPLIDNT) and name (second).
std::string program_version();
std::string program_name();

void register_app_record_functions(xb::Registry& r);

}  // namespace services
