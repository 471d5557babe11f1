/*
 * Turns the stored header of a list into printable lines. SAL_BLDANTET reads OPER1 from the
 * current "tfl" row, list_header_lines splits it and evaluates the pieces, and header_text makes
 * each value printable.
 */
#include "engine/list_header.h"

#include "engine/catalog_layouts.h"
#include "framework/services/company.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

std::string header_text(const xb::Value& v) {
  if (v.is_string()) return v.str();
  if (v.is_number() || v.is_date()) {
    // The value gets a name so that a formula text can refer to it; the private variable lasts
    // only as long as the frame.
    xb::PrivateFrame frame;
    frame.declare("X_HDRVAL", v);
    return xb::trim(xb::eval_text(v.is_date() ? "DTOC(X_HDRVAL)" : "STR(X_HDRVAL)").str());
  }
  if (v.is_logical()) return v.logical() ? "T" : "F";
  return {};
}

std::optional<std::vector<std::string>> list_header_lines(std::string_view header) {
  const std::string text = xb::trim(header);
  if (text.empty()) return std::nullopt;
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(';', from);
    pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  // Drops one trailing blank piece at most: "A;B;" gives two lines, while "A;;B" keeps its empty
  // middle line.
  if (pieces.size() > 1 && xb::trimmed(pieces.back()).empty()) pieces.pop_back();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string piece = xb::trim(pieces[i]);
    std::string line = piece.empty() ? std::string() : header_text(xb::eval_text(piece));
    // The company name is joined without a blank between, and it prints even when the first piece
    // is empty.
    if (i == 0) line = xb::trim(services::X_SOCDATA("").str_or()) + line;
    lines.push_back(std::move(line));
  }
  return lines;
}

void register_list_header_functions(xb::Registry& r) {
  r.add("SAL_BLDANTET", [](xb::Args&) {
    xb::table::WorkArea* tfl = xb::table::work_areas().find(kTflAlias);
    // At end of file there is no row to read, so the result is NIL, as for an empty header.
    if (!tfl || tfl->eof()) return xb::Value();
    const int at = tfl->field_index("OPER1");
    const std::optional<std::vector<std::string>> lines =
        at < 0 ? std::nullopt : list_header_lines(std::string(tfl->raw(at)));
    if (!lines) return xb::Value();
    std::vector<xb::Value> out;
    for (const std::string& l : *lines) out.emplace_back(l);
    return xb::Value(xb::make_array(std::move(out)));
  });
}

}  // namespace engine
