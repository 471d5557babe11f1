/*
 * Turns a gathered StatementPrint into printed lines, using box.h for the text of each line and
 * the printer's current row for paging. statement_print_object settles width, header and titles
 * before the job. Inside it, RNDB_SPRINT opens the first page, prints the form line and feeds the
 * rows in order to a BoxWalk, which must be finished before the end block is written. The walk
 * holds back a title row's header until a data row needs it, so its open and waiting layouts
 * decide whether the next header is joined or drawn afresh.
 */
#include "statements/print/statement_print.h"

#include <algorithm>
#include <optional>

#include "framework/services/blanks.h"
#include "framework/ui/text.h"
#include "print/job.h"
#include "framework/ui/strline.h"
#include "xbase/io/printer.h"

namespace statements::print {

using ::print::PrintObject;
using xb::Value;

namespace {

bool hidden(const std::string& text) { return !text.empty() && text.front() == '<'; }

// The 50-character pieces of a data row's title (at most four).
std::vector<std::string> title_pieces(const std::string& title) {
  // The count of pieces follows the title without trailing blanks, not its stored length. A
  // 120-character title with 60 used characters is first cut into 3 pieces, then resized to (60 +
  // 49) / 50 = 2. An empty title still gives one empty piece, so the row prints one line with its
  // code and values.
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < title.size() && pieces.size() < 4; at += kTitleWidth) {
    pieces.push_back(title.substr(at, kTitleWidth));
  }
  const std::size_t used = services::rtrim(title).size();
  const std::size_t wanted = std::max<std::size_t>(1, (used + kTitleWidth - 1) / kTitleWidth);
  pieces.resize(std::min<std::size_t>(std::max<std::size_t>(wanted, 1), 4));
  return pieces;
}

std::string pair_of(const std::string& attributes, std::size_t line) {
  return line * 2 < attributes.size() ? attributes.substr(line * 2, 2) : std::string();
}

// One line on a new row at the page's left offset.
void print_line(PrintObject& o, const std::string& text) {
  xb::io::PrinterDevice& p = xb::io::printer();
  // Moving down before writing leaves prow() on the last written line, which is what the page
  // arithmetic in fits() counts from.
  p.pos(p.prow() + 1, ::print::H_PGOFFSET(o));
  ::print::H_PDEVOUT(Value(text));
}

// Writing lines on the job, each on a new row at the page's left offset.
class Printer {
 public:
  Printer(PrintObject& o, const StatementPrint& s) : o_(o), s_(s) {}

  void line(const std::string& text) { print_line(o_, text); }

  bool fits(int lines) const {
    // A page length of 0 means no paging, so everything fits.
    if (o_.page_length() == 0) return true;
    // With page length 66, bottom margin 3 and the last line on row 50, 66 - 3 - 1 - 50 = 12 lines
    // are still free.
    return o_.page_length() - o_.bottom_margin() - 1 - xb::io::printer().prow() >= lines;
  }

  void new_page(bool titles) { ::print::H_NEWPG(o_, Value(), titles, Value(s_.legal ? "CP" : "CDP")); }

 private:
  PrintObject& o_;
  const StatementPrint& s_;
};


// Whether a data row is printed.
bool printed(const PrintRow& r, bool detailed) { return !r.title && r.has_values && (detailed || !hidden(r.text)); }

}  // namespace

namespace {

// The statement code without its group character.
std::string code_in_group(const std::string& code) { return code.empty() ? code : code.substr(1); }

}  // namespace

void PRTITLE(PrintObject& o, const std::vector<BoxEntry>& layout, const std::vector<BoxEntry>* previous, bool closing) {
  print_line(o, previous ? joining_line(*previous, layout) : top_line(layout));
  const int height = box_height(layout);
  for (int k = 0; k < height; ++k) print_line(o, heading_row(layout, k));
  print_line(o, under_headings(layout, closing));
}

void PRSFTAB(PrintObject& o, const std::vector<BoxEntry>& layout) { print_line(o, closing_line(layout)); }

