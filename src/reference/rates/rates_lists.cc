/*
 * Prints the exchange rates as one line per row or as a table of dates by currencies, picked by
 * the order of the browse's set. Both ways build a print object and hand it to X_LIST. The row way
 * narrows the table's own filter while the list runs; the table way gathers its dates first and
 * makes its text lines inside a body block, once the width and margins of the print object are
 * known. All of it works on the one open work area "csch", so helpers that change its filter put
 * that back when they are done.
 */
#include "reference/rates/rates_lists.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <cstdint>

#include "framework/services/access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filtered_set.h"
#include "framework/ui/text.h"
#include "print/job.h"
#include "print/list_driver.h"
#include "print/print_object.h"
#include "print/report.h"
#include "reference/rates/bnr_runs.h"
#include "reference/rates/rates_catalog.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/io/printer.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace reference {
namespace {

using xb::Value;
using xb::table::WorkArea;

// With 6 decimals, 9 characters leave room for two integer digits (99.999999) and 12 for five
// (99999.999999).
constexpr int kNarrowColumn = 9;
constexpr int kWideColumn = 12;
constexpr const char* kNoRate = "    -    ";

WorkArea& rates_of_lists() { return xb::table::aliased_table(kRatesAlias); }

const char* kind_field(RateKind kind) { return kind == RateKind::Operations ? "CURS" : "CURSREV"; }

// The table's own filter, lifted for its life (the look-ups see every row).
class LiftedFilter {
 public:
  // The block and the text are copied before the filter is cleared, since the destructor needs
  // both to set it again.
  explicit LiftedFilter(WorkArea& a) : area_(a), block_(a.filter_block()), text_(a.filter_text()) {
    area_.clear_filter();
  }
  ~LiftedFilter() {
    // Without a block there was no filter at the start, so the area is left clear.
    if (block_) area_.set_filter(block_, text_);
  }
  // A copy would put the filter back when it dies, while the first object still counts on its
  // being lifted.
  LiftedFilter(const LiftedFilter&) = delete;
  LiftedFilter& operator=(const LiftedFilter&) = delete;

