/*
 * Finds the period's column in the group tables, opens the tables of its database and makes that
 * database current for the account functions. OPEN_FDB clears the old state first, then either
 * reuses a database already in the state's list or lets an Opening build a new one. Opening reads
 * the catalog, checks the year and opens the three parts in turn, and owns every work area until
 * it succeeds. The runtime's DatabaseState holds the open databases, the current one and the depth
 * of nested runs, which decides when they are closed.
 */
#include "formula/accounts/database.h"
#include "xbase/blanks.h"

#include <cstdio>
#include <map>
#include <vector>

#include "formula/accounts/ledger_functions.h"
#include "formula/accounts/period.h"
#include "formula/accounts/program_services.h"
#include "framework/services/netuse.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace formula::accounts {
namespace {

using xb::table::WorkArea;
using xb::table::work_areas;

constexpr int kFirstArea = 201;

struct DatabaseState {
  std::vector<std::unique_ptr<OpenDatabase>> open;
  // Points to an object owned by `open`; it stays valid when the vector grows, since the vector
  // holds pointers, but must be cleared whenever the vector is.
  OpenDatabase* current = nullptr;
  int runs = 0;
};

DatabaseState& state() { return xb::rt().state<DatabaseState>(); }

WorkArea& area(int number) {
  WorkArea* a = work_areas().find(number);
  // A table number of 0, or one whose area has been closed, ends here as a fatal error instead of
  // a null reference.
  if (!a) xb::raise_fatal([] {
    xb::Error e;
    e.gen_code = xb::ErrorCode::NoTable;
    e.description = "Accounting table not open";
    return e;
  }());
  return *a;
}

void close_area(int& number) {
  if (number > 0 && work_areas().find(number)) work_areas().close(number);
  // Zeroing the number makes a second call harmless, so the destructor of Opening can close areas
  // that were already closed on the way.
  number = 0;
}

void close_database(OpenDatabase& db) {
  close_area(db.cont_area);
  close_area(db.cbal_area);
  close_area(db.acm_area);
}

void set_area_variables(const OpenDatabase* db) {
  xb::VariableStore& vars = xb::rt().vars;
  auto set = [&](const char* name, int number) {
    // Only variables that already exist are assigned; none is created here.
    if (vars.exists(name)) vars.assign(name, number > 0 ? xb::Value(number) : xb::Value());
  };
  set("FIL_CONT", db ? db->cont_area : 0);
  set("FIL_CBAL", db ? db->cbal_area : 0);
  set("FIL_ACM", db ? db->acm_area : 0);
}

int free_area() {
  // The number found is not reserved: it counts as taken only once a table is open in it.
  int n = kFirstArea;
  while (work_areas().find(n)) ++n;
  return n;
}

// An alias not in use: the name, else the name followed by 2, 3, ...
std::string free_alias(const std::string& name) {
  if (work_areas().number_of(name) == 0) return name;
  for (int i = 2;; ++i) {
    const std::string alias = name + std::to_string(i);
    if (work_areas().number_of(alias) == 0) return alias;
  }
}

using xb::rtrim;

// The period named in a group's columns.
struct PeriodColumn {
  bool found = false;
  xb::Date start, end;
  std::string directory;
};

// The group of the statement being worked on when the caller does not say:
// the first letter of XB_SIT, else the current record of "grsd".
std::string group_worked_on() {
  const xb::Value sit = xb::rt().vars.get("XB_SIT");
  if (sit.is_string() && !rtrim(sit.str()).empty()) return sit.str().substr(0, 1);
  WorkArea* grsd = work_areas().find("grsd");
  if (grsd && !grsd->eof()) return grsd->get(grsd->field_index("COD")).str_or();
  return {};
}

// The column number links the two tables: a name found in the third CP field of "grsd" takes its
// dates and directory from the third DI, DS and P fields of "grsi". When two columns bear the same
// name, the first one counts.
PeriodColumn find_period(std::string_view name, std::string group) {
  PeriodColumn column;
  if (group.empty()) group = group_worked_on();
  if (group.empty() || !statements::VF_GRSD(group).found) return column;
  WorkArea* grsd = work_areas().find("grsd");
  int n = 0;
  for (int c = 1; c <= statements::kMaxColumns && n == 0; ++c) {
    const xb::Value v = grsd->get(grsd->field_index(statements::numbered_field("CP", c)));
    if (v.is_string() && rtrim(v.str()) == name) n = c;
  }
  if (n == 0) return column;
  column.found = true;
  if (!statements::VF_GRSI(group).found) return column;
  WorkArea* grsi = work_areas().find("grsi");
  column.start = grsi->get(grsi->field_index(statements::numbered_field("DI", n))).date();
  column.end = grsi->get(grsi->field_index(statements::numbered_field("DS", n))).date();
  column.directory = grsi->get(grsi->field_index(statements::numbered_field("P", n))).str_or();
  return column;
}

struct CatalogRow {
  std::string name, path, index1, index2;
};

// Opens a table of the database in a fresh area; 0 when it could not be
// opened (the data layer has told why).
int open_table(const std::string& file, bool exclusive, const std::string& user_name, const std::string& alias) {
  const int previous = work_areas().current_number();
  const int n = free_area();
  // The table is opened in the selected area, so a fresh one is selected first. The earlier
  // selection is put back whether or not the opening succeeds.
  work_areas().select(n);
  const bool ok = services::H_NETUSE(file, exclusive ? "ER" : "SR", xb::Value(), user_name, free_alias(alias));
  work_areas().select(previous);
  return ok ? n : 0;
}

std::string stored(WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  // A field the table does not have reads as empty text, so a catalog without OPEN has all its
  // undeleted rows considered.
  return i < 0 ? std::string() : a.get(i).str_or();
}

// Holds everything opened for one database until the whole of it is ready. An early return needs
// no cleaning up, because the destructor closes whatever is still held.
class Opening {
 public:
  Opening(std::string_view period, bool interactive, std::string directory, std::string title)
      : period_(rtrim(std::string(period))), interactive_(interactive), dir_(std::move(directory)), title_(std::move(title)) {}
  ~Opening() {
    close_area(catalog_);
    close_area(stat_);
    if (db_) close_database(*db_);
  }

