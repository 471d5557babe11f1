/*
 * Installs a four-table package into the matching database tables as one journal transaction.
 * install_package opens both sets of tables, has check_before_install compare them without
 * writing, then begins the transaction in which install_records completes existing groups and
 * appends the rest. Refusals travel as InstallRefused exceptions and leave install_package as
 * message texts; a table error caught once the transaction runs rolls it back first.
 * JournalledAppends announces record numbers to the journal before the records are added.
 * X_INSTSIT runs all this for the fixed batch package and reports a refusal.
 */
#include "linux/install.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <set>

#include "framework/services/journal.h"
#include "framework/services/journal_recovery.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "linux/group_periods.h"
#include "linux/package_check.h"
#include "linux/package_files.h"
#include "linux/record_copy.h"
#include "linux/table_area.h"
#include "xbase/blanks.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace utility {

namespace {

using xb::table::WorkArea;

// A refusal: the message travels up to X_INSTSIT.
struct InstallRefused {
  std::string message;
};

// An absent field gives the same empty string as a blank one.
std::string code_of(WorkArea& t, const char* field) {
  const int i = t.field_index(field);
  return i < 0 ? std::string() : xb::trim(t.get(i).str_or());
}

// Seeks a trimmed code in a database table's first order.
bool seek_code(WorkArea& t, const std::string& code, const char* field) {
  const int i = t.field_index(field);
  const int width = i < 0 ? 0 : t.fields()[static_cast<std::size_t>(i)].length;
  t.set_order(1);
  // The trimmed code is padded back to the field's width to form the key: B1 in a field of 4 is
  // sought with two blanks after it. On success the table stands on the record found, which the
  // calls to ISCOMPGRUP rely on.
  return t.seek(xb::Value(xb::padded(code, static_cast<std::size_t>(width))), false) && !t.eof();
}

// One index picks the same kind of table on both sides: 0 groups, 1 statements, 2 and 3 the tables
// whose rows name a statement in CODS. db() finds its table by alias, so the database tables must
// be open first.
struct InstallTables {
  std::array<std::unique_ptr<TableArea>, 4> package;
  services::TableUse database;
  WorkArea& pkg(std::size_t i) { return package[i]->table(); }
  WorkArea& db(std::size_t i) { return xb::table::aliased_table(kDatabaseAliases[i]); }
};

void refuse(std::string message) { throw InstallRefused{std::move(message)}; }

// The checks of the package's own coherence and against the database.
void check_before_install(InstallTables& t, const std::string& name) {
  WorkArea& pgrs = t.pkg(0);
  WorkArea& psit = t.pkg(1);
  std::set<std::string> groups, statements;
  for (pgrs.go_top(); !pgrs.eof(); pgrs.skip(1)) {
    const std::string g = code_of(pgrs, "COD");
    // insert reports false for a code already in the set, so one pass finds repeats; an empty code
    // is refused by the same test.
    if (g.empty() || !groups.insert(g).second) {
      refuse(kPackageErrorPrefix + package_file_name(name, 'G') + " - grupa '" + g + "' nu este unica");
    }
  }
  for (psit.go_top(); !psit.eof(); psit.skip(1)) {
    const std::string code = code_of(psit, "COD");
    if (code.empty() || !statements.insert(code).second) {
      refuse(kPackageErrorPrefix + package_file_name(name, 'S') + " - situatia '" + code + "' nu este unica");
    }
  }
  for (std::size_t part : {std::size_t{2}, std::size_t{3}}) {
    WorkArea& p = t.pkg(part);
    for (p.go_top(); !p.eof(); p.skip(1)) {
      const std::string code = code_of(p, "CODS");
      if (!statements.count(code)) {
        refuse(kPackageErrorPrefix + package_file_name(name, kPackageParts[part]) + " - situatia " + code +
               " lipseste din pachet");
      }
    }
  }
  WorkArea& grsd = t.db(0);
  for (const std::string& code : statements) {
    // A statement's group is the first character of its code: B12 needs group B. The code cannot
    // be empty here, since the statement loop refuses that.
    const std::string g = code.substr(0, 1);
    if (!groups.count(g) && !seek_code(grsd, g, "COD")) {
      refuse(kPackageErrorPrefix + package_file_name(name, 'G') + " - lipseste grupa " + g);
    }
  }
  for (pgrs.go_top(); !pgrs.eof(); pgrs.skip(1)) {
    const std::string g = code_of(pgrs, "COD");
    // The seek puts grsd on the group to compare; false keeps ISCOMPGRUP from writing.
    if (seek_code(grsd, g, "COD") && !ISCOMPGRUP(pgrs, grsd, false)) refuse("Grupa " + g + " exista in BD !");
  }
  WorkArea& sitb = t.db(1);
  for (const std::string& code : statements) {
    if (seek_code(sitb, code, "COD")) refuse("Situatia " + code + " exista in BD !");
  }
}

// Appends to the database tables, which the install holds exclusively: the
// appends are journalled ahead in blocks (one durable journal write per
// block rather than two syncs per record), each block no longer than the
// records still to come, so that a kill leaves few numbers journalled but
// not reached (they undo nothing unless another station appends before the
// recovery, the risk every unmarked append entry has).
constexpr std::uint32_t kJournalBlock = 4096;

struct JournalledAppends {
  std::array<std::uint32_t, 4> journalled_to{};  // the last record number journalled, per table

