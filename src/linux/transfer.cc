/*
 * Copies a statement between two sides of four tables in two phases. The first phase only reads:
 * it either refuses by throwing a message or produces a plan of record numbers. The second follows
 * that plan, settling the group row, removing what is overwritten and appending the copies under
 * the new code. The plan's numbers hold only while the tables keep their record numbering between
 * the phases. Scans and writes move the tables' current records, so each step positions the table
 * itself before reading a record.
 */
#include "linux/transfer.h"

#include <vector>

#include "linux/group_periods.h"
#include "linux/record_copy.h"
#include "xbase/blanks.h"

namespace utility {

namespace {

using xb::table::WorkArea;

constexpr int kMinimumLettersWidth = 15;

// Carries a refusal out of the nested checks; transfer_statement catches it and returns the
// message.
struct TransferRefused {
  std::string message;
};
[[noreturn]] void refuse_transfer(std::string message) { throw TransferRefused{std::move(message)}; }

// A missing field counts as width 0, so it fails the minimum width test as a field that is too
// narrow does.
int field_width(const WorkArea& t, const char* field) {
  const int i = t.field_index(field);
  return i < 0 ? 0 : t.fields()[static_cast<std::size_t>(i)].length;
}

// The live records whose field equals `code` (or begins with it when
// `prefix`), in record order. The whole table is scanned: package tables
// have no index, and a package from elsewhere need not keep a statement's
// rows together.
std::vector<std::uint32_t> records_of(WorkArea& t, const char* field, const std::string& code, bool prefix = false) {
  std::vector<std::uint32_t> found;
  const int i = t.field_index(field);
  // An empty code must stop here: as a prefix it would match every live record.
  if (i < 0 || code.empty()) return found;
  for (t.go_top(); !t.eof(); t.skip(1)) {
    if (t.deleted()) continue;
    const std::string value = xb::trim(t.get(i).str_or());
    // With code "A", the prefix form finds "A", "A1" and "A12", the exact form only "A". Codes
    // must come in trimmed, since only the field's value is trimmed here.
    if (prefix ? value.rfind(code, 0) == 0 : value == code) found.push_back(t.recno());
  }
  return found;
}

void put_text(WorkArea& t, const char* field, const std::string& value) {
  const int i = t.field_index(field);
  if (i >= 0) t.put(i, xb::Value(value));
}

void remove_records(WorkArea& t, const std::vector<std::uint32_t>& records) {
  for (std::uint32_t r : records) {
    t.go_to(r);
    t.remove();
  }
}

enum class GroupPlan { append_source, replace_with_source, merge_periods };

// Record numbers found by the checks. source_group belongs to the source side, the others to the
// destination; destination_group stays 0 when the group is absent, and the overwritten lists are
// then empty.
struct TransferPlan {
  std::uint32_t source_group = 0;
  std::uint32_t destination_group = 0;
  GroupPlan group = GroupPlan::append_source;
  std::vector<std::uint32_t> overwritten_statements, overwritten_rows, overwritten_correlations;
};

TransferPlan check_transfer(const TransferRequest& r, const StatementSide& from, const StatementSide& to) {
  const bool import = r.direction == TransferDirection::import_to_database;
  TransferPlan plan;
  // Only an export tests the field widths, because there the destination is the package.
  if (!import) {
    if (auto m = TST_FLD(*to[0], "pgrs", "CP", 15)) refuse_transfer(*m);
    if (auto m = TST_FLD(*to[2], "pdrd", "C", 15)) refuse_transfer(*m);
    if (field_width(*to[2], "TR") < kMinimumLettersWidth || field_width(*to[2], "PRIM") < kMinimumLettersWidth) {
      refuse_transfer("Nu poate fi copiat. Lungime camp TR sau PRIM insuficienta !");
    }
  }
  const std::vector<std::uint32_t> source_group = records_of(*from[0], "COD", r.old_code.substr(0, 1));
  if (source_group.empty()) {
    refuse_transfer(import ? "Fisierul B_" + r.package_name + "_G.DBF distrus !" : "Fisierul GRUPDEF.DBF distrus");
  }
  plan.source_group = source_group.front();
  const std::string g = r.new_code.substr(0, 1);
  const std::string incoherent_statements = import ? "Baza de date incoerenta!" : "Pachet incoerent!";
  const std::string incoherent_rows = import ? "Baze de date incoerenta!" : "Pachet incoerent!";
  const std::vector<std::uint32_t> group = records_of(*to[0], "COD", g);
  // Prefix search by the group's character: for new code "A12" this gathers each live statement
  // beginning with "A", including any "A12" itself.
  const std::vector<std::uint32_t> statements_of_group = records_of(*to[1], "COD", g, true);
  if (group.empty()) {
    if (!statements_of_group.empty()) refuse_transfer(incoherent_statements);
    if (!records_of(*to[2], "CODS", g, true).empty() || !records_of(*to[3], "CODS", g, true).empty()) {
      refuse_transfer(incoherent_rows);
    }
    plan.group = GroupPlan::append_source;
    return plan;
  }
  plan.destination_group = group.front();
  if (statements_of_group.empty()) {
    if (!import) refuse_transfer("Pachet incoerent!");
    plan.group = GroupPlan::replace_with_source;
    return plan;
  }
  plan.overwritten_statements = records_of(*to[1], "COD", r.new_code);
  const bool overwrite = !plan.overwritten_statements.empty();
  // The earlier scans have moved both group tables, so they are put back on the two group rows
  // before being compared. The false here becomes true in write_transfer, once no check can refuse
  // any more.
  auto compatible = [&] {
    from[0]->go_to(plan.source_group);
    to[0]->go_to(plan.destination_group);
    return ISCOMPGRUP(*from[0], *to[0], false);
  };
  // The exact matches are a subset of the prefix matches, so equal counts mean that nothing else
  // is in the group. With only "A1" present, overwriting "A1" gives 1 = 1 and the group row is
  // replaced; with "A1" and "A2" it is 2 against 1, and the groups must be compatible.
  if (overwrite && statements_of_group.size() == plan.overwritten_statements.size()) {
    plan.group = GroupPlan::replace_with_source;
  } else {
    if (!compatible()) refuse_transfer("Incompatibilitate de grupa");
    plan.group = GroupPlan::merge_periods;
  }
  plan.overwritten_rows = records_of(*to[2], "CODS", r.new_code);
  plan.overwritten_correlations = records_of(*to[3], "CODS", r.new_code);
  // Rows or correlations under a code that has no statement are leftovers; the copied ones would
  // mix with them.
  if (!overwrite && (!plan.overwritten_rows.empty() || !plan.overwritten_correlations.empty())) {
    refuse_transfer(incoherent_rows);
  }
  return plan;
}

void write_transfer(const TransferRequest& r, const TransferPlan& plan, const StatementSide& from,
                    const StatementSide& to) {
  const std::string g = r.new_code.substr(0, 1);
  WorkArea& from_groups = *from[0];
  WorkArea& to_groups = *to[0];
  if (plan.group == GroupPlan::merge_periods) {
    from_groups.go_to(plan.source_group);
    to_groups.go_to(plan.destination_group);
    ISCOMPGRUP(from_groups, to_groups, true);
  } else {
    if (plan.group == GroupPlan::replace_with_source) remove_records(to_groups, {plan.destination_group});
    X_APPEND(to_groups, from_groups, plan_field_copy(from_groups, to_groups), plan.source_group);
    // The appended row still carries the source's group code: copying "B12" as "A12" brings "B",
    // which becomes "A" here. This relies on X_APPEND leaving the destination on the new record.
    put_text(to_groups, "COD", g);
  }
  // The old records go before the new ones are appended under the same code; the lists are empty
  // when nothing is overwritten.
  remove_records(*to[1], plan.overwritten_statements);
  remove_records(*to[2], plan.overwritten_rows);
  remove_records(*to[3], plan.overwritten_correlations);

  const std::vector<std::uint32_t> statement = records_of(*from[1], "COD", r.old_code);
  X_APPEND(*to[1], *from[1], plan_field_copy(*from[1], *to[1]), statement.front());
  put_text(*to[1], "COD", r.new_code);

  // The strict comparison also proves that the destination has PRIM, since a missing field has
  // width 0; the field index used below is therefore valid. A source without PRIM counts as
  // narrower.
  const bool fill_prim = r.direction == TransferDirection::import_to_database &&
                         field_width(*to[2], "PRIM") > field_width(*from[2], "PRIM");
  for (std::size_t part : {std::size_t{2}, std::size_t{3}}) {
    const FieldCopyPlan copy = plan_field_copy(*from[part], *to[part]);
    // The record numbers are collected before the first append, so moving the source during the
    // copy cannot disturb the scan.
    for (std::uint32_t rec : records_of(*from[part], "CODS", r.old_code)) {
      X_APPEND(*to[part], *from[part], copy, rec);
      put_text(*to[part], "CODS", r.new_code);
      if (part == 2 && fill_prim) {
        const int i = to[part]->field_index("PRIM");
        std::string prim = xb::padded(to[part]->get(i).str_or(), static_cast<std::size_t>(field_width(*to[part], "PRIM")));
        // Each blank is replaced, inside the value as well as in the padding, so a wholly blank
        // PRIM becomes all zeros.
        for (char& c : prim) c = c == ' ' ? '0' : c;
        to[part]->put(i, xb::Value(prim));
      }
    }
  }
  for (WorkArea* t : to) t->commit();
}

}  // namespace

std::optional<std::uint32_t> statement_record(WorkArea& statements, const std::string& code) {
  // The scan runs to the end of the table, so the caller's position is saved and put back, found
  // or not.
  const std::uint32_t was = statements.recno();
  const std::vector<std::uint32_t> found = records_of(statements, "COD", xb::trim(code));
  statements.go_to(was);
  if (found.empty()) return std::nullopt;
  return found.front();
}

bool statement_exists(WorkArea& statements, const std::string& code) {
  return statement_record(statements, code).has_value();
}

std::optional<std::string> transfer_statement(const TransferRequest& request, const StatementSide& package,
                                              const StatementSide& database) {
  TransferRequest r = request;
  r.old_code = xb::trim(r.old_code);
  r.new_code = xb::trim(r.new_code);
  r.package_name = xb::trim(r.package_name);
  // Tested after trimming, so a code of blanks is refused too, before any table is touched.
  if (r.new_code.empty() || r.old_code.empty()) return std::string("Schimbati codul nou !");
  const bool import = r.direction == TransferDirection::import_to_database;
  // From here on the two phases see only a source and a destination; the direction matters just
  // for messages, the export checks and the PRIM fill.
  const StatementSide& from = import ? package : database;
  const StatementSide& to = import ? database : package;
  try {
    const TransferPlan plan = check_transfer(r, from, to);
    write_transfer(r, plan, from, to);
  } catch (const TransferRefused& refused) {
    // Only refusals become messages; any other exception passes on to the caller.
    return refused.message;
  }
  return std::nullopt;
}

}  // namespace utility
