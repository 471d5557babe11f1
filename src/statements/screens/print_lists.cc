/*
 * Builds the print objects for three lists: statements, groups of statements and row descriptions.
 * Each builder pairs captions with code blocks, turns the pairs into report columns and hands them
 * to H_NEWPRINT together with the grouping. Field values are read when a block runs, from the work
 * area current at that moment, so the blocks depend on which table is selected then. The section
 * title is the exception: it looks its statement up in "sitb" and puts that area's order and
 * record back.
 */
#include "statements/screens/print_lists.h"

#include <memory>
#include <string>
#include <utility>

#include "framework/ui/text.h"
#include "platform/workstation.h"
#include "print/job.h"
#include "print/report.h"
#include "statements/print/box.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/io/printer.h"
#include "xbase/table/areas.h"

namespace statements::screens {

namespace {

using xb::Value;
namespace box = statements::print;

std::string padr(const std::string& s, int width) { return ui::H_PADR(Value(s), width); }

Value eval(const std::string& text) { return xb::eval_text(text); }

// A column of a list: its caption lines and its data.
struct ListColumn {
  std::vector<std::string> caption;
  Value data;
  Value breaks;
};

Value columns_value(const std::vector<ListColumn>& columns) {
  std::vector<Value> items;
  for (const ListColumn& c : columns) {
    std::vector<Value> lines;
    for (const std::string& l : c.caption) lines.emplace_back(l);
    // A single caption line goes in as plain text; the three lines of a boxed heading go in as an
    // array.
    const Value caption = lines.size() == 1 ? lines.front() : Value(xb::make_array(std::move(lines)));
    items.emplace_back(::print::H_NEWPCOLUMN(caption, c.data, Value(""), c.breaks));
  }
  return Value(xb::make_array(std::move(items)));
}

// Boxed columns: captions with their widths, data blocks printed after the
// left vertical line's blank.
std::vector<ListColumn> boxed(const std::vector<std::pair<std::string, int>>& headings, std::vector<Value> data,
                              std::vector<Value> breaks) {
  // Headings, data and breaks are matched by position, so the last two need at least as many
  // entries as there are headings.
  const std::vector<std::vector<std::string>> captions = boxed_captions(headings);
  std::vector<ListColumn> out;
  for (std::size_t i = 0; i < captions.size(); ++i) out.push_back({captions[i], data[i], breaks[i]});
  return out;
}

::print::PrintObject object(const std::string& code, const std::vector<ListColumn>& columns, const Value& groups,
                            const Value& after = {}) {
  ::print::NewPrint p;
  p.destination = Value("D");
  p.code = Value(code);
  p.columns = columns_value(columns);
  p.groups = groups;
  p.page_length = Value(0);
  p.after = after;
  return ::print::H_NEWPRINT(p);
}

std::string field(const char* name) {
  xb::table::WorkArea& a = xb::table::current_table();
  return a.get(a.field_index(name)).str();
}

}  // namespace

std::vector<std::vector<std::string>> boxed_captions(const std::vector<std::pair<std::string, int>>& columns) {
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const bool first = i == 0;
    const bool last = i + 1 == columns.size();
    const int w = columns[i].second;
    // Each column draws only its left edge, so neighbours share one vertical line: widths 4 and 60
    // give lines of 5 and 62 characters. A lone column is both first and last and gets all four
    // corners.
    std::string top(1, first ? box::kTopLeft : box::kTopTee);
    std::string mid(1, box::kVertical);
    std::string bottom(1, first ? box::kBottomLeft : box::kBottomTee);
    top.append(static_cast<std::size_t>(w), box::kHorizontal);
    mid += padr(columns[i].first, w);
    bottom.append(static_cast<std::size_t>(w), box::kHorizontal);
    if (last) {
      top += box::kTopRight;
      mid += box::kVertical;
      bottom += box::kBottomRight;
    }
    out.push_back({top, mid, bottom});
  }
  return out;
}

