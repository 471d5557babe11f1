// Registration of the accounting-database routines for stored expressions:
//   OPEN_FDB(period, interactive, @path), X_SETPERIOD(start, end),
//   POS_CONT(account, unit), CBAL_0(), XVF_CONT(account, unit),
//   XVF_CBAL(account, unit), XVF_ACM(code, order), X_MES(interactive, text),
//   X_RIGHT(text, n), FILE_FNP(name, directory), X_CONTPICTURE()
// The account functions SID ... SFP and RUL are registered with the formula
// engine's routines (formula/register.h) and reach these through the
// binding. Each program's main() calls it once on the process registry.
#pragma once

#include "xbase/registry.h"

namespace formula::accounts {

void register_account_functions(xb::Registry& r);

}  // namespace formula::accounts
