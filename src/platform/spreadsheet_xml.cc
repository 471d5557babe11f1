/*
 * Turns styles, rows and cells into SpreadsheetML text and streams it through a buffer into one
 * file. The caller drives the order: create(), head(), styles(), then for each sheet
 * begin_table(), columns, rows and end_table(), and at last end_workbook() and close(). Each piece
 * passes through line() or put() into buffer_, which flush() empties into the file while written_
 * keeps the offset. The first failed write sets failed_, which turns later output into no-ops and
 * makes close() return false. The free functions clean, escape and format the values that go into
 * the pieces.
 */
#include "platform/spreadsheet_xml.h"

#include <fcntl.h>

#include <cstdio>

#include "xbase/filesystem.h"
#include "xbase/io/file_beside.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/numbers.h"

namespace platform::sheetxml {

namespace {

// The buffer is written out once it holds 65536 bytes, which bounds memory however many rows there
// are.
constexpr std::size_t kFlushAt = 1 << 16;
// Its seven characters are the room set_row_count() has, so a count may have at most seven digits.
constexpr std::string_view kCountPlaceholder = "9999999";

std::string reference(unsigned code) { return std::string("&#").append(std::to_string(code)).append(";"); }

char32_t unicode_of(unsigned char b, std::string_view codepage) {
  if (codepage == "437") return xb::cp437_to_unicode(b);
  if (codepage == "1250") return xb::cp1250_to_unicode(b);
  return xb::cp852_to_unicode(b);
}

std::string points(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

std::string clean_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // "A", CR, LF, "B", CR, "C" comes out as "A", LF, "BC". A chr(21) without a digit after it is
  // dropped alone and the next character is kept.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 || c == '\t' || c == '\n') {
      out += static_cast<char>(c);
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF: the LF stays
    } else if (c == 21 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      ++i;  // chr(21) and its digit
    }
  }
  return out;
}

std::string escape(std::string_view text, std::string_view codepage) {
  // Cleaning comes first because XML 1.0 forbids most control characters even as references; after
  // it, TAB and LF are the only ones left below 32.
  const std::string clean = clean_text(text);
  std::string out;
  out.reserve(clean.size() + clean.size() / 8);
  for (char ch : clean) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // LF and TAB are written as references because an XML parser turns the raw characters into
      // blanks inside attribute values.
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default:
        if (c < 128) {
          out += ch;
        } else {
          // In code page 852 byte 0x82 is U+00E9 and becomes "&#233;". A real question mark is
          // below 128 and was handled above, so a "?" coming back for 1250 can only stand for an
          // unmapped byte.
          const char32_t u = unicode_of(c, codepage);
          // A byte without a character in its code page becomes a blank.
          if (u < 32 || u == 0xFFFD || (codepage == "1250" && u == U'?')) {
            out += ' ';
          } else {
            out += reference(static_cast<unsigned>(u));
          }
        }
    }
  }
  return out;
}

// The sign comes back apart from the digits and is put in front here. An empty digit text gives
// "0", so a Number cell always has content.
std::string number_text(double value, int decimals) {
  bool negative = false;
  const std::string digits = xb::decimal_text(value, decimals < 0 ? 0 : decimals, negative);
  if (digits.empty()) return "0";
  return negative ? std::string("-").append(digits) : digits;
}

