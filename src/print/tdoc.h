// "#"-templates to WordprocessingML (Word 2003 XML) and back, so a template
// is edited in a word processor and brought home intact.
//
// A template's body lies between a line "#INCEPUT" and the last line
// "#SFIRSITFORMULAR"; a body line whose first non-blank character is "#" is
// a template line, every other line is document markup; placeholders are
// written in braces ({name}).
//
// TDOCTOXML turns each template line into a Courier New paragraph ("&",
// "<", ">" escaped) and copies the other lines unchanged; LF and CR LF both
// end a line. XMLTOTDOC normalises the markup (one element per line), joins
// placeholders that a word processor split across runs (the markup skipped
// is written after the closing brace), turns each paragraph whose text
// begins with "#" back into its template line (references decoded, right-
// trimmed), drops the marker paragraphs and frames the result with the two
// marker lines. Both are linear in the size of the text. The template is in
// code page 852, the document in UTF-8 (as its declaration says): TDOCTOXML
// converts on the way out, XMLTOTDOC on the way back (the comma-below
// letters a word processor writes give their cedilla forms).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/registry.h"

namespace print {

std::string TDOCTOXML(std::string_view tdoc);

// `errors` gets one "Eroare la:" + collected text per broken placeholder
// (unclosed, or crossing a paragraph end).
std::string XMLTOTDOC(std::string_view xml, std::vector<std::string>* errors = nullptr);

void register_tdoc_functions(xb::Registry& r);

}  // namespace print
