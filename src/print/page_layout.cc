/*
 * Works out how a list fits a printer and a paper, as functions of their arguments with no shared
 * state. pair_types proposes a printer row and a paper row, testing sizes just when neither code
 * is set. work_out_layout then takes one pair and settles sheet length, eject mode, character
 * density and margins in that order, stopping with a message at the first thing that does not fit.
 */
#include "print/page_layout.h"

#include <cmath>

#include "xbase/blanks.h"

namespace print {

namespace {

// The pairing codes in search order ("UI" with the letter I).
constexpr const char* kPairings[] = {"U0", "UI", "U2", "U3", "U4", "U5", "U6", "U7", "U8", "U9"};

// A substring test, so a row with USED "U2U5" carries both codes; pairing_of, in contrast, wants a
// single code as the whole text.
bool carries(const TypeRow& row, const std::string& code) { return row.used.find(code) != std::string::npos; }

int find_code(const std::vector<TypeRow>& rows, const std::string& code) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].code == code) return static_cast<int>(i);
  return -1;
}

int first_carrying(const std::vector<TypeRow>& rows, const std::string& code) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (carries(rows[i], code)) return static_cast<int>(i);
  return -1;
}

// The pairing code equal to a row's whole USED, or "".
std::string pairing_of(const TypeRow& row) {
  for (const char* c : kPairings)
    if (xb::trim(row.used) == c) return c;
  return {};
}

// ROUND(a / b, 0), with a division by zero counting as 0.
int scale(int a, int b) { return b == 0 ? 0 : static_cast<int>(std::lround(static_cast<double>(a) / b)); }

std::string number_text(int n, int width) {
  std::string s = std::to_string(n);
  return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), ' ').append(s) : s;
}

}  // namespace

// Multiplies before dividing, since 12 / 10 alone would be 1 in integers. A width of 80 gives 96
// at 12 cpi, 133 at 17 and 160 at 20.
int capacity_at(int paper_width, int cpi) {
  switch (cpi) {
    case 12: return paper_width * 12 / 10;
    case 17: return paper_width * 1667 / 1000;
    case 20: return paper_width * 2;
    default: return paper_width;
  }
}

int densest_cpi(const PrinterCaps& p) { return p.cpi20 ? 20 : p.cpi17 ? 17 : p.cpi12 ? 12 : 10; }

int sheet_length(int len, int lpi) { return len * lpi / 6; }

// A chosen density the printer lacks is replaced by the other one, and a printer with neither
// counts as 6 lpi. A length of 66 is 88 lines at 8 lpi.
LineChoice lines_per_page(const PrinterCaps& p, int chosen_lpi, int len) {
  const LineChoice at6{len, 6};
  const LineChoice at8{sheet_length(len, 8), 8};
  if (chosen_lpi == 6) return p.lpi6 ? at6 : at8;
  if (chosen_lpi == 8) return p.lpi8 ? at8 : at6;
  if (p.lpi6) return at6;
  if (p.lpi8) return at8;
  return at6;
}

Pairing pair_types(const std::vector<TypeRow>& printers, const std::vector<TypeRow>& papers,
                   const std::string& printer_code, const std::string& paper_code, int page_length, int page_width,
                   int chosen_lpi) {
  Pairing out;
  if (!printer_code.empty() && !paper_code.empty()) {
    out.printer = find_code(printers, printer_code);
    out.paper = find_code(papers, paper_code);
    return out;
  }
  if (!printer_code.empty()) {
    out.printer = find_code(printers, printer_code);
    if (out.printer < 0) return out;
    // The known row leads to the other through its pairing code; without a single code, or a row
    // carrying it, the other index stays -1. Sizes are not compared on this path.
    const std::string code = pairing_of(printers[out.printer]);
    if (!code.empty()) out.paper = first_carrying(papers, code);
    return out;
  }
  if (!paper_code.empty()) {
    out.paper = find_code(papers, paper_code);
    if (out.paper < 0) return out;
    const std::string code = pairing_of(papers[out.paper]);
    if (!code.empty()) out.printer = first_carrying(printers, code);
    return out;
  }
  // U0 takes part just when a page length is set. For each code the first paper and first printer
  // carrying it are tried; later rows with the same code are not.
  for (std::size_t k = page_length > 0 ? 0 : 1; k < std::size(kPairings); ++k) {
    const int paper = first_carrying(papers, kPairings[k]);
    if (paper < 0) continue;
    const int printer = first_carrying(printers, kPairings[k]);
    if (printer < 0) break;
    const TypeRow& pr = printers[printer];
    const TypeRow& pa = papers[paper];
    if (pa.size.len < 1 || pa.size.width < 1) continue;
    // The fit is judged at the densest print: paper 80 wide with a 17 cpi printer takes a page
    // width up to 133.
    const int chars = capacity_at(pa.size.width, densest_cpi(pr.caps));
    const LineChoice lines = lines_per_page(pr.caps, chosen_lpi, pa.size.len);
    if (page_width <= chars && page_length <= lines.lines) return {printer, paper, lines.lpi};
  }
  return out;
}

