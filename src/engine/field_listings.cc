/*
 * Builds three printed listings of the field catalog and hands them to the list driver. The
 * columns are blocks, evaluated while the list is printed, so their field texts come from the
 * records on which "cmps" and "cmpf" stand at that moment. Two listings leave the walk over the
 * records to the driver. The export listing brings its own walk, whose state is shared by its
 * columns and its skip and before blocks. That walk has to be started by the before block before a
 * line is printed.
 */
#include "engine/field_listings.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "framework/services/access.h"
#include "framework/ui/operations.h"
#include "framework/ui/table_window.h"
#include "print/report.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;
using xb::table::WorkArea;

WorkArea& listed_cmps() { return xb::table::aliased_table(std::string(kCmpsAlias)); }
WorkArea& listed_cmpf() { return xb::table::aliased_table(std::string(kCmpfAlias)); }

// The column's text as stored, blanks included; "" when the table has no such column. The export
// walk compares these untrimmed texts, so trimming here would break its key test.
std::string listed_text(WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : std::string(a.raw(i));
}
std::string cmps_text(std::string_view name) { return listed_text(listed_cmps(), name); }
// Gives 0 both for a column the table does not have and for a value that is not a number.
int cmps_number(std::string_view name) {
  WorkArea& a = listed_cmps();
  const int i = a.field_index(name);
  return i < 0 ? 0 : static_cast<int>(a.get(i).num_or(0));
}

// A number right-aligned in `width`.
std::string listed_number(int n, std::size_t width) {
  const std::string s = std::to_string(n);
  // A number wider than the column is kept whole: 5 in width 3 gives two blanks and "5", while 123
  // in width 1 stays "123" and pushes the rest of the line to the right.
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The lines of a multi-line cell: each brought to the column's width and
// joined, so that the report cuts them back at that width.
std::string cell_of(const std::vector<std::string>& lines, std::size_t width) {
  std::string out;
  for (const std::string& l : lines) out += xb::padded(l, width);
  return out;
}

// A text in pieces of `piece`, the first after `first`, the others after as
// many blanks.
void add_pieces(std::vector<std::string>& lines, const std::string& first, std::string_view text, std::size_t piece,
                const std::string& after = "") {
  // Trailing blanks are dropped first, otherwise a short text in a wide column would give a row of
  // blank pieces.
  const std::string_view t = xb::rtrimmed(text);
  std::size_t at = 0;
  // The body runs once even for an empty text, so the label is still printed. With pieces of 50, a
  // text of 120 characters gives three lines, starting at 0, 50 and 100, the last one filled up
  // with blanks.
  do {
    std::string line = at == 0 ? first : std::string(first.size(), ' ');
    line += xb::padded(t.substr(std::min(at, t.size()), piece), piece);
    line += after;
    lines.push_back(std::move(line));
    at += piece;
  } while (at < t.size());
}

// A formula catalog routine called by name; "" while it is not registered.
std::string formula_text(const char* routine, std::initializer_list<Value> args) {
  // The registry is asked before the call, so a listing can still be printed without the formula
  // routines. A result that is not a string counts as empty too.
  if (!xb::rt().registry->find(routine)) return {};
  const Value v = xb::call(routine, args);
  return v.is_string() ? v.str() : std::string();
}

// Wraps a function without parameters as a block. The arguments the caller passes are ignored, and
// the function runs again at each evaluation, which is how a column follows the current record.
Value listing_block(std::function<std::string()> fn) {
  return Value(xb::make_block([fn = std::move(fn)](std::span<const Value>) { return Value(fn()); }));
}
Value listing_column(const std::string& caption, std::function<std::string()> data) {
  return Value(print::H_NEWPCOLUMN(Value(caption), listing_block(std::move(data)), Value(""), Value("\r")));
}

// The walk of a listing that is not the table's own: skip, while, before.
struct ListingWalk {
  Value skip, while_block, before;
};

// Fills the print object with what the three listings have in common. `code` and `suffix` tell
// them apart. With the default `walk` the skip, while and before blocks stay NIL, which leaves the
// walk to the driver.
print::PrintObject catalog_listing(const std::string& code, const std::string& suffix, std::vector<Value> columns,
                                   Value groups, int margin, const ListingWalk& walk = {}) {
  // The file's name is read now, while the listing is built, and the title block keeps its own
  // copy, because it is evaluated after this function has returned.
  const std::string title = "Lista de cimpuri / " + current_entry().plural() + suffix;
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value(code);
  p.name = Value("Cimpuri / " + current_entry().plural() + suffix);
  p.titles = Value(xb::make_array({listing_block([] { return std::string(); }), listing_block([title] { return title; }),
                                   Value(), listing_block([] { return std::string(); })}));
  p.columns = Value(xb::make_array(std::move(columns)));
  p.groups = std::move(groups);
  p.page_length = Value(0);
  p.left_odd = Value(margin);
  p.left_even = Value(margin);
  p.skip = walk.skip;
  p.while_block = walk.while_block;
  p.before = walk.before;
  return print::H_NEWPRINT(p);
}

// One group over the records, each closed by `label` (NIL none).
Value per_field_groups(std::function<std::string()> key, Value label) {
  // The key block decides where a group ends: with the field id as key, lines belong together as
  // long as the id stays the same. `label` is a block giving the closing line, or NIL for none.
  return Value(xb::make_array({print::H_NEWGROUP(Value(), label, listing_block(std::move(key)), Value(false), Value(),
                                                 Value(0))}));
}

// An unknown letter gives "?", and so does the blank that the full listing passes for an empty
// type.
std::string type_word(char type) {
  switch (type) {
    case 'C': return "Cod";
    case 'T': return "Text";
    case 'F': return "Cimp";
    case 'N': return "Numeric";
    case 'D': return "Data calendaristica";
    default: return "?";
  }
}

// Runs a finished print object. The answer is true even when access is refused, because it tells
// the catalog window to go on and not whether something was printed.
bool print_catalog(const print::PrintObject& o) {
  // X_OPER is private to this call and is set before the access test and the list driver run; the
  // frame ends with the function, so the caller's own X_OPER is not overwritten.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  if (!services::X_ACCESTEST("P")) return true;
  ui::run_operation("X_LIST", {o.value(), Value(), Value(), ui::tables::window_browse()});
  return true;
}

}  // namespace

