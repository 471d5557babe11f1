/*
 * Builds the text of an error list: cell error lines, correlation lines, the header and the
 * closing line. During a run, lines are appended to a growing text while a separate counter keeps
 * the true number of errors, also past the size cap. The header is put in front afterwards by
 * C1_ERRLHEAD, and the closing functions return a line for the caller to append. F1_CORERRLIST and
 * C1_ERRLHEAD take their context from xBase variables, while the other builders work only on their
 * arguments. The column widths here, the indents of continuation lines and the layout in the
 * header file depend on each other and must be changed together.
 */
#include "formula/error_list.h"

#include <algorithm>

#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/ui/text.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/stdlib/transform.h"

namespace formula {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kFormulaPiece = 88;
// A continuation line holds at most 61 + 88 = 149 characters, which keeps it within the 150 of
// kListWidth.
constexpr std::size_t kFormulaIndent = 61;
constexpr std::size_t kListWidth = 150;

using xb::padded;
using xb::trimmed;

// A number is turned into text first, so that a place variable such as ICOL may hold either a
// number or a string.
std::string variable_text(std::string_view name) {
  const xb::Value v = xb::rt().vars.get(name);
  if (v.is_number()) return xb::number_text(v.number());
  return v.str_or();
}

// The last component of a directory with or without its trailing separator.
std::string directory_name(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // The trailing separators are gone by now, so "C:\DATA\CONT2023\" gives "CONT2023". With them
  // still there the last component would be empty.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string item_text(const xb::Value& array, std::size_t n) {
  return array.is_array() ? array.arr().at1(n).str_or() : std::string();
}

// The text in pieces of `size`, each further piece on a new line after
// `indent` blanks; each piece padded to `width` when it is not 0.
std::string pieces(std::string_view text, std::size_t size, std::size_t indent, std::size_t width = 0) {
  std::string out;
  // Cuts by count alone, without regard to words: 200 characters in pieces of 88 give 88, 88 and
  // 24. An empty text gives no piece at all, not even a padded one.
  for (std::size_t at = 0; at < text.size(); at += size) {
    if (at > 0) {
      out += kLineEnd;
      out.append(indent, ' ');
    }
    const std::string_view piece = text.substr(at, size);
    out += width > 0 ? padded(piece, width) : std::string(piece);
  }
  return out;
}

std::string correlation_place(const CorrelationRecord& c) {
  return std::string(" ").append(padded(trimmed(c.statement), 5)).append(padded(trimmed(c.code), 5));
}

std::string joined(std::string_view left, std::string_view relation, std::string_view right) {
  return std::string(trimmed(left)).append(" ").append(trimmed(relation)).append(" ").append(trimmed(right));
}

// Relation text pieces and condition pieces.
constexpr std::size_t kRelationPiece = 80;
// On the first line the relation text starts after 1 + 5 + 5 + 45 + 12 = 68 characters, and the
// condition line is indented by the same 68. A continuation line of the relation ends at 69 + 80 =
// 149 at most.
constexpr std::size_t kRelationIndent = 69;
constexpr std::size_t kConditionIndent = 68;
constexpr std::size_t kConditionPiece = 75;
constexpr std::size_t kConditionMoreIndent = 72;

}  // namespace

std::string cell_error_line(const CellPlace& place, const FormulaError& error, std::string_view formula) {
  std::string line(1, ' ');
  line += padded(place.statement, 5);
  line += padded(place.row, 5);
  line += padded(place.column, 4);
  if (std::optional<std::string> text = cell_list_text(error)) {
    line += padded(*text, static_cast<std::size_t>(cell_list_width(error)));
  }
  line += pieces(trimmed(formula), kFormulaPiece, kFormulaIndent);
  return line;
}