RowColumnsText row_columns_text(const std::array<std::string, 15>& cells, bool title_row, const std::string& tr) {
  constexpr std::size_t kPiece = 70;
  RowColumnsText out;
  // Both texts grow by one line per call, which keeps a letter beside the line where its column
  // begins. Testing only the columns text for the separator is enough, because every text passed
  // here is padded and so never empty.
  auto line = [&](const std::string& text, const std::string& type) {
    if (!out.columns.empty()) {
      out.columns += "\r\n";
      out.types += "\r\n";
    }
    out.columns += text;
    out.types += type;
  };
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::string& cell = cells[static_cast<std::size_t>(n - 1)];
    ColumnDefinition def;
    std::string text;
    if (title_row) {
      def = decode_column_definition(cell);
      text = def.heading;
    } else {
      text = xb::rtrim(cell);
    }
    // A skipped column keeps its number, so the printed numbers can have gaps. In a title row an
    // empty heading also drops the line with type, width and period.
    if (text.empty()) continue;
    std::string letter;
    // The letter is picked by column number, not by place among the listed columns. With "NC" as
    // `tr`, column 2 gets "C " and column 3, past the end, gets two blanks.
    if (!title_row) letter.append(1, n <= static_cast<int>(tr.size()) ? tr[n - 1] : ' ').append(" ");
    const std::string number = ui::H_PADL(Value(n), 2, Value("0"));
    // A text of 150 characters gives pieces of 70, 70 and 10. Both prefixes are five characters
    // long (" 03  " or five blanks), so with the padding to 71 every line is 76 wide, the width of
    // the "Coloane" heading.
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      const std::string piece = padr(text.substr(at, kPiece), kPiece + 1);
      line(at == 0 ? std::string(" ").append(number).append("  ").append(piece) : std::string("     ").append(piece), at == 0 ? letter : std::string());
    }
    if (title_row) {
      const std::string width = ui::H_PADL(Value(def.width), 3);
      std::string spec = std::string("     ").append(1, def.type).append(" ").append(width);
      // Type "N" with width 10 and 2 decimals starts as "     N  10.2"; other types stop after the
      // width.
      if (def.type == kTypeNumber) spec.append(".").append(std::to_string(def.decimals));
      spec.append("  Perioada coloanei: ").append(def.period);
      line(padr(spec, 76), std::string());
    }
  }
  return out;
}

std::string rows_section_heading(const std::string& code, const std::string& name, const std::string& unit,
                                 const std::string& factor, bool first) {
  std::string measure = xb::trim(unit);
  const std::string f = xb::trim(factor);
  // The comma appears only when both parts are present: "LEI" and "1000" give "LEI,1000", while
  // either one alone stands without it.
  if (!measure.empty() && !f.empty()) measure += ",";
  measure += f;
  std::string heading = std::string("SITUATIA: ").append(code).append(" --> ").append(padr(name, 79));
  heading += ui::H_PADL(Value(measure), 50);
  if (!first) heading += " (continuare)";
  return heading;
}

::print::PrintObject statements_list() {
  // The statements listed are counted by the code column's block.
  auto count = std::make_shared<int>(0);
  // The counter has shared ownership because this block and the closing one both hold it and can
  // run after the function has returned. It rises at every evaluation, so the total relies on one
  // evaluation per listed record.
  const Value code = Value(xb::make_block([count](std::span<const Value>) {
    ++*count;
    return Value(std::string(" ").append(field("COD")));
  }));
  const Value none;
  return object(
      "SITB",
      boxed({{"Sit.", 4}, {"Denumire", 60}, {"UM", 15}, {"Factor de conversie", 30}, {"Operatii", 10}},
            {code, eval("{|| ' ' + DENUM}"), eval("{|| ' ' + UM_DEN}"), eval("{|| ' ' + UM_FCT}"),
             eval("{|| ' ' + VEXP}")},
            {none, none, none, none, none}),
      eval("{H_NEWGROUP(, , {|| .T.}, .F., , 0)}"),
      Value(xb::make_block([count](std::span<const Value> a) {
        if (std::optional<::print::PrintObject> p = ::print::PrintObject::of(a.empty() ? Value() : a[0])) {
          ::print::H_NEWPG(*p, Value(2), true);
          xb::io::PrinterDevice& d = xb::io::printer();
          // The row is read after H_NEWPG, so the total lands two rows below wherever that call
          // leaves the printer.
          d.pos(d.prow() + 2, ::print::H_PGOFFSET(*p));
          ::print::H_PDEVOUT(Value(" TOTAL SITUATII: " + std::to_string(*count)));
        }
        return Value();
      })));
}

