// The account functions (SID ... SFP) and the posting sum RUL that account
// and posting expressions call. They read the accounting database of the
// period in force; this header only defines how evaluation reaches them.
//
// A runtime holds at most one binding, set by whoever opens an accounting
// database. Without a binding every function gives 0, as for a column
// whose period has no database. The binding records its own errors (codes
// 3, 4, 5, 17) in the caller's ERR list and sets XB_ERROR, as the account
// functions do.
#pragma once

#include <memory>
#include <string_view>

#include "xbase/value.h"

namespace formula {

class AccountFunctions {
 public:
  virtual ~AccountFunctions() = default;
  // The value of account function `word` (lower case: "sid", "sic", ...,
  // "rfc") for an account code and an optional unit (NIL: a value account).
  virtual double account(std::string_view word, const xb::Value& code, const xb::Value& unit) = 0;
  // RUL: the sum of the postings from debit accounts beginning with `debit`
  // to credit accounts beginning with `credit`.
  virtual double postings(const xb::Value& debit, const xb::Value& credit) = 0;
};

// Binds the running runtime's account functions (nullptr unbinds).
void bind_account_functions(std::shared_ptr<AccountFunctions> functions);
AccountFunctions* bound_account_functions();

// BILTGR_CONT: the account function of that word for a code, without unit.
double BILTGR_CONT(std::string_view word, std::string_view code);

// RUL through the binding.
double RUL(const xb::Value& debit, const xb::Value& credit);

}  // namespace formula