void add_cell_errors(std::string& text, int& count, const CellPlace& place, const std::vector<FormulaError>& errors,
                     std::string_view formula) {
  for (const FormulaError& error : errors) {
    // The size is tested before the line is added and the line goes in whole, so the text can end
    // somewhat above the cap: at 59999 characters one more full line is still added.
    if (text.size() < kCellListCap) {
      text += kLineEnd;
      text += cell_error_line(place, error, formula);
    }
    ++count;
  }
}

void F1_CORERRLIST(const std::vector<FormulaError>& errors, std::string_view formula) {
  // Without errors nothing is written, so XB_ERROR and the list keep their earlier state.
  if (errors.empty()) return;
  xb::VariableStore& vars = xb::rt().vars;
  // The place is read at the moment of the call, so this must run while the variables still
  // describe the cell that failed.
  const CellPlace place{variable_text("XB_SIT"), variable_text("XB_RIND"), variable_text("ICOL")};
  std::string text = vars.get("FSTR").str_or();
  // A count that is missing or not a number starts at 0.
  int count = static_cast<int>(vars.get("I_ERR").num_or(0));
  add_cell_errors(text, count, place, errors, formula);
  vars.assign("FSTR", xb::Value(std::move(text)));
  vars.assign("I_ERR", xb::Value(count));
  vars.assign("XB_ERROR", xb::Value(1));
}

// error_list_view_title searches a stored list for these titles to recognise its kind, so they
// must stay distinct, and a changed title is no longer found in older lists.
std::string_view error_list_title(ErrorListKind kind) {
  switch (kind) {
    case ErrorListKind::correlation: return " -Lista corelatiilor neverificate - ";
    case ErrorListKind::calculation: return " -Lista erorilor de calcul - ";
    case ErrorListKind::extraction: break;
  }
  return " -Lista erorilor de extragere - ";
}

std::string error_list_header(const ErrorListHeading& h) {
  std::string heading = h.kind == ErrorListKind::correlation
                            ? padded(" Sit. Cor.", 30) + padded("Eroare", 27) + padded("Diferenta", 47) + "Corelatie"
                            : padded(" Sit. Rind Col", 34) + padded("Eroare", 66) + "Formula";
  // Padded to 150 so that the heading is as wide as the line of "-" below it.
  heading = padded(heading, kListWidth);
  std::string out;
  // The title must stay on the third line, where error_list_view_title looks for it. Every element
  // has to be a std::string, including the empty one, or the braces would not deduce to a single
  // list type.
  for (const std::string& line : {"Societatea:   " + h.company, "Baza de date: " + h.database,
                                  h.program + std::string(error_list_title(h.kind)) + std::string(trimmed(h.period)),
                                  "Selectie: " + h.selection,
                                  std::string(), heading, std::string(kListWidth, '-')}) {
    out += line;
    out += kLineEnd;
  }
  return out;
}

std::string error_list_closing(ErrorListKind kind, int count, bool interrupted) {
  std::string out(kLineEnd);
  // Every kind but calculation gets the extraction wording; the closing of a correlation check
  // comes from correlation_list_closing.
  if (kind == ErrorListKind::calculation) {
    out += interrupted ? "Calcul intrerupt !" : "Numar erori de calcul: " + std::to_string(count);
  } else {
    out += interrupted ? "Extragere intrerupta!" : "Numar erori de extragere: " + std::to_string(count);
  }
  return out;
}

void C1_ERRLHEAD(std::string& text, std::string_view selection, ErrorListKind kind) {
  xb::VariableStore& vars = xb::rt().vars;
  ErrorListHeading h;
  h.company = std::string(trimmed(services::X_SOCDATA("SH_NAME").str_or()));
  const std::optional<services::CatalogEntry> catalog = services::catalog_entry(1);
  // Without a catalog entry the database name stays empty and the header is still written.
  h.database = catalog ? directory_name(catalog->path) : std::string();
  const xb::Value identity = vars.get("H_APPLIDNT");
  h.program = item_text(identity, 2) + " " + item_text(identity, 3);
  h.period = vars.get("DATACURENTA").str_or();
  h.selection = std::string(selection);
  h.kind = kind;
  // Call this once, when the run's lines are complete: each call puts another header in front of
  // the text, and the header's length would count towards the cap of lines added later.
  text = error_list_header(h) + text;
}

