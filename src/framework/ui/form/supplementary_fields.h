// The supplementary fields of a table: the columns an installation adds
// after the update counter NB_UPD, shown and edited without being known in
// advance.
//
// Descriptors (H_CSUPL). Every field after the first whose name begins with
// "NB_UPD" (any case), except memos and fields of types other than C, N, D
// and L. A logical field whose name has "_" as second character and that is
// followed by a field with the same first two characters opens a group and
// is not described itself: its third character upper-cased and the rest
// lower-cased, padded to 8, then ":", prefix the first member's prompt;
// later members get 9 blanks instead. A prompt is that prefix + the name
// (without the group's two characters) with its first letter upper-cased.
// A character field whose name, padded to 12, is a rubric of the dictionary
// is bound to it (sought as written first, then without regard to case).
//
// The script form of a descriptor is a 10-item list: name, type, length,
// position, prompt, value, picture, rubric, upper-case flag, term length.
//
// Pictures (only with a screen width): see supplementary_picture().
//
// Form and browse (H_CSGETA, H_CSFCOL, H_CSHCOL, H_CSDCOL, CS_COMPRESS):
//   labels are the prompt padded to 10 + ":" at column 1, fields at column
//   13; columns are as wide as their title or value needs (character values
//   at most 20); fitting measures those widths.
//
//   H_CSSAYA(number, row, items)   appends a say item at `row`, column 1,
//       "Campuri neafisate: " + the number in two digits ("03").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace ui::form {

// The column of a supplementary field in a form (its label is at 1).
inline constexpr int kSupplementaryFieldColumn = 13;

struct TableField {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

struct Rubric {
  std::string code;  // as the dictionary keeps it
  bool upper = false;
  int term_length = 0;
};

// The rubric of a field name (padded to 12), or nothing.
using RubricLookup = std::function<std::optional<Rubric>(const std::string& padded_name)>;

struct SupplementaryField {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
  int position = 0;  // from 1, in the table
  std::string prompt;
  xb::Value value;
  std::string picture;
  std::string rubric;
  bool upper = false;
  int term_length = 0;
};

// The descriptors; nullopt when no field begins with "NB_UPD". Pictures
// only when `width` is given.
std::optional<std::vector<SupplementaryField>> describe_supplementary(const std::vector<TableField>& fields,
                                                                    const RubricLookup& rubric,
                                                                    std::optional<int> width);

// Character: with a rubric of term length n, not upper case, and (L + 1) a
// multiple of (n + 1): (L + 1)/(n + 1) groups of n "X" joined by ","; L a
// multiple of (n + 1): L/(n + 1) groups each followed by ","; otherwise L
// times "!" (upper-case rubric) or "X". Longer than width - 16: "@" + ("x"
// unless upper) + "S" + max(1, width - 16) + " " + picture, else "@x " +
// picture ("" for upper). Date "@D"; numeric (L - d - 1) "9" + "." + d "9",
// or L "9"; logical "@L".
std::string supplementary_picture(const SupplementaryField& f, int width);

// The form label: the prompt padded to 10, then ":".
std::string supplementary_label(const SupplementaryField& f);
// The browse title (the prompt's text after ":", trimmed) and width.
std::string supplementary_title(const SupplementaryField& f);
int supplementary_width(const SupplementaryField& f);

// H_CSHCOL's rule over widths: the wanted (lowered, blanks removed) among
// `titles` that fit after `used` columns of the given widths within
// `last_col`; stops at the first that does not fit. Gives the indexes.
std::vector<std::size_t> fitting_wanted(const std::vector<std::string>& titles, const std::vector<int>& widths,
                                        const std::vector<std::string>& wanted, std::vector<int> used, int last_col);

// H_CSDCOL's rule: for priority 1, 2, ... the column of that priority goes
// while 1 + the sum of (width + 1) passes `screen_width`. Gives the indexes
// that stay.
std::vector<std::size_t> drop_by_priority(const std::vector<int>& widths, const std::vector<int>& priorities,
                                          int screen_width);

// CS_COMPRESS: items from the first listed position (from 1) to the end move
// one row up and the position leaves the list; false (nothing moved) for an
// empty list or a position outside the items.
bool CS_COMPRESS(const xb::Value& items, const xb::Value& positions);

// The text of the hidden-fields line.
std::string hidden_fields_text(int number);

xb::Value H_CSSAYA(int number, int row, const xb::Value& items);

void register_supplementary_functions(xb::Registry& r);

}  // namespace ui::form
