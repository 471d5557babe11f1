// OP_IMPEXP(data directory): the package screen. After the access test
// (operation "IEDESCR": the special password) and the package dialog, the
// package's statements ("psit") and the database's ("sitb") are opened
// exclusively and shown side by side under the title "Import/export
// descriere situatii": the left panel "Situatii in pachetul: " + name, the
// right one "Situatii in BD: " + the data directory (a path over 21
// characters shown as "..." and its last 18), columns "Sit." (begins with;
// F1 the code help, on the database's side the group pick list HLP_GRSD1)
// and "Denumire" (contains; F1 the name help); the title stands on row 1.
// Keys of both panels: F10 and Enter the operations pull-down,
// Alt C copy to the other side (under a new code asked in "Import din pachet
// in BD" / "Export din BD in pachet"), Alt V view; of the left one also Alt S
// delete from the package and Alt R reorganise it. Tab and Shift Tab switch
// panels, Esc ends. The screen starts in the left panel, or in the right one
// when the package is empty and the database is not.
#pragma once

#include <string>

namespace utility {

// The right panel's title for a data directory.
std::string database_panel_title(const std::string& data_dir);

bool OP_IMPEXP(const std::string& data_dir);

}  // namespace utility