::print::PrintObject groups_list() {
  // This lone blank separates the text from the box line and keeps the block body valid when the
  // loop adds no period.
  std::string periods = "' '";
  // The utility edition lists the groups without their periods.
  const bool utility = xb::rt().state<platform::Edition>().linux_utility;
  for (int n = 1; n <= kMaxColumns && !utility; ++n) {
    const std::string f = numbered_field("CP", n);
    // Empty periods add nothing, not even their two blanks: "A", empty, "B" prints as " A  B  ".
    periods += " + IF(EMPTY(" + f + "), '', TRIM(" + f + ") + '  ')";
  }
  const Value none;
  return object("GRSD",
                boxed({{"Cod", 3}, {"Denumire", 50}, {"Perioadele coloanelor", 40}},
                      {eval("{|| ' ' + COD}"), eval("{|| ' ' + DENUMIRE}"), eval("{|| " + periods + "}")},
                      {none, none, Value(" ")}),
                eval("{H_NEWGROUP(, , {|| .T.}, .F., , 0)}"));
}

namespace {

RowColumnsText current_row_columns() {
  std::array<std::string, 15> cells;
  for (int n = 1; n <= kMaxColumns; ++n) cells[static_cast<std::size_t>(n - 1)] = field(numbered_field("C", n).c_str());
  // A blank TIP marks a title row, whose C fields are decoded as column definitions instead of
  // being printed as text.
  return row_columns_text(cells, xb::trim(field("TIP")).empty(), field("TR"));
}

// The section heading of the statement `k`, read from "sitb" (its record
// kept).
Value section_title(std::span<const Value> a) {
  // The arguments are the first-page flag and then the statement code; missing ones count as false
  // and as an empty code.
  const bool first = !a.empty() && a[0].logical_or(false);
  const std::string code = a.size() > 1 && a[1].is_string() ? a[1].str() : std::string();
  xb::table::WorkArea& sitb = xb::table::aliased_table("sitb");
  const std::uint32_t record = sitb.recno();
  const int order = sitb.order();
  const Lookup found = VF_SITB(code);
  std::string unit, factor;
  // The unit and factor come from the record the lookup leaves current, so they must be read
  // before the position is restored. Without a match they stay empty and the heading is still
  // built.
  if (found.found) {
    unit = sitb.get(sitb.field_index("UM_DEN")).str();
    factor = sitb.get(sitb.field_index("UM_FCT")).str();
  }
  // The order goes back before the record, so that `go_to` has the last word on the position.
  sitb.set_order(order);
  sitb.go_to(record);
  return Value(rows_section_heading(code, found.name, unit, factor, first));
}

}  // namespace

::print::PrintObject rows_list() {
  // This block and the next each rebuild both texts from the current record and keep one, so their
  // lines correspond.
  const Value columns = Value(xb::make_block([](std::span<const Value>) { return Value(current_row_columns().columns); }));
  const Value types = Value(xb::make_block([](std::span<const Value>) { return Value(current_row_columns().types); }));
  std::vector<ListColumn> list = {
      {{padr("Rind", 5)}, eval("{|| ' ' + CODR}"), Value()},
      {{" Atr.XML  "}, eval("{|| CODA}"), Value()},
      {{padr("Titlu rind", 50)}, eval("{|| TRIM(TITLU)}"), Value(" ,+-;./:")},
      {{"Tip"}, eval("{|| TIP}"), Value()},
      // The column texts begin with a blank; so does the heading, apart from "Tip".
      {{padr(" Coloane", 76)}, columns, Value(" ")},
      {{padr("T", 2)}, types, Value(" ")},
  };
  // The outer group follows CODS and takes its heading from `section_title`; the inner one has a
  // constant key, so its value does not change between records.
  std::vector<Value> groups = {
      ::print::H_NEWGROUP(Value(xb::make_block(section_title)), Value(), eval("{|| CODS}"), Value(true), Value(),
                          Value(1)),
      ::print::H_NEWGROUP(Value(), Value(), eval("{|| .T.}"), Value(false), Value(), Value(0))};
  return object("DRDB", list, Value(xb::make_array(std::move(groups))));
}

}  // namespace statements::screens