  std::unique_ptr<OpenDatabase> open(bool exclusive, xb::Date start) {
    const std::string cut = X_RIGHT(dir_, 35);
    const std::string catalog_file = xb::table::locate_file(dir_ + "FILES.DBF", ".DBF");
    if (catalog_file.empty()) return fail("Fisierul FILES.DBF negasit in: " + title_);
    catalog_ = open_table(catalog_file, exclusive, "Catalogul fisierelor din baza de date " + cut, "FILE");
    if (!catalog_) return nullptr;
    read_catalog();
    CatalogRow row;
    if (!entry("stat", row)) return fail("Fisierul stare nedefinit in " + cut);
    stat_ = open_table(file_of(row, row.name), exclusive, "stare din " + cut, "STAT");
    if (!stat_) return nullptr;
    WorkArea& stat = area(stat_);
    stat.go_top();
    const int year = stat.get(stat.field_index("DATA")).date().year();
    // The state table serves only to tell the year, so it is closed before the database's own
    // tables are opened.
    close_area(stat_);
    // Only the year of the period's start is compared: a database of 2003 is refused for a period
    // that starts in 2004.
    if (year != start.year()) {
      char text[96];
      std::snprintf(text, sizeof text, ". An BD %04d != an perioada %04d !", year, start.year());
      return fail("Perioada: " + period_ + text);
    }
    db_ = std::make_unique<OpenDatabase>();
    db_->directory = dir_;
    db_->exclusive = exclusive;
    db_->year = year;
    // The chain stops at the first part that fails; the parts opened before it are already
    // recorded in db_ and are closed by the destructor.
    if (!open_part("cont", "Fisierul plan de conturi nedefinit in ", "plan de conturi din ", "CONT", false,
                   db_->cont_area) ||
        !open_part("cbal", "Fisierul balanta nedefinit in ", "balanta din ", "CBAL", false, db_->cbal_area) ||
        !open_part("acm ", "Fisierul arhiva carte mare nedefinit in ", "carte mare din ", "ACM", true, db_->acm_area)) {
      return nullptr;
    }
    close_area(catalog_);
    WorkArea& cont = db_->cont();
    // Looked up once here, so that reading a record later needs no search by field name.
    db_->chart = {cont.field_index("CONT"), cont.field_index("UM"), cont.field_index("FUNCTIA"),
                  cont.field_index("DESCH")};
    WorkArea& cbal = db_->cbal();
    db_->balance = {cbal.field_index("CONT"), cbal.field_index("UM"), cbal.field_index("S0DB"),
                    cbal.field_index("S0CR"), cbal.field_index("RDB01"), cbal.field_index("RCR01")};
    // Moving db_ out leaves it null, and so the destructor does not close the tables just handed
    // over.
    return std::move(db_);
  }