std::string date_text(xb::Date date) {
  if (date.empty()) return {};
  int y = 0, m = 0, d = 0;
  date.ymd(y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00.000", y, m, d);
  return buf;
}

// The limit of 31 applies to the code page bytes before escaping, so a name of 31 ampersands stays
// whole although it takes 155 characters in the file. "a/b" becomes "a_b".
std::string worksheet_name(std::string_view name) {
  std::string out;
  for (char c : clean_text(name)) {
    if (out.size() == 31) break;
    out += std::string_view(":\\/?*[]").find(c) == std::string_view::npos ? c : '_';
  }
  return out.empty() ? std::string("Foaie1") : out;
}

// Two decimals give "#,##0.00"; zero or fewer give "#,##0" with no point.
std::string number_format(int decimals) {
  std::string f = "#,##0";
  if (decimals > 0) f.append(".").append(static_cast<std::size_t>(decimals), '0');
  return f;
}

Emitter::Emitter(std::string codepage, std::string eol) : codepage_(std::move(codepage)), eol_(std::move(eol)) {}

Emitter::~Emitter() = default;

// buffer_ and written_ are not reset here, so an Emitter serves one file.
bool Emitter::create(const std::string& path) {
  path_ = path;
  file_ = std::make_unique<xb::io::FileBeside>(path);
  fd_ = file_->fd();
  failed_ = fd_ < 0;
  if (failed_) file_.reset();
  return !failed_;
}

// Letting go of file_ closes the matter: without a commit the temporary file is removed. With fd_
// at -1 a later flush() does nothing.
void Emitter::abandon() {
  file_.reset();
  fd_ = -1;
}

void Emitter::put(std::string_view s) {
  if (failed_) return;
  buffer_.append(s);
  if (buffer_.size() >= kFlushAt) flush();
}

// written_ grows only after the whole buffer went out, so it equals the file offset just when
// buffer_ is empty. begin_table() relies on that.
void Emitter::flush() {
  if (failed_ || fd_ < 0 || buffer_.empty()) return;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const long n = xb::rt().fs().write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n <= 0) {
      failed_ = true;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
}

// Leaves the Workbook element open; end_workbook() closes it.
void Emitter::head() {
  line("<?xml version=\"1.0\"?>");
  line("<?mso-application progid=\"Excel.Sheet\"?>");
  line("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"");
  line(" xmlns:o=\"urn:schemas-microsoft-com:office:office\"");
  line(" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"");
  line(" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"");
  line(" xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
  line("<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"/>");
  line("<OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\"/>");
  line("<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"/>");
}

// The ids given here are what Cell::style refers to. Horizontal and vertical are written without
// escaping, so they must be plain alignment words.
void Emitter::styles(const std::vector<Style>& styles) {
  line("<Styles>");
  for (const Style& s : styles) {
    std::string head = std::string("<Style ss:ID=\"").append(escape(s.id, codepage_)).append("\"");
    if (!s.name.empty()) head.append(" ss:Name=\"").append(escape(s.name, codepage_)).append("\"");
    line(head.append(">"));
    line(std::string("<Alignment ss:Horizontal=\"")
             .append(s.horizontal.empty() ? "Left" : s.horizontal)
             .append("\" ss:Vertical=\"")
             .append(s.vertical.empty() ? "Top" : s.vertical)
             .append("\" ss:WrapText=\"")
             .append(s.wrap ? "1" : "0")
             .append("\"/>"));
    std::string font = std::string("<Font ss:FontName=\"Courier New\" x:CharSet=\"238\" x:Family=\"Modern\" ss:Color=\"")
                           .append(escape(s.font_color, codepage_))
                           .append("\"");
    if (s.bold) font.append(" ss:Bold=\"1\"");
    line(font.append("/>"));
    if (!s.interior.empty()) {
      line(std::string("<Interior ss:Color=\"").append(escape(s.interior, codepage_)).append("\" ss:Pattern=\"Solid\"/>"));
    }
    if (!s.format.empty()) {
      line(std::string("<NumberFormat ss:Format=\"").append(escape(s.format, codepage_)).append("\"/>"));
    }
    line("</Style>");
  }
  line("</Styles>");
}

void Emitter::begin_table(std::string_view sheet_name, int columns, long rows, double default_width,
                          double default_height) {
  line(std::string("<Worksheet ss:Name=\"").append(escape(worksheet_name(sheet_name), codepage_)).append("\">"));
  const std::string before =
      std::string("<Table ss:ExpandedColumnCount=\"").append(std::to_string(columns)).append("\" ss:ExpandedRowCount=\"");
  put(before);
  if (rows < 0) {
    // Emptying the buffer first makes written_ the exact offset of the placeholder's first digit.
    // With text still buffered the recorded position would be too low and set_row_count() would
    // overwrite something else.
    flush();
    count_at_ = written_;
    put(kCountPlaceholder);
  } else {
    // A count known beforehand needs no patch; -1 makes set_row_count() leave the file alone.
    count_at_ = -1;
    put(std::to_string(rows));
  }
  line(std::string("\" x:FullColumns=\"1\" x:FullRows=\"1\" ss:DefaultColumnWidth=\"")
           .append(points(default_width))
           .append("\" ss:DefaultRowHeight=\"")
           .append(points(default_height))
           .append("\">"));
}

void Emitter::column(double width_points) {
  line(std::string("<Column ss:Width=\"").append(points(width_points)).append("\"/>"));
}

void Emitter::begin_row(double height) {
  row_open_ = true;
  row_has_cells_ = false;
  // The tag is held back without its end, since only the first cell or end_row() decides between
  // "<Row>" and "<Row/>". The height attribute is kept in either form.
  row_head_ = height > 0 ? std::string("<Row ss:Height=\"").append(points(height)).append("\"") : std::string("<Row");
}

void Emitter::cell(const Cell& c) {
  // The first cell of a row releases the held tag; later cells find row_has_cells_ set.
  if (row_open_ && !row_has_cells_) {
    line(row_head_ + ">");
    row_has_cells_ = true;
  }
  std::string s = "<Cell";
  if (c.index > 0) s.append(" ss:Index=\"").append(std::to_string(c.index)).append("\"");
  if (!c.style.empty()) s.append(" ss:StyleID=\"").append(escape(c.style, codepage_)).append("\"");
  if (c.merge_across > 0) s.append(" ss:MergeAcross=\"").append(std::to_string(c.merge_across)).append("\"");
  if (!c.formula.empty()) s.append(" ss:Formula=\"").append(escape(c.formula, codepage_)).append("\"");
  // Without a type the data is ignored, while style, merge and formula are still written. The type
  // itself goes out unescaped and must be one of the plain names.
  if (c.type.empty()) {
    s.append("/>");
  } else {
    s.append("><Data ss:Type=\"").append(c.type).append("\">").append(escape(c.data, codepage_)).append("</Data></Cell>");
  }
  line(s);
}

void Emitter::end_row() {
  if (row_has_cells_) {
    line("</Row>");
  } else {
    line(row_head_ + "/>");
  }
  row_open_ = false;
}

void Emitter::empty_row(double height) {
  begin_row(height);
  end_row();
}

void Emitter::end_table(const SheetOptions& o) {
  line("</Table>");
  line("<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">");
  line("<Unsynced/>");
  if (o.selected) line("<Selected/>");
  const bool frozen = o.frozen;
  auto element = [&](std::string_view name, int value) {
    line(std::string("<").append(name).append(">").append(std::to_string(value)).append("</").append(name).append(">"));
  };
  if (frozen) {
    line("<FreezePanes/>");
    line("<FrozenNoSplit/>");
    // The same number serves twice: with 2 frozen rows the split lies below two rows, and the
    // lower pane starts at 0-based row 2, the third one.
    element("SplitHorizontal", o.freeze.rows);
    element("TopRowBottomPane", o.freeze.rows);
    if (o.freeze.columns > 0) {
      element("SplitVertical", o.freeze.columns);
      element("LeftColumnRightPane", o.freeze.columns);
    }
  }
  if (o.tab_color_index > 0) element("TabColorIndex", o.tab_color_index);
  if (frozen || o.active_row >= 0) {
    const bool both = o.freeze.columns > 0;
    // The format numbers the panes 3 top left, 1 top right, 2 bottom left and 0 bottom right.
    // Frozen rows alone give panes 3 and 2 with 2 active; with frozen columns too, all four exist
    // and 0 is active; an unfrozen sheet has just 3.
    const int active = !frozen ? 3 : both ? 0 : 2;
    element("ActivePane", active);
    std::vector<int> panes = !frozen ? std::vector<int>{3} : both ? std::vector<int>{3, 1, 2, 0} : std::vector<int>{3, 2};
    line("<Panes>");
    for (int p : panes) {
      line("<Pane>");
      element("Number", p);
      // The selected cell goes into the active pane alone; a row given without a column selects
      // column 0.
      if (p == active && o.active_row >= 0) {
        element("ActiveRow", o.active_row);
        element("ActiveCol", o.active_col < 0 ? 0 : o.active_col);
      }
      line("</Pane>");
    }
    line("</Panes>");
  }
  line("</WorksheetOptions>");
  line("</Worksheet>");
}

void Emitter::end_workbook() { line("</Workbook>"); }

void Emitter::set_row_count(long rows) {
  // The placeholder itself may still be in the buffer, and it must be in the file before pwrite
  // can replace it.
  flush();
  if (failed_ || count_at_ < 0) return;
  // The count, its closing quote, then blanks up to the placeholder's length.
  const std::string count = std::to_string(rows);
  // For 42 the patch is 42, the quote and five blanks: eight bytes, exactly the seven nines and
  // the quote that followed them. The blanks fall between two attributes, where XML allows them.
  std::string patch = count + "\"";
  patch.append(kCountPlaceholder.size() > count.size() ? kCountPlaceholder.size() - count.size() : 0, ' ');
  const long n = xb::rt().fs().pwrite(fd_, patch.data(), patch.size(), count_at_);
  if (n != static_cast<long>(patch.size())) failed_ = true;
  // Forgotten after use, so a second call changes nothing until another table writes a
  // placeholder.
  count_at_ = -1;
}

// Any row count must be set before this, as the descriptor is gone afterwards. A second call finds
// no file and returns the same answer.
bool Emitter::close() {
  flush();
  if (file_) {
    // Only a complete file is put in place; a failed one is removed.
    if (!failed_ && file_->commit() != 0) failed_ = true;
    abandon();
  }
  return !failed_;
}

}  // namespace platform::sheetxml
