#include "reference/dictionary_place.h"

#include <algorithm>

namespace reference {
namespace {

constexpr int kDictFormColumn = 3;  // a form opened outside the dictionary screen
int dictionary_screen_runs = 0;

}  // namespace

DictionaryScreenRun::DictionaryScreenRun() { ++dictionary_screen_runs; }
DictionaryScreenRun::~DictionaryScreenRun() { --dictionary_screen_runs; }

int dict_form_left(int cols, int max_col) {
  if (dictionary_screen_runs == 0) return kDictFormColumn;
  return std::max(0, (max_col + 1 - cols) / 2);
}

}  // namespace reference
