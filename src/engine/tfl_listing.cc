/*
 * Prints the definition catalog as a three-column report: number, name with characteristics, and
 * filter or formula expressions. A row of the "tfl" table is copied into a ListedDefinition, which
 * two formatting functions turn into text lines without touching the table themselves. TFL_PRINT
 * wraps these in blocks that hold no row data and read whichever row is current when they run, so
 * the table must stay open and positioned throughout the printing. The table's filter is narrowed
 * for the run and put back afterwards.
 */
#include "engine/tfl_listing.h"

#include <cstdio>
#include <functional>
#include <utility>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "framework/services/access.h"
#include "framework/ui/guards.h"
#include "framework/ui/table_window.h"
#include "print/list_driver.h"
#include "print/report.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;
using xb::table::WorkArea;

// STR(n, width).
std::string listed_number(int n, int width) {
  // The width is a minimum: 42 in width 4 gives two blanks and "42", while 12345 in width 4 is
  // written in full and shifts the rest of the line.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*d", width, n);
  return buf;
}

// With the 12-character labels used below, a line is 12 + 100 + 1 = 113 characters, the width
// TFL_PRINT gives the expressions column.
std::string listed_line(const std::string& label, const std::string& text) {
  std::string line = label;
  line += xb::padded(text, 100);
  line += ' ';
  return line;
}

bool listed_empty(const std::string& s) { return xb::trim(s).empty(); }

void listed_filter_lines(const ListedDefinition& d, std::vector<std::string>& out) {
  // The field name loses its trailing blanks so that the equals sign follows it directly: "NR   "
  // is shown as "NR =".
  out.push_back(listed_line("FILT.-CIMP: ", xb::rtrim(d.filc) + " ="));
  out.push_back(listed_line("     -VAL:  ", d.filv));
}

using ListedLines = std::vector<std::pair<std::string, std::string>>;  // label, text

// The lines up to the last one whose text is not empty.
ListedLines listed_up_to_last(ListedLines lines) {
  while (!lines.empty() && listed_empty(lines.back().second)) lines.pop_back();
  // Blank lines between filled ones stay, so each text keeps its own label or position. When all
  // are blank the result is empty, which callers must check before using front().
  return lines;
}

WorkArea& listed_tfl() { return xb::table::aliased_table(kTflAlias); }

// A field the table does not have reads as empty text, so the formatters treat it like a blank
// one.
std::string listed_field(const char* name) {
  WorkArea& a = listed_tfl();
  const int i = a.field_index(name);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

// Takes a snapshot of the current row; later moves of the table do not change it.
ListedDefinition listed_current() {
  WorkArea& a = listed_tfl();
  ListedDefinition d;
  d.tip = listed_field("TIP");
  d.tipf = listed_field("TIPF");
  d.tipl = listed_field("TIPL");
  d.filc = listed_field("FILC");
  d.filv = listed_field("FILV");
  d.filt = listed_field("FILT");
  for (int i = 0; i < 4; ++i) d.expl[i] = listed_field(("EXPL" + std::to_string(i + 1)).c_str());
  for (int i = 0; i < 6; ++i) d.oper[i] = listed_field(("OPER" + std::to_string(i + 1)).c_str());
  // OPER2 is held twice because its meaning depends on the kind: in operations it is a formula
  // line, in lists its first character is the printed density.
  d.oper2 = d.oper[1];
  for (int i = 0; i < 3; ++i) {
    d.gr[i] = listed_field(("GR" + std::to_string(i + 1)).c_str());
    const int f = a.field_index("FF" + std::to_string(i + 1));
    d.ff[i] = f >= 0 && a.get(f).logical_or(false);
  }
  // A missing field gives 0, and a fraction is cut off by the conversion to int.
  const auto number = [&a](const char* name) {
    const int i = a.field_index(name);
    return i < 0 ? 0 : static_cast<int>(a.get(i).num_or(0));
  };
  d.nflut = number("NFLUT");
  d.ncol = number("NCOL");
  d.lat = number("LAT");
  return d;
}

std::string listed_joined_lines(const std::vector<std::string>& lines, std::size_t width) {
  std::string text;
  for (const std::string& l : lines) {
    // Testing the text for emptiness finds the first line only because the padding to a width
    // above zero makes even a blank line non-empty; with width 0, leading blank lines would lose
    // their breaks.
    if (!text.empty()) text += "\r\n";
    text += xb::padded(l, width);
  }
  return text;
}

Value listed_block(std::function<std::string()> fn) {
  return Value(xb::make_block([fn = std::move(fn)](std::span<const Value>) { return Value(fn()); }));
}

}  // namespace

