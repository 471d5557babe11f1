// Joining line, position by position from the left border: a boundary of
// both layouts is a cross (the right tee where the line ends); of the new
// layout only, a top tee (the top-right corner where the line ends); of the
// previous layout only, a bottom tee (the bottom-right corner where the
// line ends); elsewhere a horizontal line.
#include "statements/print/box.h"

#include <algorithm>
#include <set>

#include "framework/services/blanks.h"
#include "framework/ui/text.h"
#include "framework/ui/strline.h"
#include "xbase/blanks.h"

namespace statements::print {

namespace {

// The same code switches bold on and off. It lengthens the string without taking print positions,
// so text must be brought to its width before it comes here.
std::string bold(std::string_view s) { return kBold + std::string(s) + kBold; }

// A negative width is raised to 0 first, since the cast to an unsigned size would turn it into a
// huge one.
std::string fit(std::string_view s, int width) { return xb::padded(s, static_cast<std::size_t>(std::max(0, width))); }

std::string centred(std::string_view s, int width) { return ui::H_PADC(xb::Value(std::string(s)), width); }

// The boundaries of a layout (see box.h).
std::set<int> boundaries(const std::vector<BoxEntry>& layout) {
  // Positions are counted from the left border as 0, and each entry adds its width and one border:
  // widths 50, 4 and 10 give 51, 56 and 67.
  std::set<int> b;
  int at = 0;
  for (const BoxEntry& e : layout) b.insert(at += e.width + 1);
  return b;
}

// Equals the last boundary, or 0 for an empty layout; the left border is not counted.
int total(const std::vector<BoxEntry>& layout) {
  int at = 0;
  for (const BoxEntry& e : layout) at += e.width + 1;
  return at;
}

// A line of the entries' horizontal runs between `left`, `middle` and
// `right`, the runs in bold when asked.
std::string runs(const std::vector<BoxEntry>& layout, char left, char middle, char right, bool in_bold) {
  std::string line(1, left);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (i > 0) line += middle;
    const std::string run(static_cast<std::size_t>(layout[i].width), kHorizontal);
    line += in_bold ? bold(run) : run;
  }
  return line + right;
}

}  // namespace

// A heading that begins with '<' is printed in the detailed form only. The test for an empty
// heading must come first, because front() needs a character.
bool column_printed(const TitleColumn& c, bool detailed) {
  return !c.heading.empty() && c.width > 0 && (detailed || c.heading.front() != '<');
}

// Cuts pieces off the front until nothing is left: "//" gives a full rule, ";" ends a line, and
// other text is wrapped by H_STRLINE. With width 10, "Sold;initial//D" gives "Sold", "initial", a
// rule of ten and "D".
std::vector<std::string> heading_lines(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string rest(text);
  const auto w = static_cast<std::size_t>(std::max(1, width));
  while (!rest.empty()) {
    if (rest.compare(0, 2, "//") == 0) {
      lines.emplace_back(w, kHorizontal);
      rest.erase(0, 2);
      continue;
    }
    const std::size_t semi = rest.find(';');
    // A semicolon just after a full line still counts (position equal to the width), so a text
    // that fits exactly is not followed by an empty line.
    if (semi != std::string::npos && semi <= w) {
      lines.push_back(rest.substr(0, semi));
      rest.erase(0, semi + 1);
      continue;
    }
    const std::size_t rule = rest.find("//");
    if (rule != std::string::npos && rule < w) {
      lines.push_back(rest.substr(0, rule));
      // The "//" itself stays in the text, and the next pass turns it into the rule.
      rest.erase(0, rule);
      continue;
    }
    lines.push_back(::ui::H_STRLINE(rest, static_cast<long long>(w), " ,-:"));
  }
  return lines;
}

std::vector<BoxEntry> title_layout(std::string_view title, bool has_record, const std::vector<TitleColumn>& columns,
                                   bool detailed) {
  std::vector<BoxEntry> layout;
  BoxEntry t;
  t.width = kTitleWidth;
  t.start = 1;
  // Without a record the title is one blank line rather than none, so its box entry still has a
  // height of one.
  t.heading = has_record ? heading_lines(services::rtrim(title), kTitleWidth)
                         : std::vector<std::string>{std::string(kTitleWidth, ' ')};
  layout.push_back(t);
  // The fixed starts follow from the widths: the title begins at 1, so 1 + 50 + 1 border gives 52,
  // and 52 + 4 + 1 gives 57. They must change together with the width constants.
  layout.push_back(BoxEntry{{"Nr.", "rd."}, kNumberWidth, 52, 0, false});
  if (detailed) layout.push_back(BoxEntry{{"Atr.XML"}, kXmlWidth, 57, 0, true});
  for (std::size_t n = 0; n < columns.size(); ++n) {
    const TitleColumn& c = columns[n];
    if (!column_printed(c, detailed)) continue;
    const BoxEntry& prev = layout.back();
    // `column` is the place in the full list, counting from 1 and including columns not printed,
    // so that row_line finds the right cell; 0 marks the fixed entries. If the second column is
    // skipped, the third still carries 3 and reads cells[2].
    layout.push_back(BoxEntry{heading_lines(c.heading, c.width), c.width, prev.start + prev.width + 1,
                              static_cast<int>(n) + 1, true});
  }
  return layout;
}

int print_width(const std::vector<std::vector<TitleColumn>>& title_rows, bool detailed) {
  // The base is the left border plus the fixed entries with their borders: 1 + 51 + 5 = 57, and 11
  // more for the XML column makes 68. It is also the least width returned when no title row has
  // printed columns.
  const int base = detailed ? 68 : 57;
  int widest = base;
  for (const auto& row : title_rows) {
    int w = base;
    for (const TitleColumn& c : row) {
      if (column_printed(c, detailed)) w += c.width + 1;
    }
    widest = std::max(widest, w);
  }
  return widest;
}

