// The help windows of the typed-in filters: what the user may type into a
// filter cell, one window per kind of predicate (filters.h), each with an
// example of sample values, the ones a filter selects and the filter.
//
// H_HELP(top, left, title, lines): the lines in a message window of type
// "O" in the "HELP" palette at the given corner (centred when NIL), run as
// a pop-up; returns the pop-up's result.
//
// H_HDOT, H_HCAR, H_HDATE, H_HNUM, H_HEQNE, H_HCODE, H_HNAME (top, left,
// column): the help of H_FDOT, H_FCAR (with `explain_last_level` also "~"),
// H_FDATE, H_FNUM, H_FEQNE, prefix filters and substring filters; each
// returns true. The column argument serves no purpose except for H_HCAR.
#pragma once

#include <string>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace ui::browse {

xb::Value H_HELP(const xb::Value& top, const xb::Value& left, const std::string& title,
                 const std::vector<std::string>& lines);

// The lines of each help window (the titles in the .cc).
std::vector<std::string> dot_help_lines();
std::vector<std::string> car_help_lines(bool explain_last_level);
std::vector<std::string> date_help_lines();
std::vector<std::string> num_help_lines();
std::vector<std::string> eqne_help_lines();
std::vector<std::string> code_help_lines();
std::vector<std::string> name_help_lines();

void register_filter_help_functions(xb::Registry& r);

}  // namespace ui::browse
