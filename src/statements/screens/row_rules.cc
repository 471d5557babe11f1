/*
 * Decides which values the row editor accepts and where a title row may stand. The message
 * functions judge their arguments and return a text, while fix_width_decimals and fill_columns
 * change the caller's values in place. The mark that check_formula finds is what
 * result_type_message needs to judge a manual result type. The placement rules share one key
 * order: row_after finds the next row by it, and title_code_message and governs_data_rows look at
 * whether that row is a data row.
 */
#include "statements/screens/row_rules.h"

#include <algorithm>

#include "formula/syntax_check.h"
#include "framework/services/blanks.h"
#include "xbase/compile.h"

namespace statements::rows {

namespace {

using services::rtrim;
using services::trim;

// Both the order and the equality of keys go through this function. If they padded differently,
// two keys could be unequal while neither comes before the other.
std::string padded(std::string_view code) { return key_part(code); }

// Key order of the row descriptions of one statement: CODR, then TIP
// (blank, the title row, before "D").
bool before(const RowKey& a, const RowKey& b) {
  const std::string ca = padded(a.code), cb = padded(b.code);
  return ca != cb ? ca < cb : a.type < b.type;
}

// The row that follows `key` in key order, among the rows that are not
// `skipped`; none at the end.
std::optional<RowKey> row_after(const std::vector<RowKey>& rows, const RowKey& key,
                                const std::optional<RowKey>& skipped) {
  // One pass keeps the smallest key that is greater than `key`, so the result does not depend on
  // the order of `rows`. The comparison is strict: `key` itself may be in the list and is not
  // returned.
  std::optional<RowKey> next;
  for (const RowKey& r : rows) {
    if (skipped && r == *skipped) continue;
    if (!before(key, r)) continue;
    if (!next || before(r, *next)) next = r;
  }
  return next;
}

bool is_data(const std::optional<RowKey>& row) { return row && row->type == kDataRow; }

}  // namespace

bool operator==(const RowKey& a, const RowKey& b) { return padded(a.code) == padded(b.code) && a.type == b.type; }

std::string column_type_message(std::string_view heading, char type) {
  // An emptied heading also requires a blank type, so a type left over from the former heading is
  // refused.
  const bool ok = rtrim(heading).empty() ? type == ' '
                                         : (type == kTypeNumber || type == kTypeDate || type == kTypeCode ||
                                            type == kTypeText);
  return ok ? "" : "Tip coloana incorecta !";
}

std::string width_decimals_message(char type, int width, int decimals) {
  // Equal values are refused too: width 2 with 2 decimals fails, width 3 with 2 decimals passes.
  if (type == kTypeNumber && width <= decimals) return "Lungime <= Zecimale !";
  return "";
}

void fix_width_decimals(char type, int& width, int& decimals) {
  if (type == kTypeDate) width = 8;
  if (type != kTypeNumber) decimals = 0;
}

std::string period_message(std::string_view heading, std::string_view period,
                           const std::vector<std::string>& periods) {
  const std::string name = rtrim(period);
  if (rtrim(heading).empty()) return name.empty() ? "" : "Perioada inexistenta !";
  // Only the typed name is trimmed here; the entries of `periods` are expected without trailing
  // blanks, as named_periods delivers them.
  const bool known = !name.empty() && std::find(periods.begin(), periods.end(), name) != periods.end();
  return known ? "" : "Perioada inexistenta !";
}

std::vector<std::string> named_periods(const std::array<std::string, kMaxColumns>& group_periods) {
  std::vector<std::string> names;
  for (const std::string& p : group_periods) {
    std::string name = rtrim(p);
    // Blank periods are dropped and the rest move up, so an index in the result is not a column
    // number.
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::string headings_message(const std::array<std::string, kMaxColumns>& headings) {
  bool gap = false;
  for (const std::string& h : headings) {
    const bool empty = rtrim(h).empty();
    // `gap` stays set once an empty heading was met. "A", "B", "" passes; "A", "", "B" fails at
    // the third heading.
    if (!empty && gap) return "Coloana vida urmata de coloana completata !";
    gap = gap || empty;
  }
  return "";
}

std::string attribute_pair_message(std::string_view pair) {
  for (std::size_t i = 0; i < 2; ++i) {
    // A pair shorter than two characters is read as if filled with blanks, and characters after
    // the second are not looked at.
    const char c = i < pair.size() ? pair[i] : ' ';
    if (!is_title_attribute(c)) return "Valori admise: B,I,U,1,2,3,4 !";
  }
  return "";
}

std::string identical_flag_message(std::string_view flag) {
  return flag == "D" || flag == "N" ? "" : "Introduceti: D - Da, N - Nu";
}

FormulaCheck check_formula(std::string_view formula) {
  FormulaCheck check;
  switch (classify_formula_cell(formula)) {
    case FormulaCell::empty:
      break;
    case FormulaCell::expression:
      // Compiled only: a cell of a statement is never run by its editor.
      if (!xb::try_compile(trim(formula))) check.message = "Eroare de sintaxa !";
      // The mark is set whether or not the text compiled, so only the message tells if the formula
      // is accepted.
      check.mark = expression_reads_cells(formula) ? kDerived : kPrimary;
      break;
    case FormulaCell::formula: {
      // The formula language has no brackets: a text that opens one and
      // does not close it is an unfinished expression.
      if (trim(formula).front() == '(') {
        check.message = "Eroare de sintaxa !";
        break;
      }
      // VERSYNTSIT reports through this argument whether the formula is derived; a value other
      // than kDerived is stored as primary.
      char derived = kPrimary;
      check.message = formula::syntax_check_message(formula::VERSYNTSIT(trim(formula), derived));
      check.mark = derived == kDerived ? kDerived : kPrimary;
      break;
    }
  }
  return check;
}

std::string result_type_message(char result_type, char mark) {
  // The verdict depends on the mark, so a formula change that makes a derived column primary can
  // turn an accepted 'M' into an error.
  const bool ok = result_type == kResultCorrect || result_type == kResultUncertain ||
                  (result_type == kResultManual && mark == kDerived);
  return ok ? "" : "Tip rezultat eronat !";
}

void fill_columns(DataColumns& columns, const ActiveColumns& active, bool identical) {
  // Both strings are brought to full length before the loop indexes them, which relies on
  // kLettersWidth being no less than kMaxColumns.
  columns.result_types.resize(kLettersWidth, ' ');
  columns.marks.resize(kLettersWidth, kPrimary);
  // Column 1 is copied before the loop because the loop empties it when it is inactive; the active
  // columns then still get its original values.
  const std::string first = columns.formulas[0];
  const char first_type = columns.result_types[0];
  const char first_mark = columns.marks[0];
  for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxColumns); ++i) {
    if (!active[i]) {
      columns.formulas[i].clear();
      columns.result_types[i] = kResultCorrect;
      columns.marks[i] = kPrimary;
    } else if (identical && i > 0) {
      columns.formulas[i] = first;
      columns.result_types[i] = first_type;
      columns.marks[i] = first_mark;
    }
  }
}

std::string title_code_message(const std::vector<RowKey>& rows, std::string_view code,
                               const std::optional<std::string>& old_code) {
  const RowKey key{std::string(code), kTitleRow};
  std::optional<RowKey> old;
  if (old_code) old = RowKey{*old_code, kTitleRow};
  // The old row is left out, otherwise a row moved to a lower code would find itself as its own
  // follower.
  const std::optional<RowKey> next = row_after(rows, key, old);
  if (old) {
    // Take title 0010, data 0010 and title 0020. Changing title 0010 to 0005 still leaves data
    // 0010 next and is accepted; changing it to 0015 makes title 0020 next and is refused. An old
    // title row that governed nothing falls through to the rule for new rows.
    const std::optional<RowKey> governed = row_after(rows, *old, std::nullopt);
    if (is_data(governed)) {
      return next == governed ? "" : "Prin modificare rindurile de date subordonate trebuie sa se pastreze !";
    }
  }
  return is_data(next) ? "Se insereaza inainte de rinduri de date subordonate la alte rinduri de titlu !" : "";
}

bool governs_data_rows(const std::vector<RowKey>& rows, std::string_view code) {
  return is_data(row_after(rows, RowKey{std::string(code), kTitleRow}, std::nullopt));
}

}  // namespace statements::rows
