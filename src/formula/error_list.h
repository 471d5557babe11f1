// The error list of an extraction, a recalculation or a correlation check:
// one line per formula error of a cell or per failing correlation element,
// and the header put in front of the list when the run ends. Lines end in CR LF; each error line is added as CR LF + the line, so
// the header (which ends in CR LF) is followed by an empty line.
//
// A cell error line: a blank, the statement padded to 5, the row padded to
// 5, the column padded to 4, the error's text padded to 45 (134 for a free
// text; codes without a cell text add nothing here), then the formula
// trimmed in pieces of 88 characters, each further piece on a new line after
// 61 blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formula/formula_error.h"
#include "formula/verification_result.h"

namespace formula {

// Past this many characters no further line is added to the list.
inline constexpr std::size_t kCellListCap = 60000;

struct CellPlace {
  std::string statement;  // XB_SIT
  std::string row;        // XB_RIND
  std::string column;     // ICOL
};

// The line (with its continuation lines, without the leading CR LF) of one
// error of a cell.
std::string cell_error_line(const CellPlace& place, const FormulaError& error, std::string_view formula);

// Adds the lines of `errors` to `text` and counts them in `count`. Once the
// text holds kCellListCap characters or more no line is added, but every
// error still counts.
void add_cell_errors(std::string& text, int& count, const CellPlace& place, const std::vector<FormulaError>& errors,
                     std::string_view formula);

// F1_CORERRLIST on the running context: the place from XB_SIT, XB_RIND and
// ICOL, the list FSTR and its count I_ERR (both updated); XB_ERROR becomes 1
// when `errors` is not empty.
void F1_CORERRLIST(const std::vector<FormulaError>& errors, std::string_view formula);

// Which run the list belongs to (the values of LSTERR).
enum class ErrorListKind { correlation = 0, extraction = 1, calculation = 2 };

struct ErrorListHeading {
  std::string company;       // the company of the data
  std::string database;      // the name of the data directory
  std::string program;       // program name and version, joined by a blank
  std::string period;        // the group's period label
  std::string selection;     // what was run ("A001 --> name")
  ErrorListKind kind = ErrorListKind::extraction;
};

// The eight header lines: "Societatea:   " company, "Baza de date: "
// database, program + the kind's title + period, "Selectie: " selection,
// an empty line, the 150-wide heading (of cells or of correlations), 150
// "-", and (through the CR LF that starts the first error line) an empty
// line.
std::string error_list_header(const ErrorListHeading& heading);

// The closing line of a run: "Numar erori de extragere: " + count (or
// "Extragere intrerupta!"), "Numar erori de calcul: " + count (or "Calcul
// intrerupt !"), after a line break.
std::string error_list_closing(ErrorListKind kind, int count, bool interrupted);

// C1_ERRLHEAD: puts the header in front of `text`, the heading taken from
// the running program: the company's name (X_SOCDATA), the data
// directory's name (the catalog's own directory, slot 1), H_APPLIDNT items
// 2 and 3, and the period label of the group being worked on (DATACURENTA,
// which choosing the group sets to its CP_S).
void C1_ERRLHEAD(std::string& text, std::string_view selection, ErrorListKind kind);

// The title the third header line gives the kind (" -Lista ... - ").
std::string_view error_list_title(ErrorListKind kind);

// ---- Correlation lists ------------------------------------------------------
//
// A failing element: a blank, the statement and the correlation padded to
// 5, then padded to 45 the left value through 18 "9", a blank, the relation
// centred in 4, a blank and the right value likewise, then the difference
// left minus right through 10 "9" padded to 12, then the relation text. An
// error of a side: a blank, statement and correlation, the error's text
// padded to 45, 12 blanks and the relation text of the correlation as
// stored.
//
// The relation text: left, relation, right (trimmed, a blank between) in
// pieces of 80, each further piece on a new line after 69 blanks; when the
// correlation has a condition, a new line of 68 blanks and "daca " + the
// condition's text (left, relation, right) in pieces of 75, each padded to
// 80 with the "daca ", further pieces after 72 blanks.

// Past this many characters no further line is added to a correlation list.
inline constexpr std::size_t kCorrelationListCap = 64000;

std::string correlation_relation_text(const RelationText& relation, const CorrelationRecord& correlation);
std::string correlation_failure_line(const CorrelationRecord& correlation, const CorrelationFailure& failure);
std::string correlation_error_line(const CorrelationRecord& correlation, const FormulaError& error);

// FCORERRLIST: adds the lines of one relation's result and counts them in
// `count`: one per failing element, or one for an error. For a condition
// (`condition` true) only an error is listed: elements for which a
// condition does not hold are no fault. Once the text holds
// kCorrelationListCap characters or more no line is added, but every
// failing element or error still counts.
void FCORERRLIST(std::string& text, const CorrelationRecord& correlation, const CorrelationResult& result,
                 bool condition, int& count);

// The closing line of a check: "Total corelatii neverificate: " + count, or
// "Verificare intrerupta!" ("Verificare intrerupta! " for one statement),
// after a line break.
std::string correlation_list_closing(int count, bool interrupted, bool one_statement);

// CERRLHEAD: C1_ERRLHEAD of a correlation list.
void CERRLHEAD(std::string& text, std::string_view selection);

}  // namespace formula
