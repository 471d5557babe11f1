// Text printing inside a running print job: H_PRINTTEXT (a text file) and
// H_PRINTMEMO (a text held in memory), with the print object's page slots.
//
// Pages: the page counter is raised at each page; a page before the first
// of the range goes to the null device, the first of the range reopens the
// destination as H_NEWPG does and writes the initialisation sequence; past
// the last page of the range the printing stops (a break the job's
// protected block ends). Each page starts at the top row with the header
// (list code, date and "Pag." + page at the right of the header text; no
// header slot: nothing, and the first line takes the top row); the first
// page also prints the titles. Lines go one a row at the left margin; a
// page ends when the next row would reach page length - bottom margin, and
// then, with a bottom margin of 3 or more and the footer on, "- n. -"
// centred on row page length - bottom margin + 1 (not on a text that fits
// on one page). Page length 0 is one endless page. Esc before a line:
// "Listare intrerupta !" two rows down, the warning, a break.
//
// Sources of H_PRINTTEXT: "file:" + path, or "handle:" + number of an open
// file handle (its position is kept). Errors are shown and end the
// printing: "Fisier inexistent: " + path + " !", "Eroare deschidere fisier: "
// + path, "Eroare numar handle !" (0, negative, or not an open handle),
// "Eroare parametru h_PrintText(): nu s-a transmis un nume de fisier !".
#pragma once

#include <string>

#include "print/print_object.h"
#include "print/viewer/print_lines.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace print::viewer {

// The line length text printing uses: 254 unless a number in 1..2048.
int print_line_length(const xb::Value& given);

// Prints the lines as above; false when no job is running.
bool print_text_lines(PrintObject& o, PrintLines& lines, bool no_footer);

// True when the source was printed; false after an error or without a job.
bool H_PRINTTEXT(PrintObject& o, const xb::Value& source, const xb::Value& tab_width, bool no_footer,
                 const xb::Value& line_length);
bool H_PRINTMEMO(PrintObject& o, const xb::Value& text, const xb::Value& tab_width, bool no_footer,
                 const xb::Value& line_length);

void register_print_text_functions(xb::Registry& r);

}  // namespace print::viewer
