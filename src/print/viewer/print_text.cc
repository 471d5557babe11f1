/*
 * Prints lines from a file, an open handle or a text in memory onto the pages of a running print
 * job. The entry functions turn their source into a PrintLines, which print_text_lines() hands to
 * a PagePrinter made for that one text. It prints a line, asks whether more follow and only then
 * decides about the footer and the next page. The page counter lives in the print object, and
 * leaving the page range throws xb::Break out through these functions.
 */
#include "print/viewer/print_text.h"

#include <sys/stat.h>

#include <algorithm>

#include "framework/services/blanks.h"
#include "framework/ui/messages.h"
#include "print/job.h"
#include "print/job_state.h"
#include "xbase/io/handles.h"
#include "xbase/io/printer.h"

namespace print::viewer {

using xb::Value;

namespace {

constexpr int kDefaultLength = 254;
constexpr int kMaxFileLength = 2048;

class PagePrinter {
 public:
  PagePrinter(PrintObject& o, bool no_footer) : o_(o), no_footer_(no_footer) {}

  void run(PrintLines& lines) {
    begin_page(true);
    while (auto line = lines.next()) {
      detail::break_on_escape();
      if (o_.monitor().is_block()) xb::eval(o_.monitor(), {o_.value()});
      put_line(*line);
      // Asked before the page is closed: a text whose last line fills the page ends there, with no
      // eject and no empty page after it.
      const bool last = !lines.more();
      if (!last && !page_full()) continue;
      footer(last);
      if (last) break;
      // Checked before the eject, so no page feed is sent here after the last page of the range.
      if (o_.last_page() > 0 && o_.page() >= o_.last_page()) throw xb::Break{Value()};
      H_EJECT(o_);
      begin_page(false);
    }
  }

 private:
  xb::io::PrinterDevice& dev() const { return xb::io::printer(); }

  void begin_page(bool first) {
    xb::io::PrinterDevice& p = dev();
    o_.set_page(o_.page() + 1);
    ++pages_;
    if (o_.last_page() > 0 && o_.page() > o_.last_page()) throw xb::Break{Value()};
    if (o_.page() < o_.first_page()) {
      // Opened once; further skipped pages find the null device already in place.
      if (!p.is_null()) detail::open_destination(H_NULPRN());
    } else if (o_.page() == o_.first_page()) {
      if (!detail::open_destination(o_.to_disk() ? detail::disk_list_name(o_) : H_PDEVICE(Value(), Value(), o_))) {
        throw xb::Break{Value()};
      }
      p.raw(H_PRINISEQ(o_));
      // Sets the position that prow() and pcol() report, so the layout starts from 0,0 after the
      // raw sequence and the check below adds no eject.
      p.setprc(0, 0);
    }
    if (first && (p.prow() != 0 || p.pcol() != 0)) {
      p.pos(p.prow() + 1, 0);
      H_EJECT(o_);
    }
    p.pos(o_.top_row(), H_PGOFFSET(o_));
    fresh_ = true;
    const Value h = o_.header();
    if (h.is_string() || h.is_array()) {
      detail::print_header(o_, detail::header_pieces(o_, "CDP"));
      fresh_ = false;
    }
    if (!first) return;
    const Value t = o_.titles();
    if (t.is_array()) {
      for (const Value& b : t.arr().items) title(b);
    } else {
      title(t);
    }
  }

  void title(const Value& block) {
    if (!block.is_block()) return;
    detail::print_title(o_, block);
    fresh_ = false;
  }

  void put_line(const std::string& line) {
    // On a page without header and titles the first line stays on the row begin_page() chose;
    // otherwise each line moves down first.
    if (!fresh_) detail::new_row(o_);
    fresh_ = false;
    xb::io::PrinterDevice& p = dev();
    p.pos(p.prow(), H_PGOFFSET(o_));
    H_PDEVOUT(Value(line));
  }

  // prow() is the row just printed. With length 66 and margin 3 the limit is 63: after row 62, 63
  // >= 63 ends the page, and the footer goes on row 64.
  bool page_full() const {
    return o_.page_length() > 0 && dev().prow() + 1 >= o_.page_length() - o_.bottom_margin();
  }

  void footer(bool last) {
    if (last && pages_ == 1) return;
    if (no_footer_ || o_.bottom_margin() < 3 || o_.page_length() <= 0) return;
    const std::string text = "- " + std::to_string(o_.page()) + ". -";
    // With width 80, "- 2. -" has 6 characters and is moved in by 37; a text wider than the page
    // gets 0.
    const int pad = std::max(0, (o_.width() - static_cast<int>(text.size())) / 2);
    dev().pos(o_.page_length() - o_.bottom_margin() + 1, H_PGOFFSET(o_) + pad);
    H_PDEVOUT(Value(text));
  }