xb::Value eject_pattern(int sheet, int page_length, bool continuous) {
  if (page_length == kContinuous) return xb::Value(4);
  if (continuous) return xb::Value(false);
  // A page length below 1 must leave here, as the loop below would not shrink `rest` and would not
  // end.
  if (page_length < 1 || sheet - page_length < page_length) return xb::Value(true);
  std::vector<xb::Value> pattern;
  // Sheet 66 and page length 22 give rests of 44 and 22, so the pattern is false, false, true:
  // three pages, then the sheet goes out.
  for (int rest = sheet - page_length; rest >= page_length; rest -= page_length) pattern.emplace_back(false);
  pattern.emplace_back(true);
  return xb::Value(xb::make_array(std::move(pattern)));
}

Margins fit_margins(Margins m, int capacity, int page_width, int width) {
  int spare = capacity - page_width;
  if (spare >= 1 && m.left == 0) {
    m.left = 1;
    --spare;
  }
  if (spare >= 1 && m.right == 0) {
    m.right = 1;
    --spare;
  }
  // Capacity 133, page width 120 and no margins: both become 1 and spare is 11, so left is 1 *
  // round(13 / 2) = 7. The right margin then uses that new left: 1 * round(19 / 8) = 2.
  m.left = m.left * scale(spare + m.left + m.right, m.left + m.right);
  m.right = m.right * scale(spare + m.left + m.right, m.left + m.right);
  // Takes up what rounding left over, so that left + width + right equals the capacity. In the
  // example above a list width of 118 leaves 6, and left becomes 13.
  const int rest = capacity - (m.left + width + m.right);
  if (rest > 0) m.left += rest;
  else if (rest < 0 && m.right + rest >= 0) m.right += rest;
  else if (rest < 0) m.left += rest;
  // Evens out a wide left margin without changing the sum: 30 and 2 end as 21 and 11, 20 and 2 as
  // 14 and 8.
  while (m.left > 14 && 2 * m.right < m.left) {
    --m.left;
    ++m.right;
  }
  return m;
}

PageMargins page_margins(Margins odd, Margins even, int capacity, int page_width, int width, bool faceback) {
  PageMargins out{fit_margins(odd, capacity, page_width, width), fit_margins(even, capacity, page_width, width)};
  if (!faceback) {
    // The even face keeps its own margins just when both faces already lean as a mirrored pair;
    // otherwise odd 10 and 3 gives even 3 and 10.
    out.even = out.odd;
  } else if (!(out.odd.left >= out.odd.right && out.even.left <= out.even.right)) {
    out.even = {out.odd.right, out.odd.left};
  }
  return out;
}

LayoutResult work_out_layout(const LayoutRequest& r) {
  LayoutResult out;
  const bool continuous = r.paper.len == kContinuous;
  Layout l;
  l.sheet = sheet_length(r.paper.len, r.lpi);
  l.page_length = r.page_length > 0 ? r.page_length : l.sheet;
  // Continuous paper has no upper limit on the page length. An empty field has already become the
  // sheet length and so passes.
  if (l.sheet < 1 || (!continuous && l.page_length > l.sheet)) {
    out.refusal = std::string("Lg.pagina:").append(number_text(l.page_length, 4)).append(" > lg.hartie:")
                      .append(number_text(l.sheet, 4));
    return out;
  }
  l.eject = eject_pattern(l.sheet, l.page_length, continuous);
  const std::pair<bool, int> densities[] = {
      {r.printer.cpi10, 10}, {r.printer.cpi12, 12}, {r.printer.cpi17, 17}, {r.printer.cpi20, 20}};
  // Goes from the widest characters to the densest and keeps the first that holds the page width:
  // paper 80 wide and page width 100 fail at 80 and 96 and settle on 17 cpi with 133.
  for (const auto& [has, cpi] : densities) {
    if (!has) continue;
    l.capacity = capacity_at(r.paper.width, cpi);
    if (r.paper.width >= 1 && l.capacity >= r.page_width) {
      l.cpi = cpi;
      break;
    }
  }
  // No density was accepted; `capacity` still holds the last one tried, the densest the printer
  // has, and goes into the message (0 when it has none).
  if (l.cpi == kNoDensity) {
    out.refusal = std::string("Lat.pagina:").append(std::to_string(r.page_width)).append(" > lat.hartie:")
                      .append(std::to_string(l.capacity));
    return out;
  }
  l.margins = page_margins(r.odd, r.even, l.capacity, r.page_width, r.width, r.paper.faceback);
  out.layout = std::move(l);
  return out;
}

}  // namespace print
