#include "statements/print/statement_print.h"

#include <algorithm>
#include <optional>

#include "framework/services/blanks.h"
#include "framework/ui/text.h"
#include "print/job.h"
#include "print/strline.h"
#include "xbase/io/printer.h"

namespace statements::print {

using ::print::PrintObject;
using xb::Value;

namespace {

bool hidden(const std::string& text) { return !text.empty() && text.front() == '<'; }

// The 50-character pieces of a data row's title (at most four).
std::vector<std::string> title_pieces(const std::string& title) {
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
  p.pos(p.prow() + 1, ::print::H_PGOFFSET(o));
  ::print::H_PDEVOUT(Value(text));
}

// Writing lines on the job, each on a new row at the page's left offset.
class Printer {
 public:
  Printer(PrintObject& o, const StatementPrint& s) : o_(o), s_(s) {}

  void line(const std::string& text) { print_line(o_, text); }

  bool fits(int lines) const {
    if (o_.page_length() == 0) return true;
    return o_.page_length() - o_.bottom_margin() - 1 - xb::io::printer().prow() >= lines;
  }

  void new_page(bool titles) { ::print::H_NEWPG(o_, Value(), titles, Value(s_.legal ? "CP" : "CDP")); }

  void header(const std::vector<BoxEntry>* previous, const std::vector<BoxEntry>& layout, bool closing) {
    PRTITLE(o_, layout, previous, closing);
  }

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

std::string list_code_of(const StatementPrint& s) {
  const std::string code = services::trim(s.code);
  if (!s.legal) return code;
  std::string out(1, 'F');
  out += code_in_group(code);
  return out;
}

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
    lines.push_back(services::rtrim(::print::H_STRLINE(rest, width, " ,;/")));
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
  const std::vector<std::string> signature = s.legal ? signature_block(s.sign_left, s.sign_right, o.width())
                                                     : std::vector<std::string>{};
  const int reserve = s.legal ? static_cast<int>(signature.size()) + 2 : 4;
  if (!s.legal && !s.owner_line.empty()) out.line(s.owner_line);
  const std::string code = services::trim(s.code);
  const std::string form = "Formular [" + (s.legal ? code_in_group(code) : code) + "]";
  const std::string unit = services::trim(s.unit);
  out.line(unit.empty() ? form : ui::H_PADM(form, unit, o.width()));

  // The last printed data row, for the reserved end lines.
  std::size_t last_printed = s.rows.size();
  for (std::size_t i = s.rows.size(); i-- > 0;) {
    if (printed(s.rows[i], s.detailed)) {
      last_printed = i;
      break;
    }
  }
  std::optional<std::vector<BoxEntry>> open;     // the box being printed
  std::optional<std::vector<BoxEntry>> pending;  // a header not printed yet
  bool skipping = false;                          // under a "<" title row (normal print)
  bool governed = false;                          // a title row was met
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const PrintRow& r = s.rows[i];
    if (r.title) {
      skipping = !s.detailed && hidden(r.text);
      if (skipping) continue;
      governed = true;
      if (pending) {
        const int need = box_height(*pending) + 2 + reserve;
        if (!out.fits(need)) {
          if (open) PRSFTAB(o, *open);
          out.new_page(false);
          open.reset();
        }
        out.header(open ? &*open : nullptr, *pending, false);
        open = pending;
      }
      pending = title_layout(r.text, r.has_record, r.columns, s.detailed);
      continue;
    }
    if (skipping || !governed || !printed(r, s.detailed)) continue;
    const std::vector<std::string> pieces = title_pieces(r.text);
    const int need = (pending ? box_height(*pending) + 1 : 0) +
                     static_cast<int>(services::trim(r.text).size() / kTitleWidth) + 1 +
                     (i == last_printed ? reserve : 0) + 1;
    if (!out.fits(need)) {
      if (open) PRSFTAB(o, *open);
      out.new_page(false);
      if (pending) open = pending;
      pending.reset();
      out.header(nullptr, *open, false);
    } else if (pending) {
      out.header(open ? &*open : nullptr, *pending, false);
      open = pending;
      pending.reset();
    }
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
      out.line(row_line(*open, text));
    }
  }
  if (pending) {
    out.header(open ? &*open : nullptr, *pending, true);
  } else if (open) {
    PRSFTAB(o, *open);
  }
  out.line("");
  if (s.legal) {
    for (std::size_t k = 0; k < signature.size(); ++k) out.line(k == 0 ? "\x0F" + signature[k] + "\x0F" : signature[k]);
  } else {
    for (const std::string& l : s.end_lines) out.line(l);
  }
}

}  // namespace statements::print
