/*
 * Fills four pick lists over the open statement tables and makes them callable by name. Each
 * function sets the columns, the block that yields the chosen code and a callback that positions
 * the table, then hands the list to the framework's shared routine. Columns and blocks are written
 * as expression text and evaluated at run time, so a mistake in one shows only when its list is
 * opened. The alias of a list and the look-up in its callback must name the same table.
 */
#include "statement_tables/pick_lists.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "framework/ui/browse/pick_list.h"
#include "platform/workstation.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements {

namespace {

using ui::browse::PickList;
using xb::Value;

// H_NEWFCOLUMN of the argument texts joined by ", ".
Value column(std::initializer_list<std::string_view> args) {
  // Each argument is source text, so a string needs its own inner quotes and '' passes an empty
  // one: "'Cod'" and "{|| COD}" give H_NEWFCOLUMN('Cod', {|| COD}).
  std::string e = "H_NEWFCOLUMN(";
  for (std::string_view a : args) {
    if (e.back() != '(') e.append(", ");
    e.append(a);
  }
  e.append(")");
  return xb::eval_text(e);
}

std::string quoted(std::string_view s) {
  std::string q = "'";
  q.append(s);
  q.append("'");
  return q;
}


constexpr std::string_view kPrefix = "{|v, t| H_FDOT(v, t)}";
constexpr std::string_view kContains = "{|v, t| H_FNAME(v, t)}";
constexpr std::string_view kContainsUpper = "{|v, t| H_FNAME(UPPER(v), t)}";
constexpr std::string_view kStatementsList = "{|c| HLP_SITB(, , , .F.)}";
// The Tip column is filtered on the words it shows, not on the stored TIP, which is blank for a
// title row; that is why the list offers 'T' for it.
constexpr std::string_view kRowKinds = "{|c| H_HLIST(, , c, '', {{'T - Titlu ', 'T'}, {'D - Date ', 'D'}})}";

bool run(PickList list, const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  return ui::browse::run_pick_list(list, top, left, bottom, enter);
}

}  // namespace

bool HLP_SITB(const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  PickList p;
  p.alias = "sitb";
  p.user_name = "Situatii";
  p.columns = {column({"'C.Sit.'", "{|| COD}", "''", "''", kPrefix, "''", "1"}),
               column({quoted(xb::widened("Denumire", 60)), "{|| DENUM}", "''", "''", kContainsUpper})};
  p.code = xb::eval_text("{|| COD}");
  // Only the move of the work area matters, so the result is dropped; a code not found leaves sitb
  // where it stood unless SOFTSEEK is on.
  p.position = [](const std::string& v) { VF_SITB(v); };
  p.entry = "OP_SITB";
  return run(p, top, left, bottom, enter);
}

bool HLP_GRSD(const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  PickList p;
  p.alias = "grsd";
  p.user_name = "Grupe de situatii";
  p.columns = {column({"'Cod'", "{|| COD}", "''", "''", kPrefix, "''", "1"}),
               column({quoted(xb::widened("Denumire", 50)), "{|| DENUMIRE}"})};
  p.code = xb::eval_text("{|| COD}");
  p.position = [](const std::string& v) { VF_GRSD(v); };
  p.entry = "OP_GRSD";
  p.singular = "Grupa de situatii";
  // The utility edition's group list ends its choice with Enter for any
  // caller; its callers pass lEnter .F. where an Enter would not be wanted.
  p.enter_for_any_caller = xb::rt().state<platform::Edition>().linux_utility;
  return run(p, top, left, bottom, enter);
}

bool HLP_CORB(const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  PickList p;
  p.alias = "corb";
  p.user_name = "Corelatii situatii";
  p.columns = {column({"'C.Sit.'", "{|| CODS}", "''", "''", kPrefix, "''", "1", kStatementsList}),
               column({"'C.Corel.'", "{|| CODC}", "''", "''", kContains})};
  // The text typed is statement and correlation code together, the same key that the position
  // callback seeks.
  p.code = xb::eval_text("{|| CODS + CODC}");
  p.position = [](const std::string& v) { VF_CORB(v); };
  p.entry = "OP_CORB";
  p.singular = "Corelatie";
  return run(p, top, left, bottom, enter);
}

bool HLP_DRDB(const Value& top, const Value& left, const Value& bottom, const Value& enter, const Value& statement) {
  // A statement that is not a string, or is all blanks, counts as not given and leaves the first
  // column's filter open.
  const std::string fixed = statement.is_string() ? statement.str() : std::string();
  const bool given = fixed.find_first_not_of(' ') != std::string::npos;
  PickList p;
  p.alias = "drdb";
  p.user_name = "Descrieri rinduri situatii";
  // Padding keeps the row code in its place within the key: statement "A1" and row "010" must be
  // sought as "A1  010".
  const std::string code = xb::widened(fixed, 4).substr(0, 4);
  p.columns = {
      column({"'Sit.'", "{|| CODS}", "''", given ? "'L'" : "''", kPrefix, quoted(given ? code : ""), "1",
              kStatementsList}),
      column({"'Rind'", "{|| CODR}", "''", "''", kContains}),
      column({quoted(xb::widened("Titlu", 50)), "{|| LEFT(DRDB_TITLU(), 50)}", "''", "''", kContainsUpper}),
      column({"' Tip '", "{|| IIF(TIP == ' ', 'Titlu', IIF(TIP == 'D', 'Date ', '?    '))}", "''", "''", kContains, "''",
              "", kRowKinds})};
  p.code = xb::eval_text("{|| CODR}");
  p.position = [given, code](const std::string& v) {
    std::string key = given ? code : std::string();
    key.append(v);
    VF_DRDB(key);
    xb::table::WorkArea& a = xb::table::aliased_table("drdb");
    // A key sought without TIP meets the title row first, because its blank TIP sorts before 'D';
    // one step forward reaches the data row of the same code.
    if (!a.eof() && a.field_index("TIP") >= 0 && a.raw(a.field_index("TIP")) == " ") a.skip(1);
  };
  p.entry = "OP_DRDB";
  p.singular = "Descriere rind";
  return run(p, top, left, bottom, enter);
}

void register_pick_lists(xb::Registry& r) {
  using xb::Args;
  // This name is also written inside kStatementsList, whose block calls it from evaluated text, so
  // the two must change together.
  r.add("HLP_SITB", [](Args& a) { return Value(HLP_SITB(a[0], a[1], a[2], a[3])); });
  r.add("HLP_GRSD", [](Args& a) { return Value(HLP_GRSD(a[0], a[1], a[2], a[3])); });
  r.add("HLP_CORB", [](Args& a) { return Value(HLP_CORB(a[0], a[1], a[2], a[3])); });
  r.add("HLP_DRDB", [](Args& a) { return Value(HLP_DRDB(a[0], a[1], a[2], a[3], a[4])); });
}

}  // namespace statements