// The constants are the text widths of the columns. The cells are one or two positions wider for
// the blanks around the text, and the same sums are used again for the closing rule.
print::PrintObject full_description_listing() {
  constexpr std::size_t kFacts = 30, kMarks = 28, kTitles = 20, kFormulas = 60;
  std::vector<Value> columns;
  columns.push_back(listing_column(" Cimp ", [] { return xb::padded(cmps_text("COMP"), 6); }));
  columns.push_back(listing_column(" " + xb::padded("   Denumire/caracteristici", kFacts), [] {
    // The type text may be empty, so it is tested before its first character is taken.
    const char type = cmps_text("TIP").empty() ? ' ' : cmps_text("TIP")[0];
    std::vector<std::string> l = {xb::rtrim(cmps_text("DENUM")), type_word(type)};
    // A numeric field with LGE 12 and LGZ 2 shows "Latime.zecimale: 12.2"; a field of another type
    // with LGE 12 shows "Latime: 12".
    std::string width = type == 'N' ? "Latime.zecimale:" : "Latime:";
    width += listed_number(cmps_number("LGE"), 3);
    if (type == 'N') width.append(".").append(listed_number(cmps_number("LGZ"), 1));
    l.push_back(width);
    l.push_back("Cimp conditie:  " + xb::trim(cmps_text("COND")));
    // The rubric and the reference file take a line only when they are set; the lines after them
    // move up and leave no gap.
    if (!xb::trim(cmps_text("RUBR")).empty()) l.push_back("Rubrica:         " + xb::trim(cmps_text("RUBR")));
    if (!xb::trim(cmps_text("FISN")).empty()) l.push_back("Fis.nomenclator: " + xb::trim(cmps_text("FISN")));
    WorkArea& a = listed_cmps();
    // A value that is not a logical counts as open.
    l.push_back(a.get(a.field_index("DESCH")).logical_or(true) ? "Deschis" : "Inchis");
    for (std::string& s : l) s = " " + s;
    return cell_of(l, kFacts + 1);
  }));
  columns.push_back(listing_column(" " + xb::padded("       Ferestre/liste", kMarks), [] {
    // The three labels are nine characters long, like the blanks before the ruler, so digit n of
    // the ruler stands under mark n of the strings above it.
    const std::vector<std::string> l = {" Fisier :" + cmps_text("FF"), " Articol:" + cmps_text("FG"),
                                        " Liste  :" + cmps_text("LL"), "         12345678901234567890"};
    return cell_of(l, kMarks + 1);
  }));
  columns.push_back(listing_column(" " + xb::padded("      Titluri", kTitles) + " ", [kTitles] {
    std::vector<std::string> l;
    // Empty titles keep their line, so a title can be recognised by its place: browse title,
    // label, then the four list titles.
    for (const char* f : {"TF", "TG", "TL1", "TL2", "TL3", "TL4"}) {
      std::string line = " ";
      line += xb::padded(cmps_text(f).substr(0, kTitles), kTitles);
      l.push_back(std::move(line));
    }
    return cell_of(l, kTitles + 2);
  }));
  columns.push_back(listing_column(xb::padded("                          Formule", kFormulas) + " ", [] {
    std::vector<std::string> l;
    // The label takes 10 positions, the piece 50 and the closing blank 1, together the 61 of the
    // cell. Other sizes here would shift the cuts of the lines below.
    add_pieces(l, "FORM:INI: ", cmps_text("FINI"), 50, " ");
    add_pieces(l, "     VAL: ", cmps_text("FVAL"), 50, " ");
    // The routine's text is joined on without padding, right after complete lines of 61, so it
    // starts on a new line of the cell.
    return cell_of(l, kFormulas + 1) + formula_text("CMPF_PRINT", {Value(cmps_text("COMP"))});
  }));
  const std::size_t page = 6 + (kFacts + 1) + (kMarks + 1) + (kTitles + 2) + (kFormulas + 1);
  // The five columns add up to 6 + 31 + 29 + 22 + 61 = 149 positions. Pairs are added while they
  // still fit, which gives 74 pairs or 148 characters.
  std::string rule;
  while (rule.size() + 2 <= page) rule += " -";
  return catalog_listing("CMPS", " / descriere completa", std::move(columns),
                         per_field_groups([] { return cmps_text("COMP"); }, listing_block([rule] { return rule; })), 8);
}

