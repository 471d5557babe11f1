// Where the dictionary's forms (a term, a rubric) stand on the screen:
// centred while the dictionary screen runs, moved to column 3 when opened
// from anywhere else (a pick list, an operation called by name), so that
// they do not hide the middle of the caller's screen.
#pragma once

namespace reference {

// Held by the dictionary screen while it runs (nested runs count).
class DictionaryScreenRun {
 public:
  DictionaryScreenRun();
  ~DictionaryScreenRun();
  DictionaryScreenRun(const DictionaryScreenRun&) = delete;
  DictionaryScreenRun& operator=(const DictionaryScreenRun&) = delete;
};

// The left column of a dictionary form `cols` wide on a screen whose last
// column is `max_col`.
int dict_form_left(int cols, int max_col);

}  // namespace reference