  PrintObject& o_;
  bool no_footer_;
  // Counts the pages of this text only, unlike o_.page(): a text that begins and ends on page 7
  // has 1 here and gets no footer.
  int pages_ = 0;
  bool fresh_ = true;  // nothing printed yet on the page: the line takes the top row
};

bool fail(const std::string& text) {
  ui::H_MESERR(text, 0);
  return false;
}

bool job_running() { return current_print().has_value(); }

bool print_handle(PrintObject& o, int handle, int length, bool no_footer, const std::string& path) {
  std::unique_ptr<PrintLines> lines = file_print_lines(handle, 0, length, path);
  return print_text_lines(o, *lines, no_footer);
}

// A handle that is open in this runtime: its descriptor is known.
bool open_handle(long long n) { return n > 0 && n <= 1 << 30 && xb::io::file_descriptor(static_cast<int>(n)) >= 0; }

bool print_file(PrintObject& o, const std::string& path, int length, bool no_footer) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return fail("Fisier inexistent: " + path + " !");
  if (!S_ISREG(st.st_mode)) return fail("Eroare deschidere fisier: " + path);
  const int handle = xb::io::file_open(path, xb::io::kOpenRead | xb::io::kShareDenyNone);
  if (handle < 0) return fail("Eroare deschidere fisier: " + path);
  // Closes the handle on each way out, also when an xb::Break passes through.
  struct Closer {
    int h;
    ~Closer() { xb::io::file_close(h); }
  } closer{handle};
  return print_handle(o, handle, length, no_footer, path);
}

}  // namespace

int print_line_length(const Value& given) {
  if (!given.is_number()) return kDefaultLength;
  const double n = given.num();
  // Outside the range the default applies, not the nearest limit: 5000 and 0.5 both give 254,
  // while 80.9 is cut to 80.
  return n >= 1 && n <= kMaxFileLength ? static_cast<int>(n) : kDefaultLength;
}

bool print_text_lines(PrintObject& o, PrintLines& lines, bool no_footer) {
  if (!job_running()) return false;
  PagePrinter(o, no_footer).run(lines);
  return true;
}

bool H_PRINTTEXT(PrintObject& o, const Value& source, const Value&, bool no_footer, const Value& line_length) {
  const std::string s = source.is_string() ? source.str() : std::string();
  const int length = print_line_length(line_length);
  if (s.rfind("file:", 0) == 0) return print_file(o, std::string(services::trimmed(s.substr(5))), length, no_footer);
  if (s.rfind("handle:", 0) == 0) {
    const std::string digits(services::trimmed(s.substr(7)));
    long long n = 0;
    // stoll throws when there is no number or it overflows; both become 0, which open_handle()
    // refuses. Text after the digits is ignored: "12x" gives 12.
    try {
      n = digits.empty() ? 0 : std::stoll(digits);
    } catch (const std::exception&) {
      n = 0;
    }
    if (!open_handle(n)) return fail("Eroare numar handle !");
    return print_handle(o, static_cast<int>(n), length, no_footer, "handle:" + std::to_string(n));
  }
  return fail("Eroare parametru h_PrintText(): nu s-a transmis un nume de fisier !");
}

bool H_PRINTMEMO(PrintObject& o, const Value& text, const Value& tab_width, bool no_footer, const Value& line_length) {
  // Only the lower limit is checked: a text in memory may be wrapped wider than 2048.
  const int length = line_length.is_number() && line_length.num() >= 1 ? static_cast<int>(line_length.num())
                                                                        : kDefaultLength;
  const long long tab = tab_width.is_number() ? static_cast<long long>(tab_width.num()) : 4;
  std::unique_ptr<PrintLines> lines = text_print_lines(text.is_string() ? text.str() : std::string(), length,
                                                       static_cast<int>(tab));
  return print_text_lines(o, *lines, no_footer);
}

void register_print_text_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_PRINTTEXT", [](Args& a) {
    std::optional<PrintObject> o = PrintObject::of(a[0]);
    if (!o) return Value(false);
    return Value(H_PRINTTEXT(*o, a[1], a[2], a.logical(3), a[4]));
  });
  r.add("H_PRINTMEMO", [](Args& a) {
    std::optional<PrintObject> o = PrintObject::of(a[0]);
    if (!o) return Value(false);
    return Value(H_PRINTMEMO(*o, a[1], a[2], a.logical(3), a[4]));
  });
}

}  // namespace print::viewer