print::PrintObject calculation_formula_listing() {
  constexpr std::size_t kLine = 106;
  std::vector<Value> columns;
  columns.push_back(listing_column(" Cimp ", [] { return xb::padded(cmps_text("COMP"), 6); }));
  columns.push_back(listing_column(" " + xb::padded("           Denumire", 30) + " ",
                                   [] {
                                     std::string name = " ";
                                     name += xb::padded(cmps_text("DENUM"), 30);
                                     name += ' ';
                                     return name;
                                   }));
  columns.push_back(listing_column(xb::padded("            Conditie                                             Formule",
                                              kLine),
                                   [] {
                                     std::vector<std::string> l;
                                     const std::string id = xb::trim(cmps_text("COMP"));
                                     const std::string init = xb::trim(cmps_text("FINI"));
                                     // The test for empty comes first because the last one reads
                                     // the first character. For a field "AB01", the initial
                                     // formulas "AB01" and "0.00" give no line, while "AB02*2" is
                                     // printed.
                                     if (!init.empty() && init != id && init[0] != '0') {
                                       add_pieces(l, "INITIALIZARE SPECIALA          = ", init, 72);
                                     }
                                     const std::string marks = cmps_text("FG");
                                     // One of the two letters anywhere in the marks is enough.
                                     if (marks.find_first_of("MC") != std::string::npos) l.push_back("MODIFICABIL MANUAL");
                                     return cell_of(l, kLine) + formula_text("CMPF_FPRINT", {Value(cmps_text("COMP"))});
                                   }));
  return catalog_listing("CMPSF", " / formule de calcul", std::move(columns),
                         per_field_groups([] { return cmps_text("COMP"); }, Value()), 0);
}

namespace {

// X_SEARCHCMPF: the walk of the export list over the fields the browse
// shows and their formulas of one export: "cmpf" stands on the formula
// printed, "cmps" on its field.
struct ExportWalk {
  // The export whose formulas are printed; it forms the second part of the key sought in "cmpf".
  std::string code;
  bool first = true;  // the formula is its field's first

