// The page-layout rules of the print dialog, without a screen: pairing a
// printer type with a paper type, the capacity of a line at each character
// density, the sheet length at each line density, the eject pattern and
// the margins of odd and even pages.
//
// Capacities are integers: 12 cpi is WIDTH x 12 div 10, 16.67 cpi is
// WIDTH x 1667 div 1000 and 20 cpi WIDTH x 2, so none depends on binary
// rounding. Continuous paper is a sheet LEN of 9999 whatever the line
// density.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace print {

inline constexpr int kContinuous = 9999;
inline constexpr int kNoDensity = 99;

// What a printer type can do (its density sequences are not empty).
struct PrinterCaps {
  bool lpi6 = false, lpi8 = false;
  bool cpi10 = false, cpi12 = false, cpi17 = false, cpi20 = false;
};

struct PaperSize {
  int len = 0;    // lines at 6 lpi; kContinuous: no sheet length
  int width = 0;  // characters at 10 cpi
  bool faceback = false;
};

// Characters per line of a paper width at 10, 12, 17 (16.67) or 20 cpi.
int capacity_at(int paper_width, int cpi);
// The densest character density the printer has (10 when it has none).
int densest_cpi(const PrinterCaps& p);
// INT(LEN x lpi / 6).
int sheet_length(int len, int lpi);

// Lines per page and the line density they are counted at, for a chosen
// line density (6, 8 or anything else).
struct LineChoice {
  int lines = 0;
  int lpi = 6;
};
LineChoice lines_per_page(const PrinterCaps& p, int chosen_lpi, int len);

// A printer or paper row as pairing sees it.
struct TypeRow {
  std::string code;  // trimmed
  std::string used;  // "U" + the pairing character
  PrinterCaps caps;  // printers
  PaperSize size;    // papers
};

struct Pairing {
  int printer = -1;  // index in the printer rows, -1 unpaired
  int paper = -1;
  int lpi = 0;       // the line density of a pair found by search; 0 kept
};

// The pairing of the dialog's start. `printer_code`/`paper_code` trimmed,
// "" when not set; `page_length` slot 17; `page_width` the page width field.
// Rows are the usable ones, in record order.
Pairing pair_types(const std::vector<TypeRow>& printers, const std::vector<TypeRow>& papers,
                   const std::string& printer_code, const std::string& paper_code, int page_length, int page_width,
                   int chosen_lpi);

// The eject mode of a page length on a sheet of `sheet` lines: 4 for a page
// length of 9999; false on continuous paper; true when fewer than two pages
// fit; else an array of false per further page and true last.
xb::Value eject_pattern(int sheet, int page_length, bool continuous);

struct Margins {
  int left = 0;
  int right = 0;
  bool operator==(const Margins&) const = default;
};

// The margins of one face: spreads the spare of `capacity` over the page
// width field `page_width` in proportion to the margins, then fits the list
// width `width` exactly.
Margins fit_margins(Margins m, int capacity, int page_width, int width);

struct PageMargins {
  Margins odd, even;
};
// Both faces, with the even face mirrored for sheets printed on both faces.
PageMargins page_margins(Margins odd, Margins even, int capacity, int page_width, int width, bool faceback);

// What acceptance of the dialog works out from the chosen pair.
struct Layout {
  int sheet = 0;        // L
  int page_length = 0;  // the page length field, L when it was empty
  xb::Value eject;
  int cpi = kNoDensity;
  int capacity = 0;
  PageMargins margins;
};
struct LayoutRequest {
  PrinterCaps printer;
  PaperSize paper;
  int lpi = 6;          // chosen line density
  int page_length = 0;  // the page length field (0: empty)
  int page_width = 0;   // the page width field
  int width = 0;        // the list width
  Margins odd, even;
};
// The layout, or the refusal message ("Lg.pagina:..." / "Lat.pagina:...").
struct LayoutResult {
  std::optional<Layout> layout;
  std::string refusal;
};
LayoutResult work_out_layout(const LayoutRequest& r);

}  // namespace print
