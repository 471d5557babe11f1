// Positional encodings of the statement tables: how a title row's column
// definition, the per-column letters (TR, PRIM), the rounding marks (ROT), the
// title lines (TITLU, ATRT), the numbered field names and the table keys are
// laid out in their character fields, and how a correlation's relation text
// splits into its two terms.
//
// Every routine that reads or writes these fields goes through this module.
// All functions are pure: they take and return bytes (code page 852 text as
// stored) and never touch a table. Inputs shorter than their field are read
// as if padded with blanks; outputs always have the field's full width.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace statements {

// Field widths.
inline constexpr int kMaxColumns = 15;          // columns C01..C15 of DRDB and RNDB
inline constexpr int kCellWidth = 200;          // DRDB C01..C15
inline constexpr int kHeadingWidth = 160;       // positions 1-160 of a title cell
inline constexpr int kPeriodWidth = 20;         // positions 181-200 of a title cell
inline constexpr int kTitleWidth = 200;         // DRDB TITLU
inline constexpr int kTitleLines = 4;
inline constexpr int kTitleLineWidth = 50;
inline constexpr int kAttributesWidth = 8;      // DRDB ATRT, two characters per title line
inline constexpr int kLettersWidth = 15;        // DRDB/RNDB TR and DRDB PRIM, one per column
inline constexpr int kRoundingMarksWidth = 30;  // RNDB ROT, two characters per column
inline constexpr int kCodeWidth = 4;            // statement, row and correlation codes

// The widest column a title row may define. A width stored above it (a
// package made elsewhere may hold three digits) reads as this width, so every
// value of a column fits an RNDB cell, which is at least this wide.
inline constexpr int kMaxColumnWidth = 99;

// ---------------------------------------------------------------------------
// Title row cell: a column definition.
//   1-160 heading, 161 type, 162-164 width (right-aligned), 165 decimals,
//   166-180 blanks, 181-200 period name.

// Column type letters.
inline constexpr char kTypeCode = 'C';
inline constexpr char kTypeNumber = 'N';
inline constexpr char kTypeText = 'T';
inline constexpr char kTypeDate = 'D';

// One column as a title row defines it; also the layout cache's title entry.
struct ColumnDefinition {
  std::string heading;  // trailing blanks removed; empty = column not used
  char type = ' ';      // C, N, T, D, or blank for an unused column
  int width = 0;
  int decimals = 0;
  std::string period;   // as stored: 20 characters, trailing blanks kept

  bool used() const { return !heading.empty(); }
  friend bool operator==(const ColumnDefinition&, const ColumnDefinition&) = default;
};

// The 200-character cell. A date column always stores width 8 and decimals 0;
// any type but "N" stores decimals 0. Width is clamped to 0..kMaxColumnWidth and
// decimals to 0..9; heading and period are cut to their positions.
std::string encode_column_definition(const ColumnDefinition& column);

// The entry of a stored cell: heading from positions 1-160 without trailing
// blanks, the type letter, width and decimals read as numbers (text that is
// not a number reads 0; widths above kMaxColumnWidth read as kMaxColumnWidth),
// and the period name as its 20 stored characters.
ColumnDefinition decode_column_definition(std::string_view cell);

// ---------------------------------------------------------------------------
// Per-column letters: TR (result type) and PRIM (primary/derived), one
// character per column at position n.

inline constexpr char kResultCorrect = ' ';
inline constexpr char kResultUncertain = '!';
inline constexpr char kResultManual = 'M';  // only on a derived cell
inline constexpr char kResultFailed = '?';  // values table only
inline constexpr char kPrimary = '0';
inline constexpr char kDerived = '1';

// The letter of column n (1-based); a blank when the text is shorter or n is
// outside 1..kMaxColumns.
char column_letter(std::string_view letters, int column);

// The 15-character field with column n's letter replaced; n outside
// 1..kMaxColumns leaves the field unchanged (padded to its width).
std::string with_column_letter(std::string_view letters, int column, char letter);

// PRIM of a title row: every column "0".
std::string title_row_primary_flags();

// ---------------------------------------------------------------------------
// RNDB ROT: the rounding mark of column n at positions 2n-1 and 2n.

std::string rounding_mark(std::string_view marks, int column);  // always 2 characters
std::string with_rounding_mark(std::string_view marks, int column, std::string_view mark);

// ---------------------------------------------------------------------------
// DRDB TITLU (four lines of 50) and ATRT (two attribute characters per line).

// Line k (1..4) of the title, 50 characters; blanks for k outside 1..4.
std::string title_line(std::string_view title, int line);

// The 200-character TITLU of four lines, each padded or cut to 50.
std::string make_title(const std::array<std::string, kTitleLines>& lines);

// DRDB_TITLU: the title as one line: the four lines trimmed, the empty ones
// skipped, joined by one blank.
std::string DRDB_TITLU(std::string_view title);

// The attribute pair of title line k (1..4); two blanks outside 1..4.
std::string title_line_attributes(std::string_view attributes, int line);

// The 8-character ATRT of four pairs, each padded or cut to 2.
std::string make_title_attributes(const std::array<std::string, kTitleLines>& pairs);

// Whether c may stand in an attribute pair: blank, B bold, I italic,
// U underline, 1..4 font.
bool is_title_attribute(char c);

// ---------------------------------------------------------------------------
// Numbered field names and keys.

// DRDB_FLDNAME: the column number as two digits with a leading zero ("07");
// numbers of three digits or more as they are.
std::string DRDB_FLDNAME(int column);

// A numbered field: prefix + DRDB_FLDNAME ("C", 7 -> "C07"; "CP", 12 -> "CP12").
std::string numbered_field(std::string_view prefix, int column);

// A code as it stands in a key: padded with blanks or cut to `width`.
std::string key_part(std::string_view code, int width = kCodeWidth);

std::string drdb_key(std::string_view statement, std::string_view row, char type);  // CODS+CODR+TIP
std::string rndb_key(std::string_view statement, std::string_view row);             // CODS+CODR
std::string corb_key(std::string_view statement, std::string_view correlation);     // CODS+CODC

// DRDB TIP.
inline constexpr char kTitleRow = ' ';
inline constexpr char kDataRow = 'D';

// ---------------------------------------------------------------------------
// Data row cell (a formula).

enum class FormulaCell {
  empty,       // no value
  expression,  // trimmed, begins with "(" and ends with ")": a stored xBase expression
  formula,     // anything else: the statement formula language
};
FormulaCell classify_formula_cell(std::string_view cell);

// Whether a stored expression reads other cells, which makes its column
// derived: the upper-cased text holds "CIT" followed, after optional blanks,
// by "(".
bool expression_reads_cells(std::string_view expression);

// ---------------------------------------------------------------------------
// CORB_CSPLIT: a relation split into left term, operator and right term.
// The operators are tried in the order "<=", ">=", ">", "<", "#", "="; the
// first present anywhere in the text wins and the text is split at its first
// occurrence. Left keeps its blanks; right loses its trailing blanks. Without
// an operator `found` is false and the three parts are empty. Parentheses are
// not considered.

struct RelationSplit {
  bool found = false;
  std::string left;
  std::string op;
  std::string right;
  friend bool operator==(const RelationSplit&, const RelationSplit&) = default;
};

RelationSplit CORB_CSPLIT(std::string_view relation);

}  // namespace statements
