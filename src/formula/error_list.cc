#include "formula/error_list.h"

#include <algorithm>

#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"

namespace formula {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kFormulaPiece = 88;
constexpr std::size_t kFormulaIndent = 61;
constexpr std::size_t kListWidth = 150;

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::string variable_text(std::string_view name) {
  const xb::Value v = xb::rt().vars.get(name);
  if (v.is_number()) return xb::number_text(v.number());
  return v.str_or();
}

// The last component of a directory with or without its trailing separator.
std::string directory_name(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string item_text(const xb::Value& array, std::size_t n) {
  return array.is_array() ? array.arr().at1(n).str_or() : std::string();
}

}  // namespace

std::string cell_error_line(const CellPlace& place, const FormulaError& error, std::string_view formula) {
  std::string line(1, ' ');
  line += padded(place.statement, 5);
  line += padded(place.row, 5);
  line += padded(place.column, 4);
  if (std::optional<std::string> text = cell_list_text(error)) {
    line += padded(*text, static_cast<std::size_t>(cell_list_width(error)));
  }
  const std::string_view f = trimmed(formula);
  for (std::size_t at = 0; at < f.size(); at += kFormulaPiece) {
    if (at > 0) {
      line += kLineEnd;
      line.append(kFormulaIndent, ' ');
    }
    line += f.substr(at, kFormulaPiece);
  }
  return line;
}

void add_cell_errors(std::string& text, int& count, const CellPlace& place, const std::vector<FormulaError>& errors,
                     std::string_view formula) {
  for (const FormulaError& error : errors) {
    if (text.size() < kCellListCap) {
      text += kLineEnd;
      text += cell_error_line(place, error, formula);
    }
    ++count;
  }
}

void F1_CORERRLIST(const std::vector<FormulaError>& errors, std::string_view formula) {
  if (errors.empty()) return;
  xb::VariableStore& vars = xb::rt().vars;
  const CellPlace place{variable_text("XB_SIT"), variable_text("XB_RIND"), variable_text("ICOL")};
  std::string text = vars.get("FSTR").str_or();
  int count = static_cast<int>(vars.get("I_ERR").num_or(0));
  add_cell_errors(text, count, place, errors, formula);
  vars.assign("FSTR", xb::Value(std::move(text)));
  vars.assign("I_ERR", xb::Value(count));
  vars.assign("XB_ERROR", xb::Value(1));
}

std::string error_list_header(const ErrorListHeading& h) {
  const std::string title = h.kind == ErrorListKind::calculation ? " -Lista erorilor de calcul - "
                                                                 : " -Lista erorilor de extragere - ";
  std::string heading = padded(" Sit. Rind Col", 34) + padded("Eroare", 66) + "Formula";
  heading = padded(heading, kListWidth);
  std::string out;
  for (const std::string& line : {"Societatea:   " + h.company, "Baza de date: " + h.database,
                                  h.program + title + std::string(trimmed(h.period)), "Selectie: " + h.selection,
                                  std::string(), heading, std::string(kListWidth, '-')}) {
    out += line;
    out += kLineEnd;
  }
  return out;
}

std::string error_list_closing(ErrorListKind kind, int count, bool interrupted) {
  std::string out(kLineEnd);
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
  h.database = catalog ? directory_name(catalog->path) : std::string();
  const xb::Value identity = vars.get("H_APPLIDNT");
  h.program = item_text(identity, 2) + " " + item_text(identity, 3);
  h.period = vars.get("DATACURENTA").str_or();
  h.selection = std::string(selection);
  h.kind = kind;
  text = error_list_header(h) + text;
}

}  // namespace formula
