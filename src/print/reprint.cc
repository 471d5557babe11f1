// Direct re-print of a disk list: the page-range dialog and the job that
// sends pages first..last of the file to the printer, with the list's own
// initialisation sequence.
#include <filesystem>
#include <optional>

#include "framework/services/blanks.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "print/job.h"
#include "print/job_state.h"
#include "print/print_dialog.h"
#include "print/print_object.h"
#include "print/print_utility.h"
#include "print/reprint_pages.h"
#include "xbase/blanks.h"
#include "xbase/io/file_error.h"
#include "xbase/io/files.h"
#include "xbase/io/printer.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace print {

using xb::Value;

namespace {

// The centring in reprint_list uses half of these sizes, 5 and 18, as plain numbers, so they have
// to change together.
constexpr int kReprintRows = 10;
constexpr int kReprintCols = 36;

// The numbers the dialog edits. The page fields write into first and last through pointers, so the
// object must outlive the form.
struct ReprintRange {
  int first = 1;
  int last = 1;
  int pages = 0;
};

Value reprint_block(std::function<Value(std::span<const Value>)> f) { return Value(xb::make_block(std::move(f))); }

Value reprint_say(int row, int col, std::string text) {
  return ui::make_record({Value(row), Value(col),
                          reprint_block([text](std::span<const Value>) { return Value(text); }), Value("")});
}

// One block both reads and writes the field: called with a number it stores it in the cell, called
// without one it only returns the cell. An argument that is not a number leaves the cell as it
// was.
Value reprint_page_field(int row, int col, const char* name, int* cell, std::function<bool()> valid) {
  const Value var = reprint_block([cell](std::span<const Value> a) {
    if (!a.empty() && a[0].deref().is_number()) *cell = static_cast<int>(a[0].deref().num());
    return Value(*cell);
  });
  xb::GetPtr g = xb::make_get(row, col, var, name, "@Z 9999");
  g->post_block = reprint_block([v = std::move(valid)](std::span<const Value>) { return Value(v()); });
  g->cargo = ui::form::GetCargo::make("", Value(), ui::form::kValid).value();
  return Value(std::static_pointer_cast<xb::Object>(g));
}

// The block ignores its arguments and returns its own copy of the text, so the field cannot change
// what it shows.
Value shown_field(int row, int col, const std::string& text) {
  const Value var = reprint_block([text](std::span<const Value>) { return Value(text); });
  xb::GetPtr g = xb::make_get(row, col, var, "", "");
  g->cargo = ui::form::GetCargo::make("", Value(), ui::form::kSkipped).value();
  return Value(std::static_pointer_cast<xb::Object>(g));
}

// Pads on the left to four places: 66 gives two blanks and 66, 0 gives four blanks, and longer
// numbers stay whole.
std::string four_digits(int n) {
  std::string s = n == 0 ? std::string() : std::to_string(n);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ').append(s);
}


// Writes the selected lines; a form feed ends a page through H_EJECT (the
// object has no eject mode: a form feed). Esc between lines interrupts.
void write_pages(PrintObject& o, std::string_view body, const PageSpan& span, bool application) {
  xb::io::PrinterDevice& p = xb::io::printer();
  std::size_t pos = span.begin;
  while (pos < span.end) {
    detail::break_on_escape();
    const ListLine line = next_list_line(body, pos, span.end);
    p.raw(line.text);
    // Only a list with an application turns its form feeds into H_EJECT; in other lists they go
    // out as plain bytes and the position is set below.
    if (line.end == LineEnd::kFormFeed && application) {
      H_EJECT(o);
    } else {
      // The row is read before the line end goes out, so the new position is worked out from the
      // row of the text. CR LF from row 5 gives row 6, column 0; a CR alone gives row 5, column 0.
      const int row = p.prow();
      p.raw(line_end_bytes(line.end));
      switch (line.end) {
        case LineEnd::kCrLf:
        case LineEnd::kLfCr: p.setprc(row + 1, 0); break;
        case LineEnd::kCr: p.setprc(row, 0); break;
        case LineEnd::kLf: p.setprc(row + 1, p.pcol()); break;
        case LineEnd::kFormFeed: p.setprc(0, 0); break;
        case LineEnd::kNone: break;
      }
    }
    pos = line.next;
  }
  // Past the last wanted page (or a list copied raw): no final eject.
  if (span.ended_by_form_feed || !application) H_PRNSTATUS(Value(1));
}

}  // namespace

// Returns the message for the first rule broken, or an empty text when the range fits. It does not
// test that first is at least 1; reprint_list does that itself.
std::string page_range_error(int first, int last, int pages) {
  if (first > last) return "Prima pagina > Ultima pagina";
  if (last > pages) return "Ultima pagina > nr.pagini din lista";
  return {};
}