  // The id is filled to 6 before the code is added, to match COMP and FEXP joined at their full
  // width: "AB01" with code "1" gives "AB01", two blanks and "1".
  std::string key() const { return xb::padded(cmps_text("COMP"), 6) + code; }
  bool on_formula() const {
    WorkArea& f = listed_cmpf();
    // The end of the table is tested before the columns are read. The comparison is on the whole
    // key, so a formula of the same field for another export does not match.
    return !f.eof() && listed_text(f, "COMP") + listed_text(f, "FEXP") == key();
  }
  // From the current field on, the first one with formulas of the export.
  void next_field() {
    WorkArea& s = listed_cmps();
    WorkArea& f = listed_cmpf();
    f.set_order(1);
    // The current field is the first candidate, so a caller that is done with it has to step off
    // it beforehand. If no further field has formulas, "cmps" ends at eof, which the while block
    // takes as the end of the list.
    for (; !s.eof(); s.skip(1)) {
      // With soft seek a miss leaves "cmpf" on the next higher key instead of at the end;
      // on_formula() then decides whether it is a real hit.
      const xb::SettingGuard soft(xb::rt().settings.softseek, true);
      f.seek(Value(key()), true);
      if (on_formula()) break;
    }
    first = true;
  }
  // One step of the list. If field A has two formulas, B none and C one, the printed lines are A,
  // A again without its id and name, then C.
  void skip() {
    listed_cmpf().skip(1);
    first = false;
    if (on_formula()) return;
    // Without this step next_field() would find the same field's first formula again and the list
    // would never end.
    listed_cmps().skip(1);
    next_field();
  }
};

}  // namespace

print::PrintObject export_formula_listing(const std::string& export_code, const std::string& export_name) {
  // The walk and the titles are held by shared pointers because the blocks use them after this
  // function has returned, and they must all see the same state.
  auto walk = std::make_shared<ExportWalk>();
  walk->code = export_code;
  // NIL until the before block fills it; the formula column reads it through the pointer and so
  // gets the later value.
  auto titles = std::make_shared<Value>();
  std::vector<Value> columns;
  columns.push_back(listing_column(" Cimp ", [walk] { return walk->first ? xb::padded(cmps_text("COMP"), 6) : ""; }));
  columns.push_back(listing_column(" " + xb::padded("      Denumire", 20), [walk] {
    return walk->first ? " " + xb::padded(std::string_view(cmps_text("DENUM")).substr(0, 20), 20) : std::string();
  }));
  // The column read depends on the export. A condition "AB02" shows as " AB02 =", and a field
  // without one shows nothing. The value beside it is printed on follow-on lines too, as it
  // belongs to the formula.
  columns.push_back(listing_column("  C.cond ", [walk] {
    const std::string c = xb::trim(cmps_text(export_condition_column(walk->code)));
    if (!walk->first || c.empty()) return std::string();
    std::string shown = " ";
    shown += c;
    shown += " =";
    return shown;
  }));
  columns.push_back(listing_column("  Val. conditie ", [] {
    std::string value = " ";
    value += xb::padded(std::string_view(listed_text(listed_cmpf(), "TIPF")).substr(0, 15), 15);
    return value;
  }));
  columns.push_back(listing_column(" ", [] { return std::string(" "); }));
  columns.push_back(listing_column(xb::padded("        Titlu", 20) + " " + xb::padded("             Formula 1", 36) +
                                       " " + xb::padded("             Formula 2", 36) + " ",
                                   [titles] {
                                     // The routine delivers its result through the reference in
                                     // the second argument, not as its answer. The text starts as
                                     // "", so the cell is empty if nothing is put there.
                                     if (!xb::rt().registry->find("CMPF_EPRINT")) return std::string();
                                     auto text = std::make_shared<Value>(Value(std::string()));
                                     xb::call("CMPF_EPRINT", {*titles, xb::make_ref(text)});
                                     return text->is_string() ? text->str() : std::string();
                                   }));
  ListingWalk w;
  w.skip = listing_block([walk] {
    walk->skip();
    return std::string();
  });
  w.while_block = Value(xb::make_block([](std::span<const Value>) { return Value(!listed_cmps().eof()); }));
  // Must run ahead of the first line: it fetches the titles and moves from the current field to
  // the first one with formulas of this export. Otherwise the list could open with a field that
  // has none.
  w.before = listing_block([walk, titles, export_code] {
    if (xb::rt().registry->find("CMPE_GETTITLE")) *titles = xb::call("CMPE_GETTITLE", {Value(export_code), Value(false)});
    walk->next_field();
    return std::string();
  });
  // The label block gives an empty text and not NIL, which makes the empty line after each field.
  return catalog_listing("CMPSE", " / formule de export: " + export_name, std::move(columns),
                         per_field_groups([] { return cmps_text("COMP"); }, listing_block([] { return std::string(); })),
                         0, w);
}

bool CMPS_CPRINT() { return print_catalog(full_description_listing()); }
bool CMPS_FPRINT() { return print_catalog(calculation_formula_listing()); }
bool CMPS_EPRINT(const std::string& export_code, const std::string& export_name) {
  return print_catalog(export_formula_listing(export_code, export_name));
}

}  // namespace engine
