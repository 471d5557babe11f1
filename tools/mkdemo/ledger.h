// Synthetic accounting databases, as the accounting product keeps them: a
// directory with its own catalog FILES.DBF, a state table whose DATA gives
// the database's year, the chart of accounts `cont`, the trial balance
// `cbal` and the general-ledger archive `acm`, with their NTX indexes.
//
//   DIR/FILES.DBF           ALIAS, NAME, PATH, USER, OPEN, INDF1, INDF2
//   DIR/STARE.DBF           stat: DATA
//   DIR/PLANCONT.DBF, .NTX  cont: CONT, UM, TITLU, FUNCTIA, DESCH; key CONT+UM
//   DIR/BALANTA.DBF, .NTX   cbal: CONT, UM, S0DB, S0CR, RDB01..RDB12,
//                           RCR01..RCR12 (N15.2); key CONT+UM
//   DIR/ARHIVA/ARHCM.DBF    acm: CONTDB, CONTCR, LUNA ("01".."12"), VAL
//                           (N15.2), DATA, NRDOC; ARHCMD.NTX on
//                           CONTDB+CONTCR, ARHCMC.NTX on CONTCR+CONTDB
//
// The catalog names the archive's directory the Windows way ("ARHIVA\"),
// and holds, before the archive's row, a row of alias "acm " meant for
// another application (OPEN "S"), which a reader must pass over.
//
// Generated ledgers follow the Romanian chart: classes (one digit) and
// groups (two digits) without function, synthetic accounts (three digits)
// and second-degree accounts (four digits) with function A, P or B, and
// analytic accounts "4111.00042" under the accounts that keep them
// (clients, suppliers, staff, stocks with a quantity row beside the value
// row, fixed assets, banks, expenses and revenues). Postings are double
// entries between open leaf accounts, in date order and spread as a real
// company's are: most of them on a few accounts (the main client, bank and
// supplier, the VAT accounts), and analytic accounts opened all year long,
// so that many codes are first seen late in the archive. Each leaf's
// monthly turnovers are the sums of its postings, and every account above
// a leaf holds the exact roll-up (amounts are kept in cents) of the value
// rows below it. Opening
// balances of classes 1-5 balance through account 117. Everything follows
// from the seed: the same spec always gives the same files.
//
// Writing streams the postings: memory stays flat with the archive's size.
// Everything runs in the current runtime (xb::rt()), whose registry must
// hold the runtime's routines (index keys are compiled); no table is left
// open. Failures throw std::runtime_error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkdemo {

// Amounts in cents.
using Cents = std::int64_t;

struct AccountRow {
  std::string code;   // up to 11 characters
  std::string unit;   // blank for the value row of an account
  std::string title;
  char function = ' ';  // 'A', 'P', 'B' or ' ' (a group account)
  bool open = true;
};

struct BalanceRow {
  std::string code;
  std::string unit;
  Cents s0db = 0;
  Cents s0cr = 0;
  std::array<Cents, 12> rdb{};  // debit turnover of months 1..12
  std::array<Cents, 12> rcr{};
};

struct PostingRow {
  std::string debit;
  std::string credit;
  int month = 1;  // 1..12
  Cents value = 0;
};

// A whole database given row by row (tests build small ones this way).
struct Ledger {
  int year = 2023;
  std::vector<AccountRow> accounts;
  std::vector<BalanceRow> balances;
  std::vector<PostingRow> postings;
};

// Writes a database directory (created when missing; files of the same
// names are replaced) holding exactly the given rows.
void write_ledger(const std::string& dir, const Ledger& ledger);

enum class LedgerSize { S, M, L };
// "S", "M" or "L" (either case).
std::optional<LedgerSize> ledger_size(std::string_view letter);
const char* size_name(LedgerSize size);

struct LedgerSpec {
  int year = 2023;
  int accounts = 1000;    // rows of the chart, about
  long postings = 20000;  // rows of the archive, exactly
  std::uint64_t seed = 1;
};

// S: about 1,000 accounts and 20,000 postings; M: 10,000 / 300,000;
// L: 50,000 / 2,000,000.
LedgerSpec ledger_spec(LedgerSize size, int year = 2023, std::uint64_t seed = 1);

struct LedgerSummary {
  long accounts = 0;  // rows of cont (and of cbal)
  long postings = 0;  // rows of acm
};

// Generates a database from the spec and writes it at `dir`.
LedgerSummary make_ledger(const std::string& dir, const LedgerSpec& spec);

// The files of a database directory, as its catalog names them.
inline constexpr const char* kStateFile = "STARE";
inline constexpr const char* kChartFile = "PLANCONT";
inline constexpr const char* kBalanceFile = "BALANTA";
inline constexpr const char* kArchiveDir = "ARHIVA";
inline constexpr const char* kArchiveFile = "ARHCM";
inline constexpr const char* kArchiveDebitIndex = "ARHCMD";
inline constexpr const char* kArchiveCreditIndex = "ARHCMC";

}  // namespace mkdemo