namespace {

// The walk over the rows: which box is open, which header waits for its
// first printed row, and where pages end.
class BoxWalk {
 public:
  // The last printable row is found from the end, because only that row must also leave room for
  // the end block. The starting value rows.size() matches no index, so it stands for "none".
  BoxWalk(PrintObject& o, const StatementPrint& s, Printer& out, int reserve)
      : o_(o), s_(s), out_(out), reserve_(reserve), last_printed_(s.rows.size()) {
    for (std::size_t i = s.rows.size(); i-- > 0;) {
      if (printed(s.rows[i], s.detailed)) {
        last_printed_ = i;
        break;
      }
    }
  }

  void row(std::size_t i) {
    const PrintRow& r = s_.rows[i];
    if (r.title) {
      title_row(r);
    } else if (!skipping_ && governed_ && printed(r, s_.detailed)) {
      data_row(r, i == last_printed_);
    }
  }

  // The open box closed; a header still waiting printed as a closed box.
  void finish() {
    // A waiting header goes first: it joins the open box, if there is one, and closes itself, so
    // the open box needs no closing line of its own.
    if (pending_) {
      PRTITLE(o_, *pending_, open_ ? &*open_ : nullptr, true);
    } else if (open_) {
      PRSFTAB(o_, *open_);
    }
  }

 private:
  void title_row(const PrintRow& r) {
    // The flag holds until the next title row, so the data rows below a hidden one are dropped
    // too. An earlier waiting header is left untouched.
    skipping_ = !s_.detailed && hidden(r.text);
    if (skipping_) return;
    governed_ = true;
    // Two title rows in a row: the earlier header has no data row to bring it out, so it is
    // printed now and left open for the next one to join. It needs its heading lines plus a top
    // line and a line under them.
    if (pending_) {
      if (!out_.fits(box_height(*pending_) + 2 + reserve_)) new_page();
      PRTITLE(o_, *pending_, open_ ? &*open_ : nullptr, false);
      open_ = pending_;
    }
    pending_ = title_layout(r.text, r.has_record, r.columns, s_.detailed);
  }

  void data_row(const PrintRow& r, bool last) {
    // A 60-character title with no waiting header asks for 60 / 50 + 1 + 1 = 3 lines: two pieces
    // and the closing line. As the last row of the normal print it asks for 3 + 4 = 7.
    const int need = (pending_ ? box_height(*pending_) + 1 : 0) +
                     static_cast<int>(services::trim(r.text).size() / kTitleWidth) + 1 + (last ? reserve_ : 0) + 1;
    if (!out_.fits(need)) {
      // The current layout printed afresh on the new page.
      const std::optional<std::vector<BoxEntry>> layout = pending_ ? pending_ : open_;
      // The layout had to be copied before this call, which empties open_. If a header was
      // waiting, the old box is closed on the old page and only the new header appears on the next
      // one.
      new_page();
      open_ = layout;
      pending_.reset();
      PRTITLE(o_, *open_, nullptr, false);
    } else if (pending_) {
      PRTITLE(o_, *pending_, open_ ? &*open_ : nullptr, false);
      open_ = pending_;
      pending_.reset();
    }
    const std::vector<std::string> pieces = title_pieces(r.text);
    // Code, XML attribute and values go on the first line only; continuation lines carry just
    // their title piece and its own attribute pair. open_ is set here, since a data row is let
    // through only after a title row has set a layout.
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      RowText text;
      text.title_piece = pieces[k];
      text.on = ATRT(true, pair_of(r.attributes, k));
      text.off = ATRT(false, pair_of(r.attributes, k));
      if (k == 0) {
        text.code = r.code;
        text.coda = r.coda;
        text.cells = r.values;
      }
      out_.line(row_line(*open_, text));
    }
  }

  // The open box closed at the bottom of the page, and a new page.
  void new_page() {
    // The closing line must come before the page change. Emptying open_ afterwards makes the next
    // header draw a fresh top line instead of joining a box on the previous page.
    if (open_) PRSFTAB(o_, *open_);
    out_.new_page(false);
    open_.reset();
  }

  PrintObject& o_;
  const StatementPrint& s_;
  Printer& out_;
  const int reserve_;
  std::size_t last_printed_;
  std::optional<std::vector<BoxEntry>> open_;     // the box being printed
  std::optional<std::vector<BoxEntry>> pending_;  // a header not printed yet
  bool skipping_ = false;                         // under a "<" title row (normal print)
  bool governed_ = false;                         // a title row was met
};

}  // namespace

