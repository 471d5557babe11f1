/*
 * Checks the frames of a printed statement: headings cut into lines, columns given widths and
 * starts, then the border, heading, joining and data lines drawn from that layout. Layouts come
 * from title_layout over sample columns, or from widths() where only the geometry matters. Drawn
 * frames go through shown() so that expected lines read as plain letters. No state is shared
 * between the tests; each builds its own input.
 */
#include "statements/print/box.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace statements::print {
namespace {

// Box characters as letters that read in a test: r 7 L J corners, } { left
// and right tees, T A top and bottom tees, + cross, - and | lines, * bold.
std::string shown(const std::string& line) {
  std::string out;
  for (char c : line) {
    switch (c) {
      case kTopLeft: out += 'r'; break;
      case kTopRight: out += '7'; break;
      case kBottomLeft: out += 'L'; break;
      case kBottomRight: out += 'J'; break;
      case kLeftTee: out += '}'; break;
      case kRightTee: out += '{'; break;
      case kTopTee: out += 'T'; break;
      case kBottomTee: out += 'A'; break;
      case kCross: out += '+'; break;
      case kHorizontal: out += '-'; break;
      case kVertical: out += '|'; break;
      case kBold: out += '*'; break;
      // Text passes unchanged, so a hyphen in a heading reads the same as a horizontal line.
      default: out += c;
    }
  }
  return out;
}

std::vector<std::string> shown(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(shown(l));
  return out;
}

// ";" ends a line and "//" puts a rule of the full width between lines, adding no empty line
// around it. Longer text breaks after a blank, ":" or "-", which stays on the line it ends; a word
// with no such place is cut at the width.
TEST(StatementBox, HeadingLines) {
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } rows[] = {
      {"Sold;initial", 10, {"Sold", "initial"}},
      {"a//b", 5, {"a", "-----", "b"}},
      {"//", 3, {"---"}},
      {";;", 4, {"", ""}},
      {"Valoarea neta contabila", 10, {"Valoarea ", "neta ", "contabila"}},
      {"Cont:debit-credit", 7, {"Cont:", "debit-", "credit"}},
      {"0123456789;x", 10, {"0123456789", "x"}},   // ";" at width + 1
      {"0123456789A;x", 10, {"0123456789", "A", "x"}},
  };
  for (const auto& r : rows) EXPECT_EQ(shown(heading_lines(r.text, r.width)), r.lines) << r.text;
}

// Slot 0 prints in both forms, slot 2 ("<" heading) only in the detailed one, and slot 3 in
// neither because its width is 0.
std::vector<TitleColumn> sample_columns() {
  std::vector<TitleColumn> c(15);
  c[0] = {"Sold;initial", 10};
  c[2] = {"<Detaliu", 12};
  c[3] = {"Fara latime", 0};
  return c;
}

TEST(StatementBox, WidthsAndLayouts) {
  // The fixed part is 57: left border, title 50 + 1, code 4 + 1. Column 1 adds 10 + 1, giving 68;
  // the detailed print adds Atr.XML (10 + 1) and the "<" column (12 + 1), giving 92.
  EXPECT_EQ(print_width({sample_columns()}, false), 68);
  EXPECT_EQ(print_width({sample_columns()}, true), 92);
  EXPECT_EQ(print_width({}, false), 57);
  const std::vector<BoxEntry> normal = title_layout("Indicator", true, sample_columns(), false);
  // Fatal on a wrong size, since the entries are indexed next.
  ASSERT_EQ(normal.size(), 3u);
  EXPECT_EQ(normal[1].start, 52);
  EXPECT_EQ(normal[2].start, 57);
  EXPECT_EQ(normal[2].column, 1);
  EXPECT_EQ(box_height(normal), 2);
  const std::vector<BoxEntry> detailed = title_layout("", false, sample_columns(), true);
  ASSERT_EQ(detailed.size(), 5u);
  EXPECT_EQ(detailed[0].heading, std::vector<std::string>{std::string(50, ' ')});
  EXPECT_EQ(detailed[2].heading, std::vector<std::string>{"Atr.XML"});
  EXPECT_EQ(detailed[3].start, 68);
  EXPECT_EQ(detailed[4].start, 79);
  EXPECT_EQ(detailed[4].heading.front(), "<Detaliu");
}

// A layout of entries of the given widths (headings "h1", "h2"...).
std::vector<BoxEntry> widths(std::initializer_list<int> ws) {
  std::vector<BoxEntry> l;
  // Position 0 is the left border, and each entry is followed by one border character: widths 3
  // and 2 start at 1 and 5, with the right edge at 7.
  int start = 1, n = 0;
  for (int w : ws) {
    BoxEntry e;
    // A single digit is appended, so the headings hold for up to nine entries.
    e.heading.push_back(std::string(1, 'h') + static_cast<char>('0' + ++n));
    e.width = w;
    e.start = start;
    e.column = n;
    e.centred = true;
    l.push_back(e);
    start += w + 1;
  }
  return l;
}