  std::unique_ptr<OpenDatabase> fail(const std::string& text) {
    X_MES(interactive_, text);
    return nullptr;
  }

 private:
  void read_catalog() {
    WorkArea& a = area(catalog_);
    // Order 0 is the record order of the file, which makes "first row of an alias" mean the first
    // one stored.
    a.set_order(0);
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (a.deleted()) continue;
      const std::string open = stored(a, "OPEN");
      if (!rtrim(open).empty() && open.find('C') == std::string::npos) continue;
      std::string alias = stored(a, "ALIAS");
      // Aliases are padded or cut to 4 characters here and in entry, so "acm" and "acm " meet
      // under the same key.
      alias.resize(4, ' ');
      if (rows_.count(alias)) continue;
      rows_[alias] = {rtrim(stored(a, "NAME")), rtrim(stored(a, "PATH")), rtrim(stored(a, "INDF1")),
                      rtrim(stored(a, "INDF2"))};
    }
  }
  bool entry(const std::string& alias, CatalogRow& row) {
    std::string key = alias;
    key.resize(4, ' ');
    auto it = rows_.find(key);
    if (it == rows_.end()) return false;
    row = it->second;
    return true;
  }
  // A file named by a catalog row: in the row's directory under the database's.
  std::string file_of(const CatalogRow& row, const std::string& name) const {
    return (row.path.empty() ? dir_ : system_directory(row.path, dir_)) + name;
  }

  bool open_part(const char* alias, const char* missing, const char* described, const char* area_alias,
                 bool two_orders, int& number) {
    const std::string cut = X_RIGHT(dir_, 35);
    CatalogRow row;
    if (!entry(alias, row)) {
      fail(missing + cut);
      return false;
    }
    // `number` refers to a field of db_, so the table is already recorded when an index fails
    // below and is closed with the rest.
    number = open_table(file_of(row, row.name), db_->exclusive, described + cut, area_alias);
    if (!number) return false;
    WorkArea& a = area(number);
    for (const std::string& index : {row.index1, two_orders ? row.index2 : std::string()}) {
      if (index.empty()) continue;
      std::string path = xb::table::locate_file(file_of(row, index), ".NTX");
      // An index that is not located is still passed on under its expected name, and add_index
      // decides the outcome.
      if (path.empty()) path = file_of(row, index) + ".NTX";
      if (!a.add_index(path)) return false;
    }
    // Both indexes must be attached before this; order 1 is the one from INDF1.
    a.set_order(1);
    return true;
  }

  std::string period_;
  bool interactive_;
  std::string dir_;
  std::string title_;
  std::map<std::string, CatalogRow> rows_;
  int catalog_ = 0;
  int stat_ = 0;
  std::unique_ptr<OpenDatabase> db_;
};

}  // namespace

WorkArea& OpenDatabase::cont() const { return area(cont_area); }
WorkArea& OpenDatabase::cbal() const { return area(cbal_area); }
WorkArea& OpenDatabase::acm() const { return area(acm_area); }

const PostingIndex& OpenDatabase::postings() {
  // Gathered once and kept as long as this object lives; the reference returned is valid for the
  // same time.
  if (!postings_) {
    postings_ = std::make_unique<PostingIndex>(acm());
    ++ledger_stats().indexes;
  }
  return *postings_;
}

Amounts OpenDatabase::amounts() const {
  WorkArea& a = cbal();
  Amounts out;
  out.s0db = a.get(balance.s0db).num_or(0);
  out.s0cr = a.get(balance.s0cr).num_or(0);
  // Months are reached by counting on from the first field, so RDB01 to RDB12 must be consecutive,
  // and RCR01 to RCR12 too. If RDB01 is field 5, December is field 16. A value that is not a
  // number counts as 0.
  for (int m = 0; m < 12; ++m) {
    out.rdb[static_cast<std::size_t>(m)] = a.get(balance.rdb1 + m).num_or(0);
    out.rcr[static_cast<std::size_t>(m)] = a.get(balance.rcr1 + m).num_or(0);
  }
  return out;
}