bool CorrelationRecord::has_condition() const {
  // Both sides must hold something. A condition with one blank side counts as none, and the
  // relation between them is not looked at.
  return !trimmed(condition_left).empty() && !trimmed(condition_right).empty();
}

std::string correlation_relation_text(const RelationText& relation, const CorrelationRecord& correlation) {
  std::string out = pieces(joined(relation.left, relation.relation, relation.right), kRelationPiece, kRelationIndent);
  if (!correlation.has_condition()) return out;
  const std::string condition =
      joined(correlation.condition_left, correlation.condition_relation, correlation.condition_right);
  out += kLineEnd;
  out.append(kConditionIndent, ' ');
  // "daca " takes 5 characters and the piece 75, which fills the width of 80. A condition of 160
  // characters is thus split into 75, 75 and 10.
  out += padded("daca " + condition.substr(0, kConditionPiece), kRelationPiece);
  if (condition.size() > kConditionPiece) {
    // pieces() puts a line break and indent only between its own pieces, so those before its first
    // piece are written here.
    out += kLineEnd;
    out.append(kConditionMoreIndent, ' ');
    out += pieces(std::string_view(condition).substr(kConditionPiece), kConditionPiece, kConditionMoreIndent,
                  kRelationPiece);
  }
  return out;
}

std::string correlation_failure_line(const CorrelationRecord& correlation, const CorrelationFailure& failure) {
  const std::string value_picture(18, '9');
  // The two values and the relation take 18 + 1 + 4 + 1 + 18 = 42 characters, which leaves 3
  // blanks in the field of 45.
  std::string values = xb::transform(xb::Value(failure.left), value_picture);
  values.append(" ").append(ui::H_PADC(xb::Value(failure.text.relation), 4)).append(" ");
  values += xb::transform(xb::Value(failure.right), value_picture);
  std::string line = correlation_place(correlation) + padded(values, 45);
  line += padded(xb::transform(xb::Value(failure.left - failure.right), std::string(10, '9')), 12);
  line += correlation_relation_text(failure.text, correlation);
  return line;
}

std::string correlation_error_line(const CorrelationRecord& correlation, const FormulaError& error) {
  std::string line = correlation_place(correlation);
  // A code without a list text still fills the 45 columns, and the 12 blanks after it stand where
  // a failure line has its difference, so the relation text starts in the same column in both.
  line += padded(correlation_list_text(error).value_or(""), 45);
  line.append(12, ' ');
  line += correlation_relation_text({correlation.left, correlation.right, correlation.relation}, correlation);
  return line;
}

void FCORERRLIST(std::string& text, const CorrelationRecord& correlation, const CorrelationResult& result,
                 bool condition, int& count) {
  // Takes a function instead of a finished line, so that past the cap the line is not even built
  // and only the count goes up.
  auto add = [&](auto make_line) {
    if (text.size() < kCorrelationListCap) {
      text += kLineEnd;
      text += make_line();
    }
    ++count;
  };
  // Any code other than kCompared means there are no compared elements to list, so the single
  // error is reported, for a condition too.
  if (result.code != error_code::kCompared) {
    add([&] { return correlation_error_line(correlation, result.error()); });
    return;
  }
  if (condition) return;
  for (const CorrelationFailure& failure : result.failures) {
    add([&] { return correlation_failure_line(correlation, failure); });
  }
}

std::string correlation_list_closing(int count, bool interrupted, bool one_statement) {
  std::string out(kLineEnd);
  if (interrupted) return out + (one_statement ? "Verificare intrerupta! " : "Verificare intrerupta!");
  return out + "Total corelatii neverificate: " + std::to_string(count);
}

void CERRLHEAD(std::string& text, std::string_view selection) {
  C1_ERRLHEAD(text, selection, ErrorListKind::correlation);
}

}  // namespace formula
