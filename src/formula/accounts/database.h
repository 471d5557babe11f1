// The accounting database of a period, opened read-only (OPEN_FDB), and the
// tables the account functions read in it: the chart of accounts "cont",
// the trial balance "cbal" (both in their order CONT+UM) and the ledger
// archive "acm" (orders CONTDB+CONTCR and CONTCR+CONTDB).
//
// OPEN_FDB(period name) finds the column of the group being worked on
// whose period has that name ("grsd" and "grsi" must be open): the group
// the caller names (extraction and recalculation name the group of the
// statement they compute, whatever XB_SIT holds after a cell read another
// statement), else the first letter of XB_SIT, else the current record of
// "grsd". It checks the period's dates, and opens the database in the
// period's directory (relative ones lie beside the data directory):
// exclusively unless the parameter DESCH_EXCLUSIVA_CONT of [CONT] says
// otherwise (a value not beginning with "D"), always read-only. The
// database's own catalog FILES.DBF names the files: the first row of the
// alias whose OPEN is empty or holds "C". A period whose two dates are
// empty succeeds without opening anything and leaves no period set. Each
// refusal is told through X_MES: on the message row when interactive, else
// as a code-16 line of the run's error list; it closes what the call
// opened, leaves no period and no current database, and answers false.
//
// Within a run (while a DatabaseRun lives) every database opened stays
// open, and asking again for the same directory and mode only checks the
// dates and sets the period: the files are not opened again. Outside a run
// each OPEN_FDB closes the database before. The variables FIL_CONT,
// FIL_CBAL and FIL_ACM, when the caller has declared them, hold the work
// areas of the current database's tables (NIL when none).
//
// The tables lie in work areas from 201 on, under the aliases CONT, CBAL
// and ACM (CONT2, ... for a second database open at the same time).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formula/accounts/balance.h"
#include "formula/accounts/posting_index.h"
#include "xbase/table/workarea.h"

namespace formula::accounts {

class OpenDatabase {
 public:
  std::string directory;  // absolute, with its trailing separator
  bool exclusive = true;
  int year = 0;
  int cont_area = 0;
  int cbal_area = 0;
  int acm_area = 0;

  xb::table::WorkArea& cont() const;
  xb::table::WorkArea& cbal() const;
  xb::table::WorkArea& acm() const;

  // The postings of the archive, gathered on first use.
  const PostingIndex& postings();

  // Field numbers, found when the tables are opened.
  struct ChartFields {
    int code, unit, function, open;
  } chart{};
  struct BalanceFields {
    int code, unit, s0db, s0cr, rdb1, rcr1;
  } balance{};

  // The 26 amounts of the current "cbal" record.
  Amounts amounts() const;

 private:
  std::unique_ptr<PostingIndex> postings_;
};

// OPEN_FDB. `path_text` (when given) receives the database directory for
// titles, cut to 40 characters. `group`: the code of the group whose
// periods are meant (its first letter counts); empty, as said above.
bool OPEN_FDB(std::string_view period_name, bool interactive, std::string* path_text = nullptr,
              std::string_view group = {});

// The database the account functions read, or nullptr.
OpenDatabase* current_database();

// Closes every database and leaves none current (the period stays).
void close_databases();

// A run of extraction or recalculation: databases opened meanwhile are kept
// and reused; when the outermost run ends they are all closed.
class DatabaseRun {
 public:
  DatabaseRun();
  ~DatabaseRun();
  DatabaseRun(const DatabaseRun&) = delete;
  DatabaseRun& operator=(const DatabaseRun&) = delete;
};

// What the account functions did in this runtime (for measurements).
struct LedgerStats {
  long opens = 0;         // databases opened
  long lookups = 0;       // account-function calls
  long posting_sums = 0;  // RUL calls that read the archive
  long visited = 0;       // postings looked at by them
  long indexes = 0;       // archives gathered
};
LedgerStats& ledger_stats();

}  // namespace formula::accounts