int box_height(const std::vector<BoxEntry>& layout) {
  std::size_t h = 0;
  for (const BoxEntry& e : layout) h = std::max(h, e.heading.size());
  return static_cast<int>(h);
}

std::string top_line(const std::vector<BoxEntry>& layout) { return runs(layout, kTopLeft, kTopTee, kTopRight, true); }

std::string joining_line(const std::vector<BoxEntry>& previous, const std::vector<BoxEntry>& layout) {
  const std::set<int> old_b = boundaries(previous);
  const std::set<int> new_b = boundaries(layout);
  // The line runs to the wider of the two layouts. With old boundaries 51, 56, 67 and new ones 51,
  // 56, 62 it has crosses at 51 and 56, a top tee at 62 and a bottom-right corner at 67.
  const int end = std::max(total(previous), total(layout));
  std::string line(1, kLeftTee);
  for (int at = 1; at <= end; ++at) {
    const bool in_old = old_b.count(at) > 0;
    const bool in_new = new_b.count(at) > 0;
    const bool last = at == end;
    if (in_old && in_new) {
      line += last ? kRightTee : kCross;
    } else if (in_new) {
      line += last ? kTopRight : kTopTee;
    } else if (in_old) {
      line += last ? kBottomRight : kBottomTee;
    } else {
      line += kHorizontal;
    }
  }
  return line;
}

std::string heading_row(const std::vector<BoxEntry>& layout, int k) {
  std::string line(1, kVertical);
  for (const BoxEntry& e : layout) {
    // k counts from 0; an entry with fewer heading lines than the tallest is filled with blanks,
    // which keeps the borders in line.
    if (k < static_cast<int>(e.heading.size())) {
      const std::string& h = e.heading[static_cast<std::size_t>(k)];
      line += bold(e.centred ? centred(h, e.width) : fit(h, e.width));
    } else {
      line += std::string(static_cast<std::size_t>(e.width), ' ');
    }
    line += kVertical;
  }
  return line;
}

std::string under_headings(const std::vector<BoxEntry>& layout, bool closing) {
  // With `closing` the box ends under its headings; otherwise tees and crosses leave it open for
  // the rows that follow.
  return closing ? runs(layout, kBottomLeft, kBottomTee, kBottomRight, false)
                 : runs(layout, kLeftTee, kCross, kRightTee, false);
}

std::string closing_line(const std::vector<BoxEntry>& layout) {
  return runs(layout, kBottomLeft, kBottomTee, kBottomRight, false);
}

std::string row_line(const std::vector<BoxEntry>& layout, const RowText& row) {
  std::string line(1, kVertical);
  for (const BoxEntry& e : layout) {
    if (e.column > 0) {
      // A row with fewer cells than the layout has columns prints blanks for the rest.
      const auto i = static_cast<std::size_t>(e.column - 1);
      line += fit(i < row.cells.size() ? row.cells[i] : std::string(), e.width);
    } else if (e.start == 1) {
      // The attribute codes stay outside fit(), which would otherwise count them as part of the
      // title's width.
      line += row.on + fit(row.title_piece, e.width) + row.off;
    } else if (e.width == kNumberWidth) {
      line += fit(row.code, e.width);
    } else {
      line += fit(row.coda, e.width);
    }
    line += kVertical;
  }
  return line;
}

// Letters give the same code whether `on` is set or not, while a digit follows its code only when
// switching on: "B2" gives \x0F \x15 2 when on and \x0F \x15 when off. Other characters give
// nothing, and only the first two are read.
std::string ATRT(bool on, std::string_view pair) {
  std::string out;
  for (char c : pair.substr(0, 2)) {
    switch (c) {
      case 'B': case 'b': out += '\x0F'; break;
      case 'I': case 'i': out += '\x0E'; break;
      case 'U': case 'u': out += '\x11'; break;
      case '1': case '2': case '3': case '4':
        out += '\x15';
        if (on) out += c;
        break;
      default: break;
    }
  }
  return out;
}

std::vector<std::string> signature_block(const std::vector<std::string>& left, const std::vector<std::string>& right,
                                         int width) {
  auto widest = [](const std::vector<std::string>& col) {
    std::size_t w = 0;
    for (const std::string& s : col) w = std::max(w, services::rtrim(s).size());
    return static_cast<int>(w);
  };
  const int lw = widest(left), rw = widest(right);
  const int free = width - lw - rw;
  // The free space is split in three, before, between and after the columns: width 80 with columns
  // of 20 and 24 leaves 36, so 12 each. With 3 or less all of it goes between them, and a negative
  // rest counts as 0.
  const int before = free > 3 ? free / 3 : 0;
  const int between = free > 3 ? free / 3 : std::max(0, free);
  auto cell = [](const std::string& s, int w) {
    std::string t = services::rtrim(s);
    // A text holding "..." is a dotted line to sign on, so it is lengthened with dots to the full
    // width of its column; other texts are filled with blanks.
    const char fill = t.find("...") != std::string::npos ? '.' : ' ';
    if (static_cast<int>(t.size()) < w) t.append(static_cast<std::size_t>(w) - t.size(), fill);
    return t;
  };
  std::vector<std::string> lines;
  const std::size_t n = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string l = i < left.size() ? left[i] : std::string();
    const std::string r = i < right.size() ? right[i] : std::string();
    lines.push_back(services::rtrim(std::string(static_cast<std::size_t>(before), ' ') + cell(l, lw) +
                                    std::string(static_cast<std::size_t>(between), ' ') +
                                    (r.find("...") != std::string::npos ? cell(r, rw) : services::rtrim(r))));
  }
  return lines;
}

}  // namespace statements::print
