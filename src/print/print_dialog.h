// The print dialog ("Listare ..."): a form window of 14 rows and 45 columns
// that pairs a printer type with a paper type, chooses the font, the line
// density, the pages, the summary answer, the system printer and the
// destination, and on acceptance (X_VALPRINT) works out the page layout
// (page_layout.h) and loads the printer's sequences into the print object.
//
// The dialog's state is the runtime's module state (one dialog at a time,
// from X_PRINTWINDOW until the next dialog); the page fields double as the
// job's page display (X_PRINTMONIT), so the window stays on the screen
// while the job runs. `prts` and `paps` must be open (filtered to usable
// rows) while the dialog is built and read.
#pragma once

#include <string>
#include <vector>

#include "platform/printers.h"
#include "print/escape_text.h"
#include "print/print_object.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace print {

struct DialogState {
  xb::ArrayPtr object;                         // the print object of the dialog
  std::string destination = std::string(10, ' ');
  std::vector<platform::SystemPrinter> printers;  // the first entry is blank
  bool printer_required = false;
  std::string printer_name = std::string(50, ' ');
  SiniParts sini;
  std::string font_name;
  std::string code_field;                      // 8
  int page_length = 0;
  int page_width = 0;
  int initial_page_width = 0;
  xb::Value eject;
  int font = 1;                                // the font typed
  std::string summary = " ";                   // "D", "N" or " "
  std::string dash = "-";
  xb::Value window;
  xb::Value items;
};

DialogState& dialog_state();

// X_FIRSTLOWER: the first letter lowered when it is upper case and the
// second is lower case ("Grupe" -> "grupe", "CF" stays).
std::string X_FIRSTLOWER(std::string_view text);

// The system's printers for the dialog: a blank entry, then every printer
// (names padded to 50; names longer than 50 left out) with the default
// marked. VARMOLT asks CUPS; the utility edition reads its printer list file.
std::vector<platform::SystemPrinter> dialog_printers();

// X_PRINTWINDOW: the dialog for the print object (the state set, the types
// paired); NIL when `prts` or `paps` is not open.
xb::Value X_PRINTWINDOW(PrintObject& o);
// Reads the dialog, begun and active (H_BEGWINDOW), until Esc (false) or
// an accepted X_VALPRINT (true).
bool read_print_dialog(PrintObject& o);

// X_VALPRTS: the printer-dependent state after a change of printer type.
void X_VALPRTS(PrintObject& o);
// X_VALDEST: the destination check; false with "Destinatie eronata !".
bool X_VALDEST(PrintObject& o);
// X_VALPRINT: the acceptance; false keeps the dialog open.
bool X_VALPRINT(PrintObject& o);
// X_PRINTMONIT: redisplays the page fields (the page counter while printing).
void X_PRINTMONIT(const PrintObject& o);
// X_VIEWFORMAT: FORMAT.HLP of the list directory, in pages.
void X_VIEWFORMAT();

// The printer list file of this workstation: "PRINTR" + workstation id +
// ".TXT" in the "tmp" directory (read by the utility edition's dialog and by
// GETPRINTERS/GETDEFAULTPRINTER, registered here for both programs).
std::string printer_list_path();

void register_print_dialog_functions(xb::Registry& r);

}  // namespace print
