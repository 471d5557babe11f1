// The header line of a list page: the header text at the left and, at the
// right edge of the list width, the pieces the header letters ask for (the
// list code, the date, "Pag." with the page number), one blank between
// pieces.
//
// When everything fits with at least one blank between the header text and
// the pieces, the line is the two filled with blanks to the width. On a
// narrower list the pieces are kept whole and the header text is cut to
// leave one blank before them (left out when no room is left); when the
// pieces alone are wider than the list, the first ones go (the code, then
// the date) and the page number stays, cut to the width only on a list
// narrower than itself. The line is always exactly the width.
#pragma once

#include <string>
#include <vector>

namespace print {

std::string page_header_line(const std::string& left, const std::vector<std::string>& pieces, int width);

}  // namespace print