bool OPEN_FDB(std::string_view period_name, bool interactive, std::string* path_text, std::string_view group) {
  xb::CallFrame frame("OPEN_FDB");
  const xb::Value mode = program_parameter("CONT", "DESCH_EXCLUSIVA_CONT", xb::Value("D"));
  const bool exclusive = mode.is_string() && !mode.str().empty() && mode.str()[0] == 'D';
  DatabaseState& s = state();
  // Cleared before any check, so each refusal below leaves no current database and no period
  // without further work.
  s.current = nullptr;
  clear_period();
  // Outside a run nothing is kept for reuse; within one the earlier databases stay in the list and
  // are searched below.
  if (s.runs == 0) close_databases();
  set_area_variables(nullptr);

  const std::string name = rtrim(std::string(period_name));
  const PeriodColumn column = find_period(name, std::string(group.substr(0, 1)));
  if (!column.found) {
    X_MES(interactive, "Perioada inexistenta: " + std::string(period_name) + " !");
    return false;
  }
  if (!period_dates_valid(column.start, column.end)) {
    X_MES(interactive, "Perioada: " + name + ":" + " eroare la definirea perioadei !");
    return false;
  }
  // A period without dates needs no database, so this returns before any directory is worked out.
  if (column.start.empty()) {
    X_SETPERIOD({}, {});
    return true;
  }
  const std::string dir = system_directory(column.directory, data_directory());
  const std::string title = X_RIGHT(dir, 40);
  if (path_text) *path_text = title;

  for (const std::unique_ptr<OpenDatabase>& db : s.open) {
    // The mode is part of the match: the same directory opened in the other mode is not reused.
    if (db->directory != dir || db->exclusive != exclusive) continue;
    // The year was remembered at opening, as the state table it came from is closed by now.
    if (db->year != column.start.year()) {
      char text[96];
      std::snprintf(text, sizeof text, ". An BD %04d != an perioada %04d !", db->year, column.start.year());
      X_MES(interactive, "Perioada: " + name + text);
      return false;
    }
    s.current = db.get();
    bind_ledger_accounts();
    X_SETPERIOD(column.start, column.end);
    set_area_variables(s.current);
    return true;
  }

  const int previous = work_areas().current_number();
  std::unique_ptr<OpenDatabase> db;
  {
    // The inner block ends the life of `opening` before the caller's work area is selected again,
    // so its closing of areas cannot disturb that selection.
    Opening opening(name, interactive, dir, title);
    db = opening.open(exclusive, column.start);
  }
  work_areas().select(previous);
  if (!db) return false;
  ++ledger_stats().opens;
  bind_ledger_accounts();
  s.open.push_back(std::move(db));
  // Taken from the list, because `db` is empty after the move.
  s.current = s.open.back().get();
  X_SETPERIOD(column.start, column.end);
  set_area_variables(s.current);
  return true;
}

OpenDatabase* current_database() {
  DatabaseState* s = xb::rt().find_state<DatabaseState>();
  // Before any database was asked for there may be no state at all, which also answers nullptr.
  return s ? s->current : nullptr;
}

void close_databases() {
  DatabaseState& s = state();
  for (std::unique_ptr<OpenDatabase>& db : s.open) close_database(*db);
  s.open.clear();
  s.current = nullptr;
  set_area_variables(nullptr);
}

DatabaseRun::DatabaseRun() { ++state().runs; }

DatabaseRun::~DatabaseRun() {
  DatabaseState& s = state();
  // Runs may be nested: with two alive, the end of the inner one leaves a count of 1 and closes
  // nothing.
  if (--s.runs > 0) return;
  for (std::unique_ptr<OpenDatabase>& db : s.open) {
    for (int* n : {&db->cont_area, &db->cbal_area, &db->acm_area}) {
      if (*n > 0 && work_areas().find(*n)) {
        work_areas().find(*n)->close(true);  // never throws; the area is then only forgotten
        work_areas().close(*n);
      }
      *n = 0;
    }
  }
  s.open.clear();
  s.current = nullptr;
}

LedgerStats& ledger_stats() { return xb::rt().state<LedgerStats>(); }

}  // namespace formula::accounts