 private:
  WorkArea& area_;
  xb::BlockPtr block_;
  std::string text_;
};

// Right-aligns the rate; a text longer than the column is kept whole, never cut, because a
// shortened figure would read as another rate.
std::string rate_cell(double rate, int width) {
  std::string text = log_rate(rate);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

// The order of the browse's set, and the distinct dates of its rows in
// date order.
int browse_order(const Value& browse) {
  // Outside a browse the table's own order decides; inside one, the order of the area behind the
  // browse's set.
  int order = rates_of_lists().order();
  if (ui::browse::is_browse(browse)) {
    ui::browse::with_browse_set(browse, [&order](ui::browse::FilteredSet& set) { order = set.area().order(); });
  }
  return order;
}

// Walks the browse's set when there is one, else the table itself, then sorts and drops repeats.
// The walk moves the record, so the table's own position is noted first and restored after it.
std::vector<xb::Date> selected_dates(const Value& browse) {
  std::vector<xb::Date> dates;
  auto collect = [&dates](WorkArea& a) {
    const xb::Date d = a.get(a.field_index("DATAC")).date();
    // A row without a date gets no line in the table.
    if (!d.empty()) dates.push_back(d);
  };
  WorkArea& a = rates_of_lists();
  const std::uint32_t was = a.recno();
  if (ui::browse::is_browse(browse)) {
    ui::browse::with_browse_set(browse, [&](ui::browse::FilteredSet& set) {
      set.go_top();
      while (set.member()) {
        collect(set.area());
        // A skip that moves by 0 rows means the set has no further member; without this exit the
        // last row could be collected endlessly.
        if (set.skip(1) == 0) break;
      }
    });
  } else {
    for (a.go_top(); !a.eof(); a.skip(1)) {
      // Deleted rows are left out only while SET DELETED is on.
      if (!(xb::rt().settings.deleted && a.deleted())) collect(a);
    }
  }
  a.go_to(was);
  std::sort(dates.begin(), dates.end());
  // unique() drops only neighbouring repeats, so it depends on the sort before it.
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

// `groups`: the report's groups (the last its detail level); none for a
// list printed by a body of its own.
print::PrintObject list_object(const std::string& name, const Value& columns, const Value& groups = Value()) {
  print::NewPrint p;
  p.code = Value("CSCH");
  p.name = Value(name);
  p.columns = columns;
  p.groups = groups;
  return print::H_NEWPRINT(p);
}

// Lists through columns and a single detail group: X_LIST does the walking, and the column blocks
// read whichever row is current at that moment.
bool print_rows(RateKind kind, const Value& browse) {
  const bool operations = kind == RateKind::Operations;
  std::vector<Value> columns = {
      // As wide as the date after its 7 blanks, so that the rate never
      // prints over it.
      print::H_NEWPCOLUMN(Value(xb::padded("Data", 7 + 10)), xb::eval_text("{|| SPACE(7) + DTOC(DATAC)}"), Value(""),
                          Value()),
      print::H_NEWPCOLUMN(
          Value(operations ? "     Curs de schimb operatii    " : "    Curs de schimb reevaluare   "),
          Value(xb::make_block([kind](std::span<const Value>) { return Value(rate_list_text(kind)); })), Value(""),
          Value())};
  // One level, the detail: a line per row.
  const Value detail(xb::make_array(
      {print::H_NEWGROUP(Value(), Value(), xb::eval_text("{|| ''}"), Value(false), Value(), Value(0))}));
  const print::PrintObject o = list_object(operations ? "Cursuri de schimb operatii" : "Cursuri de schimb reevaluare",
                                           Value(xb::make_array(std::move(columns))), detail);
  WorkArea& a = rates_of_lists();
  const xb::BlockPtr block = a.filter_block();
  const std::string text = a.filter_text();
  if (!operations) {
    // The brackets keep a filter with .OR. whole: in "A .OR. B .AND. CURSREV > 0" the .AND. would
    // bind first and let through rows of A without a revaluation rate.
    const std::string only = text.empty() ? std::string("CURSREV > 0") : "(" + text + ") .AND. CURSREV > 0";
    a.set_filter(xb::eval_text("{|| " + only + "}").block(), only);
  }
  const bool listed = print::X_LIST(o.value(), Value(), Value(), browse);
  // The filter goes back whatever X_LIST answered, so that the browse behind sees its rows again.
  if (block) {
    a.set_filter(block, text);
  } else {
    a.clear_filter();
  }
  return listed;
}

// The table takes the width of its lines: the object's width becomes it
// and each face's spare room is shared between its margins as they were.
void fit_table_width(print::PrintObject& p, int width) {
  // For margins 6 and 4, an object 70 wide and lines of 60, the spare room is 20 and the left
  // margin gets 20 x 6 / 10 = 12, the right 8. Without margins the room is halved; lines wider
  // than the face leave both at 0.
  const auto fit = [width, &p](int left, int right) {
    const int spare = std::max(0, left + p.width() + right - width);
    const int l = left + right > 0 ? spare * left / (left + right) : spare / 2;
    return std::pair<int, int>(l, spare - l);
  };
  // Both faces are worked out before set_width, because fit reads the object's old width.
  const auto odd = fit(p.left_odd(), p.right_odd());
  const auto even = fit(p.left_even(), p.right_even());
  p.set_margins(odd.first, odd.second, even.first, even.second);
  p.set_width(width);
}

bool print_table(RateKind kind, const Value& browse) {
  const std::vector<xb::Date> dates = selected_dates(browse);
  std::vector<std::string> currencies;
  for (const std::string& c : CSCH_LISTMONEDE()) {
    // A blank term would take up a column that can hold no rate.
    if (!xb::trim(c).empty()) currencies.push_back(xb::trim(c));
  }
  const bool operations = kind == RateKind::Operations;
  const print::PrintObject o = list_object(operations ? "Cursuri de schimb operatii" : "Cursuri de schimb reevaluare",
                                           Value(xb::make_array()));
  // The block runs inside X_LIST and keeps its own copies of the kind, dates and currencies.
  const Value body = Value(xb::make_block([kind, dates, currencies](std::span<const Value> args) {
    std::optional<print::PrintObject> p = print::PrintObject::of(args.empty() ? Value() : args[0]);
    if (!p) return Value();
    // The printable width: the list and its margins, as the dialog fitted
    // them to the paper.
    const int printable = p->left_odd() + p->width() + p->right_odd();
    std::vector<std::string> lines;
    {
      // The filter is lifted only while the lines are made; the inner scope ends, and sets it
      // again, before anything is printed.
      LiftedFilter lifted(rates_of_lists());
      lines = rate_table_lines(kind, currencies, dates, printable);
    }
    // The heading line's length stands for the width of the whole table.
    if (!lines.empty()) fit_table_width(*p, static_cast<int>(lines.front().size()));
    xb::io::PrinterDevice& d = xb::io::printer();
    print::H_NEWPG(*p, Value(), true);
    for (const std::string& line : lines) {
      print::H_NEWPG(*p, Value(1), true);
      d.pos(d.prow() + 1, print::H_PGOFFSET(*p));
      print::H_PDEVOUT(Value(line));
    }
    return Value();
  }));
  return print::X_LIST(o.value(), Value(), body, browse);
}

}  // namespace

std::string rate_list_text(RateKind kind) {
  WorkArea& a = rates_of_lists();
  const double rate = rate6(a.get(a.field_index(kind_field(kind))).num_or(0));
  // MONEDA is taken raw, at its full field width, so that the equal signs line up from row to row.
  return "      1 " + std::string(a.raw(a.field_index("MONEDA"))) + " = " + log_rate(rate) + " LEI";
}

std::vector<std::string> rate_table_lines(RateKind kind, const std::vector<std::string>& currencies,
                                          const std::vector<xb::Date>& dates, int printable_width) {
  // A printable width of 80 gives (80 - 22) / 10 = 5 currencies; the terms after the fifth are
  // dropped. A width too small for one gives none.
  const std::size_t most = static_cast<std::size_t>(std::max(0, (printable_width - 22) / 10));
  const std::vector<std::string> shown(currencies.begin(),
                                       currencies.begin() + static_cast<long>(std::min(most, currencies.size())));
  const int n = static_cast<int>(shown.size());
  // Three currencies take 12 + 30 = 42, so each side gets (60 - 42) / 2 = 9; five take 62 and get
  // no margin. The sum counts 10 per currency even if the columns widen later.
  const int margin = 12 + 10 * n < 60 ? static_cast<int>(std::lround((60.0 - (12 + 10 * n)) / 2.0)) : 0;

  // Every cell first, to know whether a rate needs the wide columns.
  struct Line {
    std::string date;
    std::vector<std::optional<double>> rates;
  };
  std::vector<Line> body;
  auto in_force_line = [&](xb::Date day) {
    Line l;
    // The rate is always filled in, so a currency with nothing in force shows a rate of 0 here,
    // not the dash of the date lines.
    for (const std::string& c : shown) l.rates.emplace_back(rate_in_force(c, day, kind).rate);
    return l;
  };
  // Without dates there is no day to look up, and the heading is the only line.
  if (!dates.empty()) {
    body.push_back(in_force_line(xb::Date{dates.front().day - 1}));
    for (xb::Date d : dates) {
      Line l;
      l.date = xb::dtoc(d);
      for (const std::string& c : shown) {
        const RateInForce r = rate_in_force(c, d, kind);
        // rate_in_force may answer with an older row. With rows on the 3rd and the 7th, the 5th
        // finds the 3rd, the dates differ and the cell gets the dash.
        l.rates.push_back(r.date == d ? std::optional<double>(r.rate) : std::nullopt);
      }
      body.push_back(std::move(l));
    }
    body.push_back(in_force_line(dates.back()));
  }
  int width = kNarrowColumn;
  for (const Line& l : body) {
    for (const std::optional<double>& r : l.rates) {
      // One long rate, such as 100.000000 with its 10 characters, widens every column, which keeps
      // the lines and the heading aligned.
      if (r && static_cast<int>(log_rate(*r).size()) > kNarrowColumn) width = kWideColumn;
    }
  }
  const std::string left(static_cast<std::size_t>(margin), ' ');
  std::vector<std::string> out;
  std::string heading = left + std::string(12, ' ');
  for (const std::string& c : shown) {
    heading.append(" ").append(ui::H_PADC(Value("   " + c + "   "), width));
  }
  out.push_back(heading + left);
  for (const Line& l : body) {
    std::string text = left + ui::H_PADR(Value(l.date), 12);
    for (const std::optional<double>& r : l.rates) {
      text.append(" ").append(r ? rate_cell(*r, width) : ui::H_PADC(Value(kNoRate), width));
    }
    out.push_back(text + left);
  }
  return out;
}

bool CSCH_PRINT(RateKind kind) {
  // X_OPER is private to this call and must be set before the access test and the listing.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  // A refused access also answers true, so the caller can't tell it from a finished listing.
  if (!services::X_ACCESTEST("P")) return true;
  const Value browse = xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value();
  if (browse_order(browse) == 2) {
    print_table(kind, browse);
  } else {
    print_rows(kind, browse);
  }
  return true;
}

}  // namespace reference