TEST(StatementBox, Lines) {
  const std::vector<BoxEntry> a = widths({3, 2});
  EXPECT_EQ(shown(top_line(a)), "r*---*T*--*7");
  // Bold is switched on and off inside each cell, leaving the borders plain. An odd spare blank
  // goes to the right of a centred heading, and a row past the last heading line is blank without
  // toggles.
  EXPECT_EQ(shown(heading_row(a, 0)), "|*h1 *|*h2*|");
  EXPECT_EQ(shown(heading_row(a, 1)), "|   |  |");
  EXPECT_EQ(shown(under_headings(a, false)), "}---+--{");
  EXPECT_EQ(shown(under_headings(a, true)), "L---A--J");
  EXPECT_EQ(shown(closing_line(a)), "L---A--J");
  // A border of the box above gives an upward tee, one of the box below a downward tee, and one in
  // both a cross. With {3, 2} over {1, 4} the inner borders stand at 4 and 2, hence "T" before
  // "A". Where one box is wider, its end becomes the corner and the narrower box's edge an inner
  // joint.
  const struct {
    std::vector<BoxEntry> previous, next;
    const char* line;
  } joins[] = {
      {widths({3, 2}), widths({3, 2}), "}---+--{"},
      {widths({3, 2}), widths({1, 4}), "}-T-A--{"},
      {widths({3, 2}), widths({3, 2, 2}), "}---+--+--7"},
      {widths({3, 2, 2}), widths({3, 2}), "}---+--+--J"},
      {widths({3, 5}), widths({3, 2}), "}---+--T--J"},
  };
  for (const auto& j : joins) EXPECT_EQ(shown(joining_line(j.previous, j.next)), j.line) << j.line;
}

TEST(StatementBox, DataRowLine) {
  xb::testing::TestRuntime t;
  std::vector<BoxEntry> layout = title_layout("T", true, sample_columns(), true);
  RowText r;
  r.title_piece = "Active";
  r.on = ATRT(true, "B2");
  r.off = ATRT(false, "B2");
  r.code = "01";
  r.coda = "A1";
  r.cells = std::vector<std::string>(15);
  r.cells[0] = "123456789012345";  // wider than its column: cut
  r.cells[2] = "x";
  // The control codes take no room in the cell: "Active" is padded with 44 blanks to 50 and the
  // off codes follow the padding. Cells go by column number, so cells[2] fills the second printed
  // column. The literal is split because the hex escape would otherwise take in "2Ac".
  EXPECT_EQ(shown(row_line(layout, r)),
            "|*\x15" "2Active" + std::string(44, ' ') + "*\x15|01  |A1        |1234567890|x           |");
  EXPECT_EQ(ATRT(true, "  "), "");
  EXPECT_EQ(ATRT(true, "IU"), "\x0E\x11");
  EXPECT_EQ(ATRT(false, "4"), "\x15");
}

// Lines are paired by index. An empty left line still keeps its place as blanks (3 + 17 + 3 = 23),
// and right texts get no trailing blanks.
TEST(StatementBox, SignatureBlockColumns) {
  const std::vector<std::string> left = {"Director general,", "Pop Ion", "", "Semnatura ...."};
  const std::vector<std::string> right = {"Intocmit,", "Ana Dan", "Calitatea: ec", "Semnatura ..."};
  // Columns 17 and 13 wide; free 40 - 30 = 10: 3 before, 3 between; the
  // left "Semnatura ...." filled with dots to 17.
  EXPECT_EQ(signature_block(left, right, 40),
            (std::vector<std::string>{"   Director general,   Intocmit,", "   Pop Ion             Ana Dan",
                                      "                       Calitatea: ec", "   Semnatura .......   Semnatura ..."}));
  // No room: nothing before, the little there is between.
  EXPECT_EQ(signature_block({"abc"}, {"de"}, 7), (std::vector<std::string>{"abc  de"}));
}

}  // namespace
}  // namespace statements::print

namespace statements::print {
namespace {

TEST(StatementBox, FifteenColumnsOfTheLargestWidth) {
  std::vector<TitleColumn> cols(15, TitleColumn{"Coloana cu un titlu lung;si a doua linie//x", 99});
  EXPECT_EQ(print_width({cols}, false), 57 + 15 * 100);
  const std::vector<BoxEntry> layout = title_layout(std::string(200, 'T'), true, cols, false);
  ASSERT_EQ(layout.size(), 17u);
  EXPECT_EQ(layout.back().start, 57 + 14 * 100);
  EXPECT_EQ(box_height(layout), 4);  // the 200-character title: four lines of 50
  // Two toggles for each of the 17 entries (title, code, 15 columns) make this line longer in
  // bytes than the printed width; the closing line has none.
  EXPECT_EQ(top_line(layout).size(), static_cast<std::size_t>(57 + 15 * 100 + 2 * 17));  // bold toggles
  EXPECT_EQ(closing_line(layout).size(), static_cast<std::size_t>(57 + 15 * 100));
}

}  // namespace
}  // namespace statements::print
