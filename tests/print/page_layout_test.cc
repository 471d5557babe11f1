/*
 * Checks the arithmetic that fits a list page onto paper, on literal sizes and with no printer or
 * table opened. Paper lengths count lines at 6 to the inch and paper widths count characters at 10
 * to the inch, and both are scaled up for denser type. The small functions for sheet length,
 * capacity and margins are tested alone, then work_out_layout, which chooses a density or gives a
 * refusal text, and pair_types, which matches printer rows with paper rows.
 */
#include "print/page_layout.h"

#include <gtest/gtest.h>

namespace print {
namespace {

// Turns the shapes a pattern can take, a number, a logical or an array of logicals, into one
// string, so a single column of the case table can hold them all.
std::string shown(const xb::Value& v) {
  if (v.is_number()) return std::to_string(static_cast<int>(v.num()));
  if (v.is_logical()) return v.logical() ? "T" : "F";
  std::string s = "{";
  for (const xb::Value& e : v.array()->items) s += e.logical() ? "T" : "F";
  return s + "}";
}

TEST(PageLayout, EjectPattern) {
  struct Case {
    int len, lpi, page;
    const char* pattern;
  };
  // T marks the page that ends a sheet: 72 lines hold three pages of 24, hence {FFT}, while a page
  // of 40 fits once and gives a plain T.
  const Case cases[] = {
      {72, 6, 36, "{FT}"},   {72, 6, 24, "{FFT}"}, {72, 6, 40, "T"},     {72, 6, 72, "T"},
      {9999, 6, 66, "F"},    {9999, 8, 66, "F"},   // continuous at any line density
      {72, 6, 9999, "4"},    {72, 8, 24, "{FFFT}"}, // 96 lines at 8 lpi
  };
  // Whether paper is continuous is judged on the unscaled length: at 8 lines per inch 9999 would
  // be scaled and no longer equal the marker.
  for (const Case& c : cases)
    EXPECT_EQ(shown(eject_pattern(sheet_length(c.len, c.lpi), c.page, c.len == kContinuous)), c.pattern)
        << c.len << "/" << c.lpi << "/" << c.page;
}

TEST(PageLayout, CapacitiesAreIntegers) {
  // Results are cut to whole characters. At 17 the figures follow a factor of 5/3, so 80 gives 133
  // and 136 gives 226; a plain 1.7 would give 136 and 231.
  EXPECT_EQ(capacity_at(80, 10), 80);
  EXPECT_EQ(capacity_at(80, 12), 96);
  EXPECT_EQ(capacity_at(80, 17), 133);
  EXPECT_EQ(capacity_at(136, 17), 226);
  EXPECT_EQ(capacity_at(80, 20), 160);
  EXPECT_EQ(sheet_length(72, 8), 96);
  PrinterCaps only6{.lpi6 = true};
  PrinterCaps only8{.lpi8 = true};
  // A density the printer lacks gives way to the one it has: 8 asked of a 6-only printer still
  // yields 72 lines.
  EXPECT_EQ(lines_per_page(only6, 8, 72).lines, 72);
  EXPECT_EQ(lines_per_page(only8, 6, 72).lines, 96);
  EXPECT_EQ(lines_per_page(only8, 0, 72).lpi, 8);
}

TEST(PageLayout, AcceptanceChoosesDensityOrRefuses) {
  // The same request is changed step by step, so each check depends on the values left by those
  // before it.
  LayoutRequest r;
  r.printer = {.lpi6 = true, .lpi8 = true, .cpi10 = true, .cpi17 = true};
  r.paper = {72, 80, false};
  r.width = 80;
  // 90 characters exceed the 80 available at 10 cpi, and with no 12 cpi on this printer the choice
  // falls to 17.
  r.page_width = 90;
  r.odd = r.even = {5, 5};
  LayoutResult out = work_out_layout(r);
  ASSERT_TRUE(out.layout) << out.refusal;
  EXPECT_EQ(out.layout->cpi, 17);
  EXPECT_EQ(out.layout->capacity, 133);
  EXPECT_EQ(out.layout->page_length, 72);  // an empty page length takes the sheet
  r.page_width = 140;
  EXPECT_EQ(work_out_layout(r).refusal, "Lat.pagina:140 > lat.hartie:133");
  r.page_width = 90;
  r.page_length = 80;
  EXPECT_EQ(work_out_layout(r).refusal, "Lg.pagina:  80 > lg.hartie:  72");
  // At 8 lines per inch the 72-line sheet holds 96, so the page of 80 refused above now fits.
  r.lpi = 8;
  out = work_out_layout(r);
  ASSERT_TRUE(out.layout);
  EXPECT_EQ(out.layout->sheet, 96);
  // Continuous paper has no sheet to exceed.
  r.paper.len = kContinuous;
  r.page_length = 20000;
  EXPECT_TRUE(work_out_layout(r).layout);
  // Sheets of no length or width never loop or divide.
  for (PaperSize bad : {PaperSize{0, 80, false}, PaperSize{-5, 80, false}}) {
    r.paper = bad;
    r.page_length = 0;
    EXPECT_EQ(work_out_layout(r).refusal.rfind("Lg.pagina:", 0), 0u);
  }
  // The length is valid again, so it is the zero width that causes the refusal.
  r.paper = {72, 0, false};
  EXPECT_EQ(work_out_layout(r).refusal, "Lat.pagina:90 > lat.hartie:0");
}

TEST(PageLayout, Margins) {
  struct Case {
    Margins odd, even;
    int capacity, page_width, width;
    bool faceback;
    Margins odd_out, even_out;
  };
  // Where there is room, the margins add up to capacity less list width, 96 - 80 = 16. The columns
  // beyond the page width go mostly to the left: 6 are shared as 4 and 2, and 10 as 7 and 3.
  const Case cases[] = {
      {{10, 0}, {10, 0}, 96, 90, 80, false, {14, 2}, {14, 2}},
      {{10, 0}, {0, 0}, 96, 90, 80, false, {14, 2}, {14, 2}},  // even = odd on one face
      {{10, 0}, {0, 0}, 96, 90, 80, true, {14, 2}, {2, 14}},   // even mirrored
      {{0, 0}, {0, 0}, 80, 80, 80, true, {0, 0}, {0, 0}},      // no spare, no division
      {{3, 3}, {3, 3}, 96, 86, 80, false, {10, 6}, {10, 6}},
  };
  for (const Case& c : cases) {
    const PageMargins m = page_margins(c.odd, c.even, c.capacity, c.page_width, c.width, c.faceback);
    EXPECT_EQ(m.odd, c.odd_out) << c.odd.left << "/" << c.odd.right << " " << m.odd.left << "/" << m.odd.right;
    EXPECT_EQ(m.even, c.even_out) << m.even.left << "/" << m.even.right;
  }
  // The even face alone, before the mirror.
  EXPECT_EQ(fit_margins({0, 0}, 96, 90, 80), (Margins{14, 2}));
}

TEST(PageLayout, Pairing) {
  std::vector<TypeRow> printers = {
      {"MATRICE", "U0", {.lpi6 = true, .lpi8 = true, .cpi10 = true, .cpi17 = true}, {}},
      {"LASER", "UI", {.lpi6 = true, .cpi10 = true, .cpi12 = true}, {}},
  };
  std::vector<TypeRow> papers = {
      {"CONTINUA", "U0", {}, {kContinuous, 136, false}},
      {"A4", "UI", {}, {70, 80, false}},
      {"A4L", "UI", {}, {50, 110, false}},
  };
  struct Case {
    const char* printer;
    const char* paper;
    int page_length, page_width;
    int printer_out, paper_out;
  };
  // The last two figures are positions in the vectors above, counted from 0, with -1 for none. An
  // unknown paper leaves the printer found, but an unknown printer leaves neither.
  const Case cases[] = {
      {"", "", 66, 100, 0, 0},     // a page length: the search starts at "U0"
      {"", "", 0, 90, 1, 1},       // none: it starts at "UI" (96 at 12 cpi)
      {"", "", 0, 100, -1, -1},    // "UI" papers too narrow, later codes have no paper
      {"LASER", "", 0, 0, 1, 1},   // the first paper of its code
      {"", "A4L", 0, 0, 1, 2},
      {"NIMIC", "", 0, 0, -1, -1},
      {"LASER", "NIMIC", 0, 0, 1, -1},
  };
  for (const Case& c : cases) {
    const Pairing p = pair_types(printers, papers, c.printer, c.paper, c.page_length, c.page_width, 6);
    EXPECT_EQ(p.printer, c.printer_out) << c.printer << "/" << c.paper << "/" << c.page_length;
    EXPECT_EQ(p.paper, c.paper_out) << c.printer << "/" << c.paper << "/" << c.page_length;
  }
}

}  // namespace
}  // namespace print
