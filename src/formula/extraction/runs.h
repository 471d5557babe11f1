// The runs users start: extraction of a selection of statements
// (SEL_EXTRAGERE) or of one statement (RNDB_EXTRAGERE), emptying
// (RNDB_GOLIRE) and recalculation (RNDB_RECALCUL).
//
// A run sets X_OPER ("EXTRAG", "GOLIRE", "CALCUL") and LSTERR (1 after
// extraction, 2 after recalculation), passes the access test, takes the
// values table's file lock for its whole length, asks its question
// (" Da " / " Nu ", " Nu " first; anything but " Da " ends the run with no
// change), shows its run window, and at the end writes the error list file
// (the temporary directory + "CORERR" + workstation id + ".TXT", laid out
// as error_list.h says) and shows it when the run had errors and was not
// interrupted. The accounting databases opened during the run stay open
// for its length (the same period's database is reused) and are closed at
// its end. Esc ends an extraction with "Extragere abandonata. Reluati !",
// a failure with "Extragere nereusita. Reluati !".
//
// The statement tables the run works on ("rndb", "sitb", "drdb", and for
// the periods "grsd" and "grsi") are used as they are open; a table that is
// not open is opened through the catalog (H_USEALIAS) when the program has
// one, and closed again at the end. Every run returns true.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formula::extraction {

// SEL_EXTRAGERE: empties every statement of the selection, then extracts
// them in order, stopping at the first that does not end normally.
// `selection` is the text the error list shows after "Selectie: ".
bool SEL_EXTRAGERE(const std::vector<std::string>& statements, const std::string& selection);

// RNDB_EXTRAGERE, RNDB_GOLIRE and RNDB_RECALCUL of one statement.
bool RNDB_EXTRAGERE(std::string_view statement);
bool RNDB_GOLIRE(std::string_view statement);
bool RNDB_RECALCUL(std::string_view statement, char mode);

// The error list file of this workstation.
std::string error_list_path();

// Writes the error list file with `text`; on failure says "Eroare la
// crearea listei de erori !" and gives false.
bool write_error_list(const std::string& text);

}  // namespace formula::extraction
