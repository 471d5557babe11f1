// The constants screen: the entry OP_CF, the catalogue "Constante si
// functii" (a menu bar over a browse of "cf"), the record window of each
// kind of constant and its saves.
//
//   - OP_CF(operation) opens "cf" and "funi" (keeping the caller's state;
//     a failed open ends quietly), runs the access test; "V" shows the
//     current constant and leaves the caller's "cf" on it, anything else
//     opens the catalogue. On return the picture cache is emptied.
//   - The record window's title is the upper-case type name with the
//     operation's prefix. Types C and O: a centred 13 x 68 form; type D the
//     same, its code a rubric of the dictionary of width <= 15 and its value
//     a term of it ("dict" opened for the form); types F, I, P: the form on
//     rows 1-10 together with the interval browse (intervals_screen.h) as
//     one multi-window, Tab and Shift Tab moving between them.
//   - Enter (on the last field), Ctrl W, Tab and Shift Tab save; the form is
//     left only when the save succeeds. An added function becomes an edit,
//     its browse shows its (new) code and "A" is queued: the first interval
//     is asked for at once.
//   - The saves follow the update-counter rule with the hooks CF_RELLOCK,
//     CF_RELUPD, CF_RELUNLOCK as the related steps; deleting a function
//     takes the "funi" file lock inside the constant's record lock and
//     deletes its intervals with it ("Intervale blocate de alt utilizator.
//     STERGERE ABANDONATA !" when that lock is refused: nothing deleted).
#pragma once

#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace reference {

bool OP_CF(const xb::Value& operation);
bool CF_ALL();
bool CF_VIEW();
bool CF_EDIT();
bool CF_ADD(std::string_view type);
bool CF_DELETE();
// The catalogue's value column of the current constant.
std::string CF_SHOWN();

void register_constants_screen(xb::Registry& r);

}  // namespace reference
