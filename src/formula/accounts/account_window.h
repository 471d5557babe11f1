// The account look-up window over the chart of accounts "cont" of the
// current accounting database, and the balance screen of one account.
//
// HLP_CONT(top, left, bottom, path text): a browse of "cont" in its index
// order, in the help palette, titled "Planul de conturi din: " + the path
// text, with the columns account (prefix, bounded by order 1), unit
// (prefix), title (contained, upper case), function (contained; F1 lists
// the functions) and open "D"/"N" (prefix, "D" at first: only open accounts
// are listed until the user clears it). Keys: Esc ends; Alt V the balance
// screen of the current account; F10 the menu "Operatii/ cont" with
// "Vizualizare    Alt V". Nothing is typed and the result is false; the
// work area and the record of "cont" are put back. No "cont" open: the
// runtime's "alias does not exist" error. In the utility edition the
// routine is a stand-in: the alert "implementat local HLP_CONT!" and true.
//
// VIEW_CONT(): the balance screen "CONT BALANTA" of the current account
// when it is open with function A, P or B (otherwise the invalid-key
// signal): the opening balance, the turnovers before, in and up to the end
// of the period and the balances, from the account functions (SID ...
// SFP), multiplied by the unit factor of the statement "sitb" stands on
// (UM_FCT; empty, malformed, or no "sitb" open or at its end: 1), with its
// unit name UM_DEN at the right of the title row. A quantity account (one
// with a unit) is labelled in stock and movements. PgDn and PgUp go on to
// the next or previous qualifying account of the look-up window (its line
// kept in step); at the first or last, or on any other key, the screen
// ends. While it shows, the account functions report errors on the
// message row.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace formula::accounts {

bool HLP_CONT(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& path_text);
void VIEW_CONT();

void register_account_window_functions(xb::Registry& r);

}  // namespace formula::accounts
