/*
 * Packs and reads the fixed-width texts that hold a statement's column definitions, letters,
 * rounding marks, titles and keys, and takes apart formula cells and relations. Readers cut with
 * slice and pad the result, so a text shorter than its full width reads as blanks; writers pad to
 * the full width so that every position stays where the readers look. Column and line numbers
 * start at 1: outside their range a read gives blanks and a write changes nothing but the padding.
 * The functions keep no state.
 */
#include "statement_tables/encodings.h"
#include "xbase/blanks.h"

#include <algorithm>

namespace statements {
namespace {

// The text padded with blanks or cut to exactly `width` characters.
using xb::padded;

// Characters [from, from + count) of a field, reading past its end as blanks.
std::string_view slice(std::string_view text, std::size_t from, std::size_t count) {
  // substr throws when the start lies past the end, so that case is answered here; a count that
  // runs over the end is simply cut.
  if (from >= text.size()) return {};
  return text.substr(from, count);
}

std::string_view trim_right(std::string_view text) { return xb::rtrimmed(text); }
std::string_view trim(std::string_view text) { return xb::trimmed(text); }

// The leading whole number of a text, after blanks and an optional sign; 0
// when it holds none. Large values saturate instead of overflowing.
int leading_integer(std::string_view text) {
  // Reading stops at the first character that is no digit: " 12a" gives 12, a lone "-" gives 0.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at each step keeps the value at most 10,000,009 before the next cap, which fits even
    // a 32-bit long.
    value = std::min(value * 10 + (text[i] - '0'), 1'000'000L);
  }
  return static_cast<int>(negative ? -value : value);
}

// The number right-aligned in `width` characters (it always fits here).
std::string right_aligned(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

bool in_columns(int column) { return column >= 1 && column <= kMaxColumns; }

}  // namespace

// The order and widths of the pieces must match the offsets in decode_column_definition: type at
// 160, width at 161 to 163, decimals at 164, 15 blanks, then the period from 180.
std::string encode_column_definition(const ColumnDefinition& column) {
  // An unset type is stored as a blank, so that no zero byte gets into the text.
  const char type = column.type == '\0' ? ' ' : column.type;
  int width = std::clamp(column.width, 0, kMaxColumnWidth);
  int decimals = std::clamp(column.decimals, 0, 9);
  // The type overrules what was passed in: a date of width 10 with 2 decimals is stored as 8 and
  // 0.
  if (type == kTypeDate) width = 8;
  if (type != kTypeNumber) decimals = 0;

  std::string cell = padded(column.heading, kHeadingWidth);
  cell += type;
  cell += right_aligned(width, 3);
  // The clamp to 0..9 above guarantees a single digit here.
  cell += static_cast<char>('0' + decimals);
  cell += std::string(15, ' ');
  cell += padded(column.period, kPeriodWidth);
  return cell;
}

// Takes the cell apart by fixed offsets. The heading loses its trailing blanks while the period
// keeps its full width; a blank or unreadable width or decimals gives 0, and larger values are
// clamped as in encoding.
ColumnDefinition decode_column_definition(std::string_view cell) {
  ColumnDefinition column;
  column.heading = std::string(trim_right(slice(cell, 0, kHeadingWidth)));
  const std::string_view type = slice(cell, 160, 1);
  column.type = type.empty() ? ' ' : type[0];
  column.width = std::clamp(leading_integer(slice(cell, 161, 3)), 0, kMaxColumnWidth);
  column.decimals = std::clamp(leading_integer(slice(cell, 164, 1)), 0, 9);
  column.period = padded(slice(cell, 180, kPeriodWidth), kPeriodWidth);
  return column;
}

char column_letter(std::string_view letters, int column) {
  if (!in_columns(column)) return ' ';
  // Column 3 is the character at offset 2.
  const std::string_view letter = slice(letters, static_cast<std::size_t>(column - 1), 1);
  return letter.empty() ? ' ' : letter[0];
}

std::string with_column_letter(std::string_view letters, int column, char letter) {
  std::string out = padded(letters, kLettersWidth);
  // Padding comes first, so the position exists even when the stored text is short or empty.
  if (in_columns(column)) out[static_cast<std::size_t>(column - 1)] = letter;
  return out;
}

std::string title_row_primary_flags() { return std::string(kLettersWidth, kPrimary); }

std::string rounding_mark(std::string_view marks, int column) {
  if (!in_columns(column)) return "  ";
  // Each column owns two characters: column 3 has offsets 4 and 5.
  return padded(slice(marks, static_cast<std::size_t>(2 * (column - 1)), 2), 2);
}

std::string with_rounding_mark(std::string_view marks, int column, std::string_view mark) {
  std::string out = padded(marks, kRoundingMarksWidth);
  // The mark is forced to exactly two characters; a shorter or longer one would shift the marks of
  // all later columns.
  if (in_columns(column)) out.replace(static_cast<std::size_t>(2 * (column - 1)), 2, padded(mark, 2));
  return out;
}

std::string title_line(std::string_view title, int line) {
  if (line < 1 || line > kTitleLines) return std::string(kTitleLineWidth, ' ');
  return padded(slice(title, static_cast<std::size_t>((line - 1) * kTitleLineWidth), kTitleLineWidth),
                kTitleLineWidth);
}

std::string make_title(const std::array<std::string, kTitleLines>& lines) {
  std::string title;
  // Each line is padded or cut to its width, which is what lets title_line find the next one.
  for (const std::string& line : lines) title += padded(line, kTitleLineWidth);
  return title;
}

std::string DRDB_TITLU(std::string_view title) {
  std::string joined;
  for (int line = 1; line <= kTitleLines; ++line) {
    // The text needs a variable of its own, because the trimmed view points into it.
    const std::string text = title_line(title, line);
    const std::string_view trimmed = trim(text);
    // Blank lines are passed over before the separator is added, so a gap between two filled lines
    // still gives one blank.
    if (trimmed.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += trimmed;
  }
  return joined;
}

std::string title_line_attributes(std::string_view attributes, int line) {
  if (line < 1 || line > kTitleLines) return "  ";
  return padded(slice(attributes, static_cast<std::size_t>(2 * (line - 1)), 2), 2);
}

std::string make_title_attributes(const std::array<std::string, kTitleLines>& pairs) {
  std::string attributes;
  for (const std::string& pair : pairs) attributes += padded(pair, 2);
  return attributes;
}

bool is_title_attribute(char c) {
  return c == ' ' || c == 'B' || c == 'I' || c == 'U' || (c >= '1' && c <= '4');
}

std::string DRDB_FLDNAME(int column) {
  std::string digits = std::to_string(column);
  // 7 becomes "07", while 12 and 123 stay as they are; a negative number gets no zero before its
  // sign.
  if (column >= 0 && digits.size() < 2) digits.insert(0, 1, '0');
  return digits;
}

std::string numbered_field(std::string_view prefix, int column) {
  return std::string(prefix) + DRDB_FLDNAME(column);
}

std::string key_part(std::string_view code, int width) {
  // A negative width becomes 0 before the cast, which would otherwise turn it into a huge length.
  return padded(code, static_cast<std::size_t>(std::max(width, 0)));
}

// Both codes are padded, so "A" with "BC" and "AB" with "C" can't give the same key.
std::string drdb_key(std::string_view statement, std::string_view row, char type) {
  return key_part(statement) + key_part(row) + type;
}

std::string rndb_key(std::string_view statement, std::string_view row) {
  return key_part(statement) + key_part(row);
}

std::string corb_key(std::string_view statement, std::string_view correlation) {
  return key_part(statement) + key_part(correlation);
}

FormulaCell classify_formula_cell(std::string_view cell) {
  const std::string_view text = trim(cell);
  if (text.empty()) return FormulaCell::empty;
  // Only the first and last characters decide, after trimming: "(1)+(2)" counts as an expression
  // too.
  if (text.front() == '(' && text.back() == ')') return FormulaCell::expression;
  return FormulaCell::formula;
}

// Looks for CIT in any case, followed by optional blanks and an opening bracket: "cit (" is found,
// "CITY(" is not.
bool expression_reads_cells(std::string_view expression) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (std::size_t at = 0; at + 3 <= expression.size(); ++at) {
    if (upper(expression[at]) != 'C' || upper(expression[at + 1]) != 'I' || upper(expression[at + 2]) != 'T') {
      // Moves on by one character only, so a match may start at the very next position.
      continue;
    }
    std::size_t next = at + 3;
    while (next < expression.size() && expression[next] == ' ') ++next;
    if (next < expression.size() && expression[next] == '(') return true;
  }
  return false;
}

RelationSplit CORB_CSPLIT(std::string_view relation) {
  // The two-character operators must come first: trying "<" before "<=" would split "A<=B" into
  // "A" and "=B". The order of this list, not the place in the text, decides which operator is
  // taken.
  static constexpr std::string_view kOperators[] = {"<=", ">=", ">", "<", "#", "="};
  for (std::string_view op : kOperators) {
    const auto at = relation.find(op);
    if (at == std::string_view::npos) continue;
    RelationSplit split;
    split.found = true;
    split.left = std::string(relation.substr(0, at));
    split.op = std::string(op);
    // Only the blanks at the end of the right side are dropped; those around the operator stay in
    // both parts.
    split.right = std::string(trim_right(relation.substr(at + op.size())));
    return split;
  }
  return {};
}

}  // namespace statements