  // `to_come`: at most how many appends this table still gets, this one
  // included.
  void append(InstallTables& t, std::size_t table, WorkArea& from, const FieldCopyPlan& plan, std::uint32_t to_come) {
    WorkArea& to = t.db(table);
    const std::uint32_t next = to.lastrec() + 1;
    if (next > journalled_to[table]) {
      // With 100 records in the table and 10000 to come, the first block covers 101 to 4196, the
      // second the next 4096 numbers and the third the remaining 1808. Appends inside a block
      // write no journal entry of their own.
      const std::uint32_t block = std::clamp<std::uint32_t>(to_come, 1, kJournalBlock);
      services::journal_exclusive_appends(kDatabaseAliases[table], next, block);
      journalled_to[table] = next + block - 1;
    }
    X_APPEND(to, from, plan);
  }
};

std::size_t install_records(InstallTables& t) {
  std::set<std::string> mismatched;
  std::array<FieldCopyPlan, 4> plans;
  for (std::size_t i = 0; i < 4; ++i) {
    plans[i] = plan_field_copy(t.pkg(i), t.db(i));
    // The alias is part of the entry, so fields of the same name in two tables count separately.
    for (const std::string& f : plans[i].mismatched) mismatched.insert(std::string(kDatabaseAliases[i]) + "." + f);
  }
  JournalledAppends appends;
  WorkArea& pgrs = t.pkg(0);
  WorkArea& grsd = t.db(0);
  for (pgrs.go_top(); !pgrs.eof(); pgrs.skip(1)) {
    const std::string g = code_of(pgrs, "COD");
    if (seek_code(grsd, g, "COD")) {
      ISCOMPGRUP(pgrs, grsd, true, [&] { services::H_WRITETRANSACTION("grsd", grsd.recno(), "E"); });
    } else {
      // How many of the remaining groups are new is not known here, so each is journalled alone; a
      // larger block could announce numbers that are never reached.
      appends.append(t, 0, pgrs, plans[0], 1);
    }
  }
  for (std::size_t i = 1; i < 4; ++i) {
    WorkArea& from = t.pkg(i);
    for (from.go_top(); !from.eof(); from.skip(1)) {
      // The package records left, the current one included: on record 3 of 10 that is 8.
      appends.append(t, i, from, plans[i], from.lastrec() - from.recno() + 1);
    }
  }
  return mismatched.size();
}

}  // namespace

std::optional<std::string> install_package(const std::string& dir, const std::string& name) {
  // Refuses only when no part at all is present; a package with some of its parts goes on to
  // check_package.
  if (package_parts_present(dir, name) == 0) return "Pachetul " + dir + "/B_" + name + " nu exista !";
  if (std::optional<std::string> bad = check_package(dir, name)) return bad;
  InstallTables t;
  std::size_t not_copied = 0;
  try {
    QuietTableErrors quiet;
    for (std::size_t i = 0; i < 4; ++i) {
      t.package[i] = std::make_unique<TableArea>(find_package_file(dir, name, kPackageParts[i]), kPackageAliases[i], true,
                                                 true);
      if (!t.package[i]->open()) refuse(kPackageErrorPrefix + package_file_name(name, kPackageParts[i]) + " - nu se deschide");
    }
    if (!t.database.open(xb::Value(xb::make_array({xb::Value("grsd"), xb::Value("sitb"), xb::Value("drdb"),
                                                   xb::Value("corb")})),
                         "EW")) {
      refuse("Tabelele de situatii nu pot fi deschise exclusiv !");
    }
    check_before_install(t, name);
  } catch (const InstallRefused& r) {
    return r.message;
  } catch (const xb::ErrorException& e) {
    return kPackageErrorPrefix + e.error.summary();
  }
  const std::string journal = "JUR_" + xb::rt().vars.get("H_APPLCODE").str_or();
  const std::optional<bool> begun = services::begin_journalled_save(journal);
  // An empty result and false are both refused, before anything is written.
  if (!begun || !*begun) return "Tranzactia " + journal + " nu poate incepe !";
  try {
    QuietTableErrors quiet;
    not_copied = install_records(t);
    // Stays inside the try so that a table error raised while ending the transaction also leads to
    // the rollback.
    services::H_ENDTRANSACTION();
  } catch (const InstallRefused& r) {
    services::H_ROLLBACKTRANSACTION(journal);
    return r.message;
  } catch (const xb::ErrorException& e) {
    services::H_ROLLBACKTRANSACTION(journal);
    return "Instalarea pachetului a esuat, baza de date a ramas neschimbata: " + e.error.summary();
  }
  t.database.close();
  if (not_copied) {
    xb::rt().out() << "Campuri necopiate: " << not_copied << '\n';
    xb::rt().out().flush();
  }
  return std::nullopt;
}

bool X_INSTSIT(const std::string&) {
  const std::optional<std::string> refused = install_package(kBatchPackageDir, kBatchPackageName);
  if (!refused) return true;
  // Unattended: the message stays on the last line and goes to standard
  // error; nothing waits for a key.
  std::cerr << *refused << '\n';
  ui::H_MESERR(*refused);
  return false;
}

}  // namespace utility
