// Pages of a print job: H_NEWPG (start, header, titles, captions) and
// H_EJECT (the end of a page by the eject mode).
#include "framework/services/blanks.h"
#include "framework/ui/messages.h"
#include "framework/ui/text.h"
#include "print/job.h"
#include "print/job_state.h"
#include "print/page_header.h"
#include "xbase/io/printer.h"
#include "xbase/stdlib/dates.h"
#include "xbase/term/term.h"

namespace print {

using xb::Value;

namespace {

constexpr int kEsc = 27;

// The header letters: a text gives its own, false none, anything else CDP.
std::string header_letters(const Value& flags) {
  if (flags.is_string()) return xb::upper_name(flags.str());
  if (flags.is_logical() && !flags.logical()) return {};
  return "CDP";
}

}  // namespace

namespace detail {

// Peeks before taking the key, then leaves through xb::Break, so nothing after the call runs.
// H_NEWPG calls this first, which makes each request for a page a point where Esc ends the job.
void break_on_escape() {
  xb::io::PrinterDevice& p = xb::io::printer();
  // Only Esc is taken: other keys typed meanwhile stay for after the job.
  if (xb::keyboard().next_key() != kEsc) return;
  xb::keyboard().inkey();
  p.pos(p.prow() + 2, 0);
  H_PDEVOUT(Value("Listare intrerupta !"));
  ui::H_MESWAR("Listare intrerupta !", 0);
  throw xb::Break{Value()};
}

// The order is code, date, page whatever the order of the letters: page_header_line drops pieces
// from the front, so the page number has to come last. Page 7 is padded to "Pag.  7", page 1234
// stays whole.
std::vector<std::string> header_pieces(const PrintObject& o, const std::string& letters) {
  std::vector<std::string> pieces;
  if (letters.find('C') != std::string::npos) pieces.push_back(services::rtrim(o.code()));
  if (letters.find('D') != std::string::npos) pieces.push_back(services::rtrim(xb::dtoc(o.date().date())));
  if (letters.find('P') != std::string::npos) {
    std::string n = std::to_string(o.page());
    if (n.size() < 3) n.insert(0, 3 - n.size(), ' ');
    pieces.push_back("Pag." + n);
  }
  return pieces;
}

// A new row at the page's left margin.
void new_row(const PrintObject& o) {
  xb::io::PrinterDevice& p = xb::io::printer();
  p.pos(p.prow() + 1, H_PGOFFSET(o));
}

void print_header(const PrintObject& o, const std::vector<std::string>& pieces) {
  const Value h = o.header();
  const int width = o.width();
  if (h.is_array()) {
    bool first = true;
    for (const Value& line : h.arr().items) {
      const std::string l = line.is_string() ? line.str() : std::string();
      if (first) {
        H_PDEVOUT(Value(page_header_line(l, pieces, width)));
        first = false;
      } else {
        new_row(o);
        H_PDEVOUT(Value(ui::H_PADR(Value(l), width)));
      }
    }
    // Still `first` means the array was empty; the pieces are printed even without a header text.
    if (first) H_PDEVOUT(Value(page_header_line("", pieces, width)));
  } else {
    H_PDEVOUT(Value(page_header_line(h.is_string() ? h.str() : std::string(), pieces, width)));
  }
}

void print_title(PrintObject& o, const Value& block) {
  if (!block.is_block()) return;
  const Value t = xb::eval(block, {o.value()});
  new_row(o);
  H_ESCSECV(o, "titl_inc");
  H_PDEVOUT(Value(ui::H_PADC(Value(t.is_string() ? t.str() : std::string()), o.width())));
  H_ESCSECV(o, "titl_sf");
}

}  // namespace detail

namespace {

using detail::new_row;

void print_captions(PrintObject& o) {
  std::vector<PrintColumn> cols = o.columns();
  if (cols.empty()) return;
  // The first column sets the row count: with two lines there and three in another column, the
  // third is not printed, while a shorter column gets blanks.
  const std::size_t rows = cols.front().caption_is_array() ? cols.front().caption_lines().size() : 1;
  xb::io::PrinterDevice& p = xb::io::printer();
  for (std::size_t r = 0; r < rows; ++r) {
    new_row(o);
    H_ESCSECV(o, "capt_inc");
    for (PrintColumn& c : cols) {
      const std::vector<std::string> lines = c.caption_lines();
      const std::string line = r < lines.size() ? lines[r] : std::string();
      p.pos(p.prow(), c.print_column());
      H_PDEVOUT(Value(ui::H_PADC(Value(line), c.width())));
    }
    H_ESCSECV(o, "capt_sf");
  }
}

}  // namespace

// Returns false when the requested lines still fit, true once a page was started. Without a number
// in `lines` there is no fit test and a new page is due at once.
bool H_NEWPG(PrintObject& o, const Value& lines, bool titles, const Value& flags) {
  xb::io::PrinterDevice& p = xb::io::printer();
  detail::break_on_escape();
  const std::string letters = header_letters(flags);
  // Pages before the range still run through the whole layout, but on the null printer, so page
  // count and rows advance as usual: with a first page of 3, pages 1 and 2 go there and page 3
  // opens the real destination below.
  if (o.first_page() > o.page() && !p.is_null()) detail::open_destination(H_NULPRN());
  // Runs at every call that gets this far, also when the lines fit and no page follows.
  if (o.monitor().is_block()) xb::eval(o.monitor(), {o.value()});
  if (lines.is_number()) {
    // Page length 0 is one endless page: the lines always fit.
    if (o.page_length() == 0) return false;
    // Length 66, bottom margin 2 and row 50 leave 13: a request for 13 lines stays on this page,
    // one for 14 starts the next.
    if (o.page_length() - o.bottom_margin() - 1 - p.prow() >= lines.num()) return false;
  }
  // A last page of 0 sets no limit. The break comes before the eject and the page count, so both
  // are left as they are.
  if (o.last_page() > 0 && o.page() + 1 > o.last_page()) throw xb::Break{Value()};
  // Row 0 means the position was just reset, so no empty page is ejected.
  if (p.prow() != 0) {
    p.pos(p.prow() + 1, 0);
    H_EJECT(o);
  }
  // Counted after H_EJECT, which picks its pattern entry by the number of the page being finished.
  o.set_page(o.page() + 1);
  if (o.page() == o.first_page()) {
    // The first page of the range replaces what went before; a destination
    // that cannot be opened again ends the job.
    if (!detail::open_destination(o.to_disk() ? detail::disk_list_name(o) : H_PDEVICE(Value(), Value(), o))) {
      throw xb::Break{Value()};
    }
    p.raw(H_PRINISEQ(o));
    p.setprc(0, 0);
  }
  p.pos(o.top_row(), H_PGOFFSET(o));
  // The shift is relative to the page before, not absolute: with left margins 5 (odd) and 2
  // (even), an odd page moves the columns by +3 and an even one by -3. It must be applied once per
  // page, and before print_captions reads the positions.
  const int shift = o.page() % 2 == 0 ? o.left_even() - o.left_odd() : o.left_odd() - o.left_even();
  for (PrintColumn& c : o.columns()) c.set_print_column(c.print_column() + shift);
  if (!letters.empty()) detail::print_header(o, detail::header_pieces(o, letters));
  if (titles) {
    const Value t = o.titles();
    if (t.is_array()) {
      for (const Value& b : t.arr().items) detail::print_title(o, b);
    } else {
      detail::print_title(o, t);
    }
  }
  print_captions(o);
  return true;
}

void H_EJECT(PrintObject& o) {
  detail::JobState& st = detail::job_state();
  xb::io::PrinterDevice& p = xb::io::printer();
  Value mode = o.eject_mode();
  const bool pattern = mode.is_array();
  if (pattern) {
    const auto& items = mode.arr().items;
    if (items.empty()) {
      mode = Value();
    } else {
      // Entries count from 1 and repeat: with three of them page 4 uses the first, and page 3,
      // with remainder 0, the last.
      const std::size_t n = static_cast<std::size_t>(o.page()) % items.size();
      mode = n == 0 ? items.back() : items[n - 1];
    }
  }
  if (mode.is_number()) {
    std::string ends;
    for (int i = 0; i < static_cast<int>(mode.num()); ++i) ends += "\r\n";
    p.raw(ends);
    p.setprc(0, 0);
  } else if (mode.is_logical() && !mode.logical() && !(pattern && !st.current)) {
    // No eject here: the position moves down to the page length, so the next page follows on the
    // same paper. A row already at or past it stays, and just the counters restart.
    if (p.prow() < o.page_length()) p.pos(o.page_length(), 0);
    p.setprc(0, 0);
  } else {
    // Also reached by a false entry of a pattern while st.current is not set, and by an empty
    // pattern, whose mode became NIL above.
    p.eject();
  }
}

}  // namespace print