// False means the file is missing or cannot be read, and the user has been told. A range that
// selects nothing gives true without starting a job.
bool reprint_pages(const ListRow& row, int first, int last) {
  const std::string path = list_file_path(row.code);
  std::error_code ec;
  // An empty path means there is no file name to show, so the message falls back on the list code.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    ui::H_MESERR("Fisierul " + (path.empty() ? row.code : path) + " nu exista", 0.0);
    return false;
  }
  // A file that cannot be read prints nothing and says so.
  const std::optional<std::string> read = xb::io::memo_read(path);
  if (!read) {
    ui::H_MESERR("Eroare DOS " + std::to_string(xb::io::ferror_code()) + " ptr. fisierul " + xb::upper852(path), 0.0);
    return false;
  }
  const std::string& bytes = *read;
  NewPrint n;
  n.destination = Value("P");
  n.code = Value(row.code);
  n.name = Value(row.name);
  n.header = Value(false);
  n.page_length = Value(row.length);
  n.top_row = Value(0);
  n.bottom_margin = Value(0);
  n.left_odd = Value(0);
  n.left_even = Value(0);
  PrintObject o = H_NEWPRINT(n);
  // Margins are zero and the header is off, so the job adds no layout to the one the file already
  // has.
  o.set_margins(0, 0, 0, 0);
  // The first lseq bytes are the initialisation sequence and the rest is the body. The length is
  // held to the file size: 20 with a file of 12 bytes gives 12 and an empty body.
  const std::size_t lseq = std::min<std::size_t>(static_cast<std::size_t>(row.lseq), bytes.size());
  o.set_init_sequence(bytes.substr(0, lseq));
  // body only points into the bytes read, which therefore have to stay alive until run_job is
  // done.
  const std::string_view body = std::string_view(bytes).substr(lseq);
  const PageSpan span = select_pages(body, first, last);
  if (span.empty) return true;
  const bool application = !row.appl.empty();
  run_job(o, [&] { write_pages(o, body, span, application); });
  return true;
}

// The result is true as well when the list has no pages or the user gives up, so it does not tell
// whether anything was printed.
bool reprint_list(const ListRow& row) {
  if (row.pages <= 0) return true;
  ReprintRange r;
  r.last = row.pages;
  r.pages = row.pages;
  xb::PrivateFrame frame;
  frame.declare("X_PGNB", Value(1));
  frame.declare("X_ENDPG", Value(row.pages));
  frame.declare("X_DEST", Value("IMPRIMANTA"));
  auto items = xb::make_array();
  auto add = [&](Value v) { items->items.push_back(std::move(v)); };
  add(reprint_say(0, 1, "Cod lista:"));
  add(shown_field(0, 17, xb::widened(row.code, 8)));
  add(reprint_say(1, 1, "Tip imprimanta:"));
  add(shown_field(1, 17, row.printer));
  add(reprint_say(2, 1, "Tip hartie:"));
  add(shown_field(2, 17, row.paper));
  add(reprint_say(3, 1, "Format pag:"));
  add(shown_field(3, 17, four_digits(row.length)));
  add(reprint_say(3, 22, "x"));
  add(shown_field(3, 24, four_digits(row.width)));
  add(reprint_say(4, 1, "Destinatia:"));
  add(shown_field(4, 17, "IMPRIMANTA"));
  add(reprint_say(5, 1, "Nr.pagina:"));
  ReprintRange* range = &r;
  // Checks only the order of the two pages; the number of pages in the list is tested on the
  // second field.
  add(reprint_page_field(5, 17, "X_PGNB", &r.first, [range] {
    if (!ui::form::H_VALRANGE(Value(1), Value(999))) return false;
    return ui::form::H_VALID(range->first <= range->last, "Prima pagina > Ultima pagina");
  }));
  add(reprint_say(5, 22, "-"));
  add(reprint_page_field(5, 24, "X_ENDPG", &r.last, [range] {
    if (!ui::form::H_VALRANGE(Value(1), Value(999))) return false;
    const std::string e = page_range_error(range->first, range->last, range->pages);
    return ui::form::H_VALID(e.empty(), e);
  }));
  const xb::Screen& s = xb::screen();
  // With a last row of 24 the window starts at 24 / 2 - 5 = 7 and ends at 7 + 10 - 1 = 16. On a
  // small screen it starts at 0.
  const int top = std::max(0, s.max_row() / 2 - 5);
  const int left = std::max(0, s.max_col() / 2 - 18);
  const Value form = ui::form::H_NEWGETWINDOW("", Value(top), Value(left), Value(top + kReprintRows - 1),
                                              Value(left + kReprintCols - 1),
                                              Value("Listare " + X_FIRSTLOWER(row.name)), Value(), Value(items),
                                              ui::make_record({Value(14)}));
  bool accepted = false;
  {
    // The window object lives only in this block, so it is gone before reprint_pages starts the
    // job.
    ui::BegunWindow shown(form);
    while (true) {
      if (!ui::H_RUNWINDOW().logical_or(false)) break;
      // The whole range is tested again here, because a page changed after its partner was checked
      // may no longer fit. On an error the window runs again with the numbers as typed.
      if (page_range_error(r.first, r.last, r.pages).empty() && r.first >= 1) {
        accepted = true;
        break;
      }
      ui::H_MESERR(page_range_error(r.first, r.last, r.pages).empty() ? "Prima pagina > Ultima pagina"
                                                                      : page_range_error(r.first, r.last, r.pages));
    }
  }
  if (accepted) reprint_pages(row, r.first, r.last);
  return true;
}

}  // namespace print
