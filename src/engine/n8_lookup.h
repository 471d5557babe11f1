// The lookup window over engine file "N8" and the check of fields that
// refer to it (FISN "n8").
//
// lookup_n8 (HLP_N8(top, left, bottom, typing)): a pick list over "N8"
// titled with its catalog name + " / " + its plural name, with the columns
// N8A2 (hidden, not selectable, order 1), N8A23 (F1: the terms of the
// rubric "DU-Grupa"), N8B1 (kept as typed) and N8B31 (containment); false
// when the file is not declared or lacks one of them. It stands on the
// first record whose SN8B1 begins with the calling input's value (typing
// omitted: only the word under the input's cursor: letters, digits, "_",
// "/", ":"), on line 4. A choice types SN8B1 trimmed + " ": typing .F.
// after Ctrl Y, .T. after Ctrl Y and followed by Enter, omitted at the
// cursor. The file's record is put back afterwards in every case.
//
// n8_check: "" when a record of "N8" has SN8B1 beginning with the value
// (right-trimmed), else the file's singular name + " inexistent" ("a" for
// a name ending in "a" or "e") + " !". No check ("") when "N8" is not
// declared or the value is empty.
#pragma once

#include <string>

#include "xbase/value.h"

namespace engine {

bool lookup_n8(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& typing);
std::string n8_check(const xb::Value& value);

// The word at (or just before) 1-based position `pos` of `text`: letters,
// digits, "_", "/" and ":"; "" when the cursor is on none.
std::string n8_word_at(const std::string& text, int pos);

}  // namespace engine
