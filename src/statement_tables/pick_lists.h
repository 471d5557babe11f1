// The pick lists of the statement tables, on the framework's one pick-list
// routine (framework/ui/browse/pick_list.h): each types Ctrl Y and the
// chosen code into the field or filter that opened it.
//
//   HLP_SITB(top, left, bottom, enter)   statements: "C.Sit." (prefix,
//       indexed), the name under "Denumire" (contained, upper case); COD.
//   HLP_GRSD(top, left, bottom, enter)   groups: "Cod" (prefix, indexed),
//       the name under "Denumire"; COD; Alt keys "Grupa de situatii". In the
//       utility edition the Enter (lEnter not .F., CONFIRM on) follows the
//       code for any caller, not only a form.
//   HLP_CORB(top, left, bottom, enter)   correlations: "C.Sit." (prefix,
//       indexed, F1 the statements list), "C.Corel." (contained);
//       CODS + CODC; Alt keys "Corelatie".
//   HLP_DRDB(top, left, bottom, enter, statement)  row descriptions: "Sit."
//       (prefix, indexed, F1 the statements list; with a statement its
//       filter is that statement and cannot be changed), "Rind"
//       (contained), the title (first 50 characters, contained in the upper-
//       case title), " Tip " ("Titlu", "Date" or "?"); CODR; Alt keys
//       "Descriere rind". Opened with F1, the caller's value is sought
//       after the statement code, past a title row.
//
// The tables must be open (aliases sitb, grsd, corb, drdb). Their F10 and
// Alt keys run OP_SITB, OP_GRSD, OP_CORB, OP_DRDB by name.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace statements {

bool HLP_SITB(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter);
bool HLP_GRSD(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter);
bool HLP_CORB(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter);
bool HLP_DRDB(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter,
              const xb::Value& statement);

void register_pick_lists(xb::Registry& r);

}  // namespace statements