// Code "A12" gives "F12" in legal form and stays "A12" otherwise; an empty code in legal form
// gives "F" alone.
std::string list_code_of(const StatementPrint& s) {
  const std::string code = services::trim(s.code);
  if (!s.legal) return code;
  std::string out(1, 'F');
  out += code_in_group(code);
  return out;
}

// Title rows hidden in the normal print count as well, so the page can be wider than the boxes
// drawn on it.
int statement_width(const StatementPrint& s) {
  std::vector<std::vector<TitleColumn>> rows;
  for (const PrintRow& r : s.rows) {
    if (r.title) rows.push_back(r.columns);
  }
  return print_width(rows, s.detailed);
}

std::vector<std::string> header_lines(const StatementPrint& s, int width) {
  const std::string name = services::trim(s.company);
  const std::string fiscal = services::trim(s.fiscal_code);
  // At width 80 the limit is 55: a 40-character name with a 10-character code gives 40 + 5 + 10 =
  // 55 and stays on one line, a 41-character name splits.
  if (static_cast<int>(name.size() + 5 + fiscal.size()) > width - 25) return {name + ",", "CIF:" + fiscal};
  return {name + ", CIF:" + fiscal};
}

std::vector<std::string> title_lines(const StatementPrint& s, int width) {
  const std::string name = services::trim(s.name);
  const std::string period = services::trim(s.period);
  const std::string suffix = period.empty() ? std::string() : " - " + period;
  std::vector<std::string> lines{""};
  const std::string whole = name + suffix;
  if (static_cast<int>(whole.size()) <= width) {
    lines.push_back(whole);
  } else {
    std::string rest = name;
    // H_STRLINE takes the first line off `rest`, so the next statement must run after it to see
    // the remainder.
    lines.push_back(services::rtrim(::ui::H_STRLINE(rest, width, " ,;/")));
    lines.push_back(services::trim(rest) + suffix);
  }
  lines.emplace_back("");
  return lines;
}

PrintObject statement_print_object(const StatementPrint& s, const std::string& destination) {
  const int width = statement_width(s);
  ::print::NewPrint p;
  p.destination = Value(destination);
  p.code = Value(list_code_of(s));
  p.name = Value(services::trim(s.name));
  p.left_odd = Value(10);
  p.left_even = Value(10);
  std::vector<Value> header;
  for (const std::string& l : header_lines(s, width)) header.emplace_back(l);
  p.header = header.size() == 1 ? header.front() : Value(xb::make_array(std::move(header)));
  std::vector<Value> titles;
  for (const std::string& l : title_lines(s, width)) {
    // Each block keeps its own copy of the line, since it can be evaluated after this function's
    // local strings are gone.
    titles.emplace_back(xb::make_block([l](std::span<const Value>) { return Value(l); }));
  }
  p.titles = Value(xb::make_array(std::move(titles)));
  PrintObject o = ::print::H_NEWPRINT(p);
  o.set_width(width);
  return o;
}

void RNDB_SPRINT(PrintObject& o, const StatementPrint& s) {
  Printer out(o, s);
  out.new_page(true);
  // Built before the walk because its number of lines decides how much room the last row must
  // reserve.
  const std::vector<std::string> signature = s.legal ? signature_block(s.sign_left, s.sign_right, o.width())
                                                     : std::vector<std::string>{};
  if (!s.legal && !s.owner_line.empty()) out.line(s.owner_line);
  const std::string code = services::trim(s.code);
  const std::string form = "Formular [" + (s.legal ? code_in_group(code) : code) + "]";
  const std::string unit = services::trim(s.unit);
  out.line(unit.empty() ? form : ui::H_PADM(form, unit, o.width()));
  BoxWalk walk(o, s, out, s.legal ? static_cast<int>(signature.size()) + 2 : 4);
  for (std::size_t i = 0; i < s.rows.size(); ++i) walk.row(i);
  walk.finish();
  out.line("");
  if (s.legal) {
    // Only the first signature line is set in bold, between two chr(15).
    for (std::size_t k = 0; k < signature.size(); ++k) out.line(k == 0 ? "\x0F" + signature[k] + "\x0F" : signature[k]);
  } else {
    for (const std::string& l : s.end_lines) out.line(l);
  }
}

}  // namespace statements::print
