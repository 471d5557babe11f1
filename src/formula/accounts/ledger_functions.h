// The account functions over the current accounting database
// (database.h): the account check POS_CONT, the 18 functions SID ... SFP
// and the posting sum RUL, bound as the runtime's account functions
// (formula/account_functions.h) so that formulas and stored expressions
// reach them.
//
// A function gives 0 unless a period is set, a database is current and the
// account check passes; the period is tested first, so without a period no
// error is recorded. The check (key: the account padded to 11 plus the unit
// padded to 3, or the account padded to 14 for a value account): not in the
// chart, error 3; closed with amounts in the trial balance, error 5 (closed
// and all zero, or without a trial-balance row: 0 and nothing recorded);
// open without function A, P or B, error 4; otherwise the trial balance
// must hold the key. A code longer than 11 characters is not in the chart.
// An error sets XB_ERROR to 3 and appends {code, account} to ERR, each
// when the caller has declared it; while the balance screen shows an
// account the error goes to the message row instead.
//
// RUL(debit, credit): either not a text, XB_ERROR 17 and {17, ""}; no
// period, a point period or no database, 0; else the postings from debit
// accounts beginning with the debit code to credit accounts beginning with
// the credit code in the period's months (posting_index.h).
//
// A seek that lands on a record of "cont" or "cbal" whose key does not
// begin with the key sought, or on a deleted one, means a damaged index:
// the program ends (H_END 1, "Indecsii fisierului cont distrusi !").
#pragma once

#include <string_view>

#include "formula/account_functions.h"
#include "xbase/value.h"

namespace formula::accounts {

bool POS_CONT(const xb::Value& account, const xb::Value& unit);
// CBAL_0: the current trial-balance record holds only zeros (true when no
// database is current).
bool CBAL_0();

// XVF_CONT, XVF_CBAL: whether the key is in the chart / trial balance (the
// table stays on it, else goes back); XVF_ACM: the code in an order of the
// archive (1 debit + credit, 2 credit + debit).
bool XVF_CONT(const xb::Value& account, const xb::Value& unit);
bool XVF_CBAL(const xb::Value& account, const xb::Value& unit);
bool XVF_ACM(std::string_view code, int order);

class LedgerAccounts final : public AccountFunctions {
 public:
  double account(std::string_view word, const xb::Value& code, const xb::Value& unit) override;
  double postings(const xb::Value& debit, const xb::Value& credit) override;
};

// Binds LedgerAccounts as the running runtime's account functions (once).
void bind_ledger_accounts();

}  // namespace formula::accounts