// Kinds without a branch here, such as INITIAL and OPERATIE, give no lines, and the name then
// stands alone in its column.
std::vector<std::string> definition_characteristics(const ListedDefinition& d) {
  std::vector<std::string> lines;
  const auto counts = [&](bool width) {
    lines.push_back("Nr. cimpuri: " + listed_number(d.ncol, 4));
    if (width) lines.push_back("Latime:      " + listed_number(d.lat, 4));
  };
  // Padding to 8 lets a trimmed or short kind match the literals below, which carry their trailing
  // blanks.
  const std::string tip = xb::padded(d.tip, 8);
  const char tipl = d.tipl.empty() ? ' ' : d.tipl[0];
  if (tip == "FISIER  ") {
    counts(true);
  } else if (tip == "ARTICOL ") {
    const bool in_adding = d.tipf.find_first_of("Aa") != std::string::npos;
    lines.push_back(in_adding ? "Se utilizeaza in adaugare" : "Nu se utilizeaza in adaugare");
    if (tipl == 'm') lines.push_back("Coloane:     mixte");
    counts(true);
  } else if (tip == "LISTA   ") {
    switch (tipl) {
      case 'L': lines.push_back("Lista"); break;
      case 'C': lines.push_back("Centralizator"); break;
      case 'E': lines.push_back("Extras"); break;
      case 'D': lines.push_back("Document"); break;
      default: lines.push_back("?"); break;
    }
    if (tipl == 'E') lines.push_back("Nr.extras pe orizontala:" + listed_number(d.nflut, 3));
    if (!d.oper2.empty() && d.oper2[0] != ' ') lines.push_back("Densitatea: " + d.oper2.substr(0, 1) + " LPI");
    for (int i = 0; i < 3; ++i) {
      // Empty groups are skipped without renumbering: with only GR2 filled, the single line starts
      // with "Grupa2".
      if (listed_empty(d.gr[i])) continue;
      lines.push_back("Grupa" + std::to_string(i + 1) + ":  " + d.gr[i] + " Salt de pg: " + (d.ff[i] ? "Da" : "Nu"));
    }
    // Extracts list their field count without the width.
    counts(tipl != 'E');
  } else if (tip == "EXPORT  ") {
    lines.push_back(std::string("Tip export: ") + (tipl == 'C' ? "Cimp" : tipl == 'A' ? "Articol" : ""));
  }
  return lines;
}

std::vector<std::string> definition_expressions(const ListedDefinition& d) {
  std::vector<std::string> lines;
  const std::string tip = xb::padded(d.tip, 8);
  const std::string twelve(12, ' ');
  if (tip == "INITIAL " || tip == "OPERATIE") {
    if (tip == "OPERATIE") {
      const auto expl = listed_up_to_last({{"EXPL:       ", d.expl[0]},
                                    {twelve, d.expl[1]},
                                    {twelve, d.expl[2]},
                                    {twelve, d.expl[3]}});
      for (const auto& [label, text] : expl) lines.push_back(listed_line(label, text + std::string(50, ' ')));
    }
    auto formulas = listed_up_to_last({{"     -FIS1: ", d.oper[0]},
                                {"     -ART:  ", d.oper[1]},
                                {twelve, d.oper[2]},
                                {twelve, d.oper[3]},
                                {twelve, d.oper[4]},
                                {"     -FIS2: ", d.oper[5]}});
    // Only trailing lines were dropped, so the front is still the FIS1 line, even if its text is
    // blank. Five blanks are replaced by five characters, giving "FORM.-FIS1: " and keeping the
    // label at 12.
    if (!formulas.empty()) formulas.front().first.replace(0, 5, "FORM.");
    for (const auto& [label, text] : formulas) lines.push_back(listed_line(label, text));
  } else if (tip == "FISIER  " || tip == "ARTICOL ") {
    listed_filter_lines(d, lines);
  } else if (tip == "LISTA   " || tip == "EXPORT  ") {
    listed_filter_lines(d, lines);
    lines.push_back(" " + listed_line("FILT.-EXPR: ", d.filt));
  }
  return lines;
}

