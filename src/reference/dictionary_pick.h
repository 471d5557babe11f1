// The dictionary's pick lists.
//
// HELP_DICT({top, left, bottom, result block, rubric, term, lClear}): the
// terms of one rubric in a centred pop-up browse over "dict" (a hidden
// first column on RUB with the rubric as its fixed filter, sought in order
// 1), with the columns term (headed by the trimmed rubric, centred in LUNG
// when that is wider; begins with, upper case), "Denumire" (contained,
// upper case) and "Ord". The list opens on the first term that begins with
// the given term (or with the caller's value when opened with F1), else on
// the rubric's first term. Its width is the visible columns' widths, one
// blank each, plus one; wider than the screen less 1, the name column is
// narrowed by the excess plus 2 and its heading centred again. Chosen (only
// with a result block): Ctrl Y when lClear, then the block's text of the
// first LUNG characters of TERM are typed; the chosen term stays current.
// Esc: the previous record. Keys: Alt V, Alt M, Alt A, Alt C and Alt S view,
// edit, add, copy and delete the current term through X_F10OP (add and
// copy signal on an empty list); F10 the operations menu. Defaults: top 5, bottom 19, term "", lClear
// false; `left` is not used (the window is centred). "dict" is opened for
// the call when it is not open.
//
// HLP_DICTR(top, left, bottom, lEnter, filter block): one entry per rubric
// {rubric, LUNG, "Cod"/"Text"} of the records that pass the table's filter
// and the block, scanned in order 1, in a list window "   Rubrica  ",
// "Latime", "Cod/Text". Chosen: Ctrl Y and the 12-character rubric,
// followed by Enter unless lEnter is false or SET CONFIRM is off. Alt V
// (and F10's one item) shows the terms of the highlighted rubric in the
// terms list, to view. The
// table's record and order and the caller's area are given back.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace reference {

bool HELP_DICT(const xb::Value& arguments);

// The terms list's operation dispatcher (its X_OPBLOCK, also behind F10):
// a reserved term is viewed, added to and copied, never edited ("<RUB>
// rezervat. Modificare interzisa !") nor deleted ("<RUB> rezervat.
// Stergere interzisa !"); everything else goes to OP_DICT.
bool X_F10OP(const xb::Value& operation, const xb::Value& sub_operation = xb::Value());

struct RubricEntry {
  std::string rubric;  // 12 characters
  int width = 0;       // LUNG
  bool code = false;   // UPPER: "Cod", else "Text"
};

// The entries of HLP_DICTR from the open dictionary.
std::vector<RubricEntry> dictionary_rubrics(const xb::Value& filter);

bool HLP_DICTR(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter,
               const xb::Value& filter);

}  // namespace reference
