// The look-up of the dictionary of terms (VF_DICT) and the facts of its
// stored structure (DICT_NDEN, DICT_LDEN).
//
// The key is a rubric (its first 12 characters) optionally followed by a
// term. A bare rubric finds the rubric's first term; rubric + a term shorter
// than the rubric's significant width LUNG finds the first term that begins
// with it; rubric + a term of LUNG characters finds that term only. Only the
// first LUNG characters of TERM count (a stored LUNG outside 1-30 counts as
// 30). The current record is taken without a seek when it is live and its
// RUB + significant term equals the key exactly.
//
// Found, or with SET SOFTSEEK on: the name is DEN and the counter NB_UPD of
// the record now current. Otherwise the name is blanks of DEN's width and
// the counter 0; a rubric that exists leaves its first term current, an
// unknown rubric the record that was current. There is no damaged-index
// check here.
//
// "dict" is opened when it is not open (and closed again after); when it
// was open, the found term stays current for the caller. Without a catalog
// entry "dict", or when it cannot be opened, nothing is found.
#pragma once

#include <string>
#include <string_view>

namespace xb::table {
class WorkArea;
}

namespace reference {

struct DictLookup {
  bool found = false;
  std::string name;
  int counter = 0;
};

DictLookup VF_DICT(std::string_view key);

// The term of a dictionary-based constant: the rubric (12 characters) is
// looked up; when it exists, the term is the first max(LUNG, trimmed length)
// characters of `value` and rubric + term is looked up (its name blanks of
// DEN's width when absent). "dict" is opened for the call when needed.
struct RubricTerm {
  bool rubric = false;
  std::string term;
  DictLookup lookup;
};
RubricTerm dict_rubric_term(std::string_view rubric, std::string_view value);

// The significant width of the current term of an open dictionary area.
int dict_term_width(xb::table::WorkArea& dict);

// DICT_NDEN: the open (or openable) dictionary has DEN2. DICT_LDEN: DEN's
// width, or the larger of DEN's and DEN2's.
bool DICT_NDEN();
int DICT_LDEN();

// The open "dict" area, its column `name` of the current row as stored
// ("" when the table lacks it), and whether a rubric whose TIP is `tip` is
// used by this application (its code H_APPLCODE, trimmed, is in TIP).
xb::table::WorkArea& dict_area();
std::string dict_column(const char* name);
std::string dict_application();
bool rubric_used_here(const std::string& tip);

}  // namespace reference