bool TFL_PRINT() {
  // X_OPER is private to this call, so the caller's value is visible again after either return,
  // including the early one when access is refused.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  {
    const ui::AreaSelection in(kTflAlias);
    if (!services::X_ACCESTEST("P")) return true;
  }
  std::vector<Value> columns;
  columns.emplace_back(print::H_NEWPCOLUMN(Value("Nr "), listed_block([] {
                                             std::string nr = " ";
                                             nr += listed_field("NR");
                                             return nr;
                                           }),
                                           Value(""), Value("")));
  columns.emplace_back(print::H_NEWPCOLUMN(Value(" " + xb::padded("           Denumire", 30)), listed_block([] {
                                             std::vector<std::string> lines = {" " + listed_field("DENUM")};
                                             for (const std::string& c : definition_characteristics(listed_current()))
                                               lines.push_back(" " + c);
                                             // 31 is the leading blank plus the 30 characters of
                                             // the heading, so a change to one needs the other.
                                             return listed_joined_lines(lines, 31);
                                           }),
                                           Value(""), Value("\r")));
  // The heading with its leading blank is 1 + 52 + 8 + 52 = 113 characters, matching the width the
  // lines are padded to below.
  std::string heading(52, ' ');
  heading += "Expresii";
  heading.append(52, ' ');
  columns.emplace_back(print::H_NEWPCOLUMN(Value(" " + heading), listed_block([] {
                                             return listed_joined_lines(definition_expressions(listed_current()), 113);
                                           }),
                                           Value(""), Value("\r")));
  const Value groups(xb::make_array(
      {print::H_NEWGROUP(listed_block([] { return " TIP:" + listed_field("TIP"); }), Value(),
                         xb::eval_text("{|| TIP}"), Value(false), Value(), Value(1)),
       print::H_NEWGROUP(Value(), Value(), xb::eval_text("{|| .T.}"), Value(false), Value(), Value(0))}));
  print::NewPrint p;
  p.code = Value("TFL");
  p.name = Value("Tipuri de ferestre/liste - " + xb::trim(current_entry().plural()));
  p.columns = Value(xb::make_array(std::move(columns)));
  p.groups = groups;
  p.left_odd = Value(10);
  p.left_even = Value(10);
  const print::PrintObject o = print::H_NEWPRINT(p);
  // Only the definitions with a name; the browse's own filters apply too.
  WorkArea& a = listed_tfl();
  // Both the block and its text are kept, since set_filter needs the two together to restore the
  // filter.
  const xb::BlockPtr block = a.filter_block();
  const std::string text = a.filter_text();
  // The parentheses matter when the existing filter contains .OR., which binds more loosely than
  // .AND.: "A .OR. B" must become "(A .OR. B) .AND. !EMPTY(DENUM)", or rows matching A would pass
  // without a name.
  const std::string only = text.empty() ? std::string("!EMPTY(DENUM)") : "(" + text + ") .AND. !EMPTY(DENUM)";
  a.set_filter(xb::eval_text("{|| " + only + "}").block(), only);
  {
    const ui::AreaSelection in(kTflAlias);
    print::X_LIST(o.value(), Value(), Value(), ui::tables::window_browse());
  }
  // No saved block means there was no filter before, so the temporary one is removed instead of
  // replaced.
  if (block) {
    a.set_filter(block, text);
  } else {
    a.clear_filter();
  }
  return true;
}

}  // namespace engine
