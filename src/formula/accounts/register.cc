/*
 * Binds routine names to the C++ functions of the accounts library, so that stored expressions can
 * call them through the registry. Each entry is a small lambda that unpacks the positional
 * arguments, calls the function and wraps its result as an xb::Value; routines without a result
 * return an empty one.
 */
#include "formula/accounts/register.h"

#include "formula/accounts/account_window.h"
#include "formula/accounts/database.h"
#include "formula/accounts/ledger_functions.h"
#include "formula/accounts/period.h"
#include "formula/accounts/program_services.h"

namespace formula::accounts {

void register_account_functions(xb::Registry& r) {
  r.add("OPEN_FDB", [](xb::Args& a) {
    std::string path;
    const bool ok = OPEN_FDB(a.str(0), a.logical(1), &path);
    // Written back whatever the outcome: after a failure the caller's third argument holds what
    // OPEN_FDB left in path, or an empty text if it left nothing.
    a.set(2, xb::Value(path));
    return xb::Value(ok);
  });
  r.add("X_SETPERIOD", [](xb::Args& a) {
    // An argument that is not a date is passed on as a default-constructed xb::Date instead of
    // being refused.
    X_SETPERIOD(a[0].is_date() ? a[0].date() : xb::Date{}, a[1].is_date() ? a[1].date() : xb::Date{});
    return xb::Value();
  });
  r.add("POS_CONT", [](xb::Args& a) { return xb::Value(POS_CONT(a[0], a[1])); });
  r.add("CBAL_0", [](xb::Args&) { return xb::Value(CBAL_0()); });
  r.add("XVF_CONT", [](xb::Args& a) { return xb::Value(XVF_CONT(a[0], a[1])); });
  r.add("XVF_CBAL", [](xb::Args& a) { return xb::Value(XVF_CBAL(a[0], a[1])); });
  r.add("XVF_ACM", [](xb::Args& a) { return xb::Value(XVF_ACM(a.str(0), static_cast<int>(a.integer(1, 1)))); });
  r.add("X_MES", [](xb::Args& a) {
    X_MES(a.logical(0), a.str(1));
    return xb::Value();
  });
  r.add(
      "X_RIGHT", [](xb::Args& a) { return xb::Value(X_RIGHT(a.str(0), static_cast<std::size_t>(a.integer(1, 0)))); },
      xb::Purity::Pure);
  // The arguments come as name, then directory. Plain concatenation works because system_directory
  // ends its result with a separator.
  r.add("FILE_FNP", [](xb::Args& a) { return xb::Value(system_directory(a.str(1), data_directory()) + a.str(0)); });
  register_account_window_functions(r);
  r.add("X_CONTPICTURE", [](xb::Args&) { return xb::Value(std::string(11, '!')); }, xb::Purity::Pure);
}

}  // namespace formula::accounts
