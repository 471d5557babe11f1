/*
 * Converts between lists of operand texts and the braced text in which a formula is stored. The
 * reader first cuts out the wanted list at the "};{" boundary and then splits it at each "}{"; the
 * writers do the reverse and join the lists with ";".
 */
#include "engine/export_formula_text.h"

#include "xbase/blanks.h"

namespace engine {

namespace {

std::string_view export_list_text(std::string_view text, int list) {
  const bool first_empty = text.starts_with(";{");
  std::size_t boundary = text.find("};{");
  if (boundary == 0) boundary = std::string_view::npos;
  if (list == 2) {
    if (first_empty) return text.substr(1);
    if (boundary == std::string_view::npos) return {};
    // For "{A}{B};{C}" the boundary is 5: list 1 is the first 6 characters, "{A}{B}", and list 2
    // starts at 7 with "{C}".
    return text.substr(boundary + 2);
  }
  if (first_empty) return {};
  if (boundary == std::string_view::npos) return text;
  return text.substr(0, boundary + 1);
}

}  // namespace

std::optional<ExportOperands> read_export_operands(std::string_view whole, int list) {
  ExportOperands out;
  out.fill(std::string(kExportOperandWidth, ' '));
  const std::string trimmed = xb::trim(whole);
  const std::string_view text = export_list_text(trimmed, list);
  if (text.empty()) return out;
  if ((text.front() != '{' && text.front() != '}') || text.back() != '}') return std::nullopt;
  std::string rest(text.substr(1));
  // The added "{" lets the last operand end in "}{" like the others: "{A}{B}" becomes "A}{B}{".
  // Texts past the fifteenth are ignored.
  rest += '{';
  std::size_t from = 0;
  for (std::size_t i = 0; i < kExportOperands; ++i) {
    const std::size_t at = rest.find("}{", from);
    if (at == std::string::npos) break;
    out[i] = xb::padded(std::string_view(rest).substr(from, at - from), kExportOperandWidth);
    from = at + 2;
  }
  return out;
}

std::string write_export_operands(const std::vector<std::string>& texts) {
  std::size_t used = texts.size();
  while (used > 0 && xb::rtrimmed(texts[used - 1]).empty()) --used;
  std::string out;
  for (std::size_t i = 0; i < used; ++i) {
    out += '{';
    out += xb::rtrimmed(texts[i]);
    out += '}';
  }
  return out;
}

std::string write_export_formula(const std::vector<std::string>& first, const std::vector<std::string>& second) {
  std::string out = write_export_operands(first);
  const std::string tail = write_export_operands(second);
  if (!tail.empty()) {
    out += ';';
    out += tail;
  }
  return out;
}

}  // namespace engine
