/*
 * Builds the printed list of constants and functions and starts it. The print object holds code
 * blocks instead of texts: the report evaluates them while it stands on a cf record, and they read
 * that record and, for functions, its funi intervals. A cell can hold several lines, joined by
 * line breaks, so one constant may take several printed rows. Since the blocks run after the
 * building function has returned, they must own whatever they capture.
 */
#include "reference/constants_list.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/services/access.h"
#include "framework/ui/operations.h"
#include "framework/ui/table_window.h"
#include "print/report.h"
#include "reference/cf_layouts.h"
#include "reference/constants.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace reference {
namespace {

using xb::Value;
using xb::table::WorkArea;

// These widths match the headings: 50 for the name, 15 for each amount, and 13 for a blank plus
// the 12 characters of COD.
constexpr int kListedName = 50;  // the heading's width
constexpr int kListedAmount = 15;
constexpr int kListedCode = 13;

// Text already 15 or longer is returned whole, never cut, so a large amount keeps its digits.
std::string listed_right(const std::string& s) {
  return s.size() >= kListedAmount ? s : std::string(kListedAmount - s.size(), ' ') + s;
}

std::string listed_field(WorkArea& a, const char* name) { return std::string(a.raw(a.field_index(name))); }

// The break is added only once out holds text, so the first line must not be empty; the callers
// pass padded lines.
std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += "\r\n";
    out += l;
  }
  return out;
}

// Column c (0-3: lower limit, upper limit, fixed amount or value,
// percentage) of the current constant, one line per interval.
std::string listed_amounts(int c) {
  WorkArea& cf = xb::table::aliased_table("cf");
  const std::string type = listed_field(cf, "TIP");
  if (type == "C") return c == 2 ? listed_right(xb::transform(cf.get(cf.field_index("VALOARE")), CF_FUNI_PICT(cf, "VALOARE", "C"))) : "";
  if (type == "O" || type == "D") return c == 2 ? listed_right(listed_field(cf, "VALCOD")) : "";
  if (type != "F" && type != "I" && type != "P") return "";
  // Only type P has a percentage, so the last column stays empty for F and I.
  if (c == 3 && type != "P") return "";
  static const char* const fields[] = {"ARGI", "ARGS", "CFIX", "CPRO"};
  WorkArea& funi = xb::table::aliased_table("funi");
  const std::string code = listed_field(cf, "COD");
  const std::string picture = CF_FUNI_PICT(funi, fields[c], type);
  std::vector<std::string> lines;
  // The block runs in the middle of the report, so funi's record and order are noted here and
  // given back after the walk.
  const std::uint32_t noted = funi.recno();
  const int order = funi.order();
  funi.set_order(1);
  {
    // With softseek on, a code without intervals leaves funi on the next higher key, where the
    // loop's test of COD stops at once. The guard's block ends before the loop, so the setting is
    // back to its old value by then.
    xb::SettingGuard soft(xb::rt().settings.softseek, true);
    funi.seek(Value(code));
  }
  for (; !funi.eof() && listed_field(funi, "COD") == code; funi.skip(1)) {
    // Here deleted intervals are left out only under SET DELETED, unlike in the calculations,
    // which skip them regardless.
    if (xb::rt().settings.deleted && funi.deleted()) continue;
    lines.push_back(listed_right(xb::transform(funi.get(funi.field_index(fields[c])), picture)));
  }
  funi.set_order(order);
  funi.go_to(noted);
  return joined_lines(lines);
}

// The name is always the first line. Each label has 13 characters, so with a 30-character text a
// line comes to 43 and fits the 50 of the column.
std::string listed_name() {
  WorkArea& cf = xb::table::aliased_table("cf");
  std::vector<std::string> lines{xb::padded(listed_field(cf, "DENUMIRE"), kListedName)};
  const struct {
    const char* label;
    const char* field;
  } parts[] = {{"Temei legal: ", "TLEG"}, {"Argumentul : ", "RARG"}, {"Valoarea   : ", "RVAL"}};
  for (const auto& p : parts) {
    const std::string v = xb::rtrim(listed_field(cf, p.field));
    // A text of blanks alone adds no line, so a constant without explanations prints just its
    // name.
    if (xb::trim(v).empty()) continue;
    std::string line(p.label);
    line += v;
    lines.push_back(xb::padded(line, kListedName));
  }
  return joined_lines(lines);
}

// Wraps a plain function as a block that ignores the arguments the report passes to it.
Value listed_block(std::function<std::string()> fn) {
  return Value(xb::make_block([fn = std::move(fn)](std::span<const Value>) { return Value(fn()); }));
}

}  // namespace

print::PrintObject constants_list() {
  std::vector<Value> columns;
  const auto column = [&columns](const std::string& caption, Value data, bool wrapped) {
    columns.emplace_back(print::H_NEWPCOLUMN(Value(caption), data, Value(""), Value(wrapped ? "\r" : "")));
  };
  column(std::string(kListedCode, ' '), listed_block([] {
           WorkArea& cf = xb::table::aliased_table("cf");
           std::string code(" ");
           code += listed_field(cf, "COD");
           return code;
         }),
         false);
  column("       Constanta / functie                        ", listed_block([] { return listed_name(); }), true);
  const char* headings[] = {"Lim. inferioara", "Lim. superioara", "Cota fixa/ val.", "     Cota %    "};
  // The column number is captured by value, because the blocks run long after this loop has ended.
  for (int c = 0; c < 4; ++c) column(headings[c], listed_block([c] { return listed_amounts(c); }), true);
  // Half the list's width in " -", known once the object is made.
  const auto separator = std::make_shared<std::string>();
  // The first group ties the separator line to a block that gives COD, so the line follows each
  // constant; the second group's block gives the same empty text for every record. The separator
  // is shared by pointer, so the text filled in below is the one printed.
  const Value groups(xb::make_array(
      {print::H_NEWGROUP(Value(), listed_block([separator] { return *separator; }),
                         listed_block([] { return listed_field(xb::table::aliased_table("cf"), "COD"); }),
                         Value(false), Value(), Value(0)),
       print::H_NEWGROUP(Value(), Value(), listed_block([] { return std::string(); }), Value(false), Value(),
                         Value(0))}));
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value("CF");
  p.name = Value("Lista de constante si functii");
  p.columns = Value(xb::make_array(std::move(columns)));
  p.groups = groups;
  p.page_length = Value(0);
  print::PrintObject o = print::H_NEWPRINT(p);
  // Each step adds two characters, so width / 4 steps cover half the list: a width of 120 gives 30
  // steps and 60 characters.
  for (int i = 0; i < o.width() / 4; ++i) *separator += " -";
  return o;
}

bool CF_PRINT() {
  // X_OPER is private to this call, so the "P" set for the access test and the listing does not
  // outlast it.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  // A refused access also returns true, so the result does not tell whether anything was listed.
  if (!services::X_ACCESTEST("P")) return true;
  ui::run_operation("X_LIST", {constants_list().value(), Value(), Value(), ui::tables::window_browse()});
  return true;
}

}  // namespace reference
