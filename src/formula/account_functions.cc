/*
 * Forwards account and posting calls to the implementation kept in the runtime's state, looking it
 * up on every call so that a new binding takes effect at once.
 */
#include "formula/account_functions.h"

#include "xbase/runtime.h"

namespace formula {
namespace {

struct AccountBinding {
  std::shared_ptr<AccountFunctions> functions;
};

}  // namespace

void bind_account_functions(std::shared_ptr<AccountFunctions> functions) {
  xb::rt().state<AccountBinding>().functions = std::move(functions);
}

// Gives null both when nothing was ever bound and after unbinding. The pointer is borrowed, so it
// should not be kept across a new binding.
AccountFunctions* bound_account_functions() {
  AccountBinding* binding = xb::rt().find_state<AccountBinding>();
  return binding ? binding->functions.get() : nullptr;
}

double BILTGR_CONT(std::string_view word, std::string_view code) {
  AccountFunctions* functions = bound_account_functions();
  return functions ? functions->account(word, xb::Value(code), xb::Value()) : 0;
}

double RUL(const xb::Value& debit, const xb::Value& credit) {
  AccountFunctions* functions = bound_account_functions();
  return functions ? functions->postings(debit, credit) : 0;
}

}  // namespace formula
