/*
 * Turns an account code and unit into a fixed-width key, positions the chart and trial-balance
 * tables on it, and works out account values from the records found; posting sums come from the
 * database's posting index instead. The tables' current records are shared state: XVF_CONT and
 * XVF_CBAL move them, and CBAL_0, POS_CONT and LedgerAccounts::account read whichever record is
 * current. Amounts therefore belong to the wanted account only after XVF_CBAL has returned true
 * for it.
 */
#include "formula/accounts/ledger_functions.h"
#include "xbase/blanks.h"

#include <memory>
#include <string>

#include "formula/accounts/balance.h"
#include "formula/accounts/database.h"
#include "formula/accounts/period.h"
#include "formula/formula_error.h"
#include "framework/services/end.h"
#include "framework/services/lookup.h"
#include "framework/ui/messages.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace formula::accounts {
namespace {

using xb::table::WorkArea;

constexpr std::size_t kCodeWidth = 11;
constexpr std::size_t kUnitWidth = 3;

// A value that is neither text nor number becomes empty text, so as an account it is sought as
// blanks, not refused.
std::string text_of(const xb::Value& v) {
  if (v.is_string()) return v.str();
  if (v.is_number()) return xb::number_text(v.number());
  return {};
}

using xb::padded;

using xb::rtrim;

// The key of an account: nothing when the code cannot be in the chart.
std::optional<std::string> account_key(const xb::Value& account, const xb::Value& unit) {
  // Trailing blanks go before the length test, so a blank-filled code from a wider field still
  // passes. Account "401" with unit "2" gives "401", 8 blanks, "2" and 2 blanks: 14 characters.
  const std::string code = rtrim(text_of(account));
  if (code.size() > kCodeWidth) return std::nullopt;
  return padded(code, kCodeWidth) + padded(text_of(unit), kUnitWidth);
}

// X_VFCODE: seeks the key in the area's order; a hit whose record key
// does not begin with it, or that is deleted, ends the program. Found: the
// area stays there; else it goes back to where it was.
bool seek_checked(WorkArea& a, const std::string& key, int code_field, int unit_field, const char* alias) {
  const std::uint32_t back = a.recno();
  if (!services::seek_or_end(a, xb::Value(key), false, alias)) {
    a.go_to(back);
    return false;
  }
  // Only the key's own length is compared, so a key shorter than the two fields together, as
  // XVF_ACM may pass, matches as a prefix.
  const std::string stored = std::string(a.raw(code_field)) + std::string(a.raw(unit_field));
  if (stored.compare(0, key.size(), key) != 0 || a.deleted()) {
    services::H_END(1, std::string("Indecsii fisierului ") + alias + " distrusi !");
  }
  return true;
}

void record_error(int code, const std::string& account) {
  if (current_period().viewing) {
    const char* text = code == error_code::kNoAccount   ? "Cont inexistent: "
                       : code == error_code::kClosedAccount ? "Cont inchis: "
                                                            : "Cont fara functie: ";
    ui::H_MESERR(text + account, 0.0);
    return;
  }
  xb::VariableStore& vars = xb::rt().vars;
  if (vars.exists("XB_ERROR")) vars.assign("XB_ERROR", xb::Value(code == error_code::kPostingArgument ? 17 : 3));
  const xb::Value list = vars.get("ERR");
  if (list.is_array()) list.arr().items.push_back(to_value(FormulaError{code, account}));
}

}  // namespace

bool XVF_CONT(const xb::Value& account, const xb::Value& unit) {
  OpenDatabase* db = current_database();
  const std::optional<std::string> key = account_key(account, unit);
  if (!db || !key) return false;
  return seek_checked(db->cont(), *key, db->chart.code, db->chart.unit, "cont");
}

bool XVF_CBAL(const xb::Value& account, const xb::Value& unit) {
  OpenDatabase* db = current_database();
  const std::optional<std::string> key = account_key(account, unit);
  if (!db || !key) return false;
  return seek_checked(db->cbal(), *key, db->balance.code, db->balance.unit, "cbal");
}

bool XVF_ACM(std::string_view code, int order) {
  OpenDatabase* db = current_database();
  if (!db) return false;
  WorkArea& a = db->acm();
  const int previous = a.order();
  a.set_order(order);
  // The two fields must be joined in the sequence the chosen order sorts by, or seek_checked would
  // take a good hit for a damaged index.
  const int first = a.field_index(order == 2 ? "CONTCR" : "CONTDB");
  const int second = a.field_index(order == 2 ? "CONTDB" : "CONTCR");
  const bool found = seek_checked(a, std::string(code), first, second, "acm");
  a.set_order(previous);
  return found;
}

bool CBAL_0() {
  OpenDatabase* db = current_database();
  return !db || db->amounts().all_zero();
}

bool POS_CONT(const xb::Value& account, const xb::Value& unit) {
  OpenDatabase* db = current_database();
  if (!db) return false;
  const std::string code = rtrim(text_of(account));
  if (!XVF_CONT(account, unit)) {
    record_error(error_code::kNoAccount, code);
    return false;
  }
  WorkArea& cont = db->cont();
  if (!cont.get(db->chart.open).logical_or(false)) {
    // CBAL_0 may be asked only after XVF_CBAL succeeds: on a miss the trial balance goes back to
    // its earlier record, whose amounts may be another account's.
    if (XVF_CBAL(account, unit) && !CBAL_0()) record_error(error_code::kClosedAccount, code);
    return false;
  }
  const std::string_view function = cont.raw(db->chart.function);
  if (function.empty() || (function[0] != 'A' && function[0] != 'P' && function[0] != 'B')) {
    record_error(error_code::kNoFunction, code);
    return false;
  }
  return XVF_CBAL(account, unit);
}

double LedgerAccounts::account(std::string_view word, const xb::Value& code, const xb::Value& unit) {
  ++ledger_stats().lookups;
  const Period& p = current_period();
  OpenDatabase* db = current_database();
  if (!p.set || !db) return 0;
  if (!POS_CONT(code, unit)) return 0;
  // Taking the first character relies on POS_CONT having returned true, which proves the field is
  // not empty and starts with A, P or B.
  const char function = db->cont().raw(db->chart.function)[0];
  return account_value(word, db->amounts(), function, p).value_or(0);
}

double LedgerAccounts::postings(const xb::Value& debit, const xb::Value& credit) {
  // Tested before the period, so a wrong argument is recorded even when no period is set, unlike
  // in account().
  if (!debit.is_string() || !credit.is_string()) {
    record_error(error_code::kPostingArgument, "");
    return 0;
  }
  const Period& p = current_period();
  OpenDatabase* db = current_database();
  if (!p.set || p.point || !db) return 0;
  const PostingIndex::Sum sum = db->postings().sum(debit.str(), credit.str(), p.first, p.last);
  LedgerStats& stats = ledger_stats();
  ++stats.posting_sums;
  stats.visited += sum.visited;
  return sum.value;
}

void bind_ledger_accounts() {
  // A LedgerAccounts already bound is kept, so repeated calls are harmless.
  if (dynamic_cast<LedgerAccounts*>(bound_account_functions())) return;
  bind_account_functions(std::make_shared<LedgerAccounts>());
}

}  // namespace formula::accounts
