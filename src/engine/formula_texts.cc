/*
 * Builds and checks formula texts from the strings and numbers passed in, without reading a table
 * or a variable. One group serves editing: it validates an operand through the caller's compile
 * test, refits a condition value and finds the columns a formula refers to. The other lays out
 * titles and fixed-width listing lines, whose pieces are padded so that they line up when printed
 * one under another.
 */
#include "engine/formula_texts.h"

#include <cctype>
#include <cstdio>

#include "engine/catalog_layouts.h"
#include "framework/ui/strline.h"
#include "xbase/blanks.h"

namespace engine {

namespace {

bool formula_token_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Characters `from` (1-based) on, `count` of them, as SUBSTR gives them.
std::string formula_substr(std::string_view s, std::size_t from, std::size_t count) {
  // Without this test a start past the end would make substr throw; such a start gives empty text
  // instead.
  if (from < 1 || from > s.size()) return {};
  return std::string(s.substr(from - 1, count));
}

}  // namespace

// The separators are looked for in the plain text, so a quoted literal holding "}{" is refused
// too. Empty text never reaches compiles.
std::string export_operand_message(std::string_view operand, const std::function<bool(const std::string&)>& compiles) {
  const std::string text = xb::trim(operand);
  if (text.empty()) return "";
  if (text.find("}{") != std::string::npos || text.find("};{") != std::string::npos) return "Eroare de sintaxa !";
  return compiles(text) ? "" : "Eroare de sintaxa !";
}

// "AB" at width 4 gives "AB~~", and "ABCDE" at width 3 gives "ABC".
std::string condition_after_change(std::string_view tipf, int new_width) {
  if (new_width <= 0) return kAnyCondition;
  std::string out = xb::rtrim(tipf).substr(0, static_cast<std::size_t>(new_width));
  out.resize(static_cast<std::size_t>(new_width), '~');
  return out;
}

// At width 3, "~~~  " qualifies, while "~~" is too short and "~~~~" has more than blanks after the
// width.
bool only_tildes(std::string_view value, std::size_t width) {
  if (width == 0 || value.size() < width) return false;
  for (std::size_t i = 0; i < width; ++i) {
    if (value[i] != '~') return false;
  }
  return xb::trim(value.substr(width)).empty();
}

// "cimp( 3 ) + CIMP(12)" gives 3 and 12, in order of appearance and with repeats kept. A name such
// as XCIMP( ends the scan, but the numbers found before it are still returned.
std::vector<int> referred_columns(std::string_view formula) {
  std::string text;
  for (const char c : formula) {
    if (c != ' ') text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::vector<int> out;
  for (std::size_t at = text.find("CIMP("); at != std::string::npos; at = text.find("CIMP(", at + 5)) {
    if (at > 0 && formula_token_char(text[at - 1])) break;
    int n = 0;
    // Reading stops once n reaches 1000, so at most 9999 comes out and a long run of digits cannot
    // overflow.
    for (std::size_t i = at + 5; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 1000; ++i) {
      n = n * 10 + (text[i] - '0');
    }
    if (n == 0) break;
    out.push_back(n);
  }
  return out;
}

// In the long form, label "Total" of type N, width 8 and 2 decimals gives "Total N,  8,2".
std::string export_title(const TitledField& field, bool long_form) {
  std::string out = xb::trim(field.label);
  if (!long_form) return out;
  char width[16];
  std::snprintf(width, sizeof width, "%3d", field.width);
  out.append(" ").append(1, field.type).append(",").append(width);
  if (field.type == 'N') {
    char decimals[16];
    std::snprintf(decimals, sizeof decimals, "%1d", field.decimals);
    out.append(",").append(decimals);
  } else {
    out.append(" ");
  }
  return out;
}

// Gaps inside count: with only columns 1 and 4 in use the result is 4.
int shown_export_columns(const ExportTitles& titles, const ExportOperands& first,
                         const ExportOperands& second) {
  int n = static_cast<int>(kExportOperands);
  while (n > 0) {
    const auto i = static_cast<std::size_t>(n - 1);
    if (!titles[i].empty() || !xb::trim(first[i]).empty() || !xb::trim(second[i]).empty()) break;
    --n;
  }
  return n;
}

// Every part is 61 characters wide: the head 60 + 1, each piece 10 + 50 + 1. Text past character
// 100 is not shown.
std::string full_formula_text(std::string_view tipf, std::string_view fcalc) {
  std::string head = "     CAL: ";
  head.append(xb::rtrim(tipf)).append(" =");
  std::string out = xb::padded(head, 60);
  out += ' ';
  for (const std::size_t from : {std::size_t{1}, std::size_t{51}}) {
    const std::string piece = formula_substr(fcalc, from, 50);
    if (xb::trim(piece).empty()) continue;
    out.append(10, ' ').append(xb::padded(piece, 50)).append(" ");
  }
  return out;
}

// Both lines are 106 wide (30 + 3 + 72 + 1), and the 33 blanks put the rest under the formula. The
// second line has room for 73 characters, so the text ends at character 145.
std::string formula_list_text(std::string_view tipf, std::string_view fcalc) {
  const std::string formula = xb::rtrim(fcalc);
  std::string out = xb::padded(tipf, 30);
  out.append(" = ").append(xb::padded(formula_substr(formula, 1, 72), 72)).append(" ");
  if (formula.size() > 72) {
    std::string rest(33, ' ');
    rest += formula_substr(formula, 73, std::string::npos);
    out += xb::padded(rest, 106);
  }
  return out;
}

std::string export_formula_lines(const ExportTitles& titles, const ExportOperands& first,
                                 const ExportOperands& second) {
  std::size_t last = kExportOperands;
  while (last > 0 && xb::trim(first[last - 1]).empty() && xb::trim(second[last - 1]).empty()) --last;
  std::string out;
  for (std::size_t i = 0; i < last; ++i) {
    std::string one = xb::trim(first[i]), two = xb::trim(second[i]);
    if (one.empty() && two.empty()) continue;
    bool first_line = true;
    // Runs until both formulas are used up, so the longer one sets the number of lines.
    while (!one.empty() || !two.empty()) {
      out += first_line ? xb::padded(titles[i], 20) + " " : std::string(21, ' ');
      out.append(xb::padded(ui::H_STRLINE(one, 36), 36)).append(" ");
      out.append(xb::padded(ui::H_STRLINE(two, 36), 36)).append(" ");
      first_line = false;
    }
  }
  return out;
}

}  // namespace engine
