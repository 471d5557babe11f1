/*
 * Builds the printed listing of the dictionary and starts it for the records of the current
 * window. dictionary_list turns each column into a block that reads the "dict" record standing
 * current when the block runs, so one set of blocks serves every line. Optional fields are
 * tolerated through small readers that give an empty text or false. DICT_PRINT sets the operation,
 * tests access and only then builds the listing.
 */
#include "reference/dictionary_list.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/services/access.h"
#include "framework/services/app_records.h"
#include "framework/ui/operations.h"
#include "framework/ui/text.h"
#include "framework/ui/table_window.h"
#include "print/report.h"
#include "reference/dictionary_lookup.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace reference {
namespace {

using xb::Value;
using xb::table::WorkArea;

WorkArea& listed_dict() { return xb::table::aliased_table("dict"); }

// The text is returned as stored, blanks included; a field the table lacks gives an empty text.
std::string dict_listed_text(const char* name) {
  WorkArea& a = listed_dict();
  const int i = a.field_index(name);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

bool dict_listed_flag(const char* name) {
  WorkArea& a = listed_dict();
  const int i = a.field_index(name);
  return i >= 0 && a.get(i).logical_or(false);
}

std::string da_nu(bool b) { return b ? "Da" : "Nu"; }

// `text` centred in `width` (a longer text stays whole).
std::string dict_listed_centred(const std::string& text, std::size_t width) {
  return ui::H_PADC(Value(text), static_cast<long long>(std::max(width, text.size())));
}

// The block owns the function moved into it, so it stays valid after dictionary_list returns.
Value dict_listed_block(std::function<std::string()> fn) {
  return Value(xb::make_block([fn = std::move(fn)](std::span<const Value>) { return Value(fn()); }));
}

}  // namespace

print::PrintObject dictionary_list() {
  const bool den2 = DICT_NDEN();
  // Never narrower than the 8 letters of the caption, even when DICT_LDEN gives 0.
  const std::size_t name_width = static_cast<std::size_t>(std::max(8, DICT_LDEN()));
  std::vector<Value> columns;
  // Each column after the first begins with a blank, in its caption and on
  // each of its lines.
  const auto column = [&columns](const std::string& caption, std::function<std::string()> data,
                                 bool wrapped = false) {
    // Settled while the column is being added and copied into its block; by the time the block
    // runs, the vector is full and could no longer tell which column was first.
    const bool first = columns.empty();
    std::string heading = first ? std::string() : std::string(" ");
    heading += caption;
    columns.emplace_back(print::H_NEWPCOLUMN(Value(heading), dict_listed_block([first, data = std::move(data)] {
                                               std::string text = first ? std::string() : std::string(" ");
                                               text += data();
                                               return text;
                                             }),
                                             Value(""), Value(wrapped ? "\r" : "")));
  };
  column(xb::padded("Rubrica", 12), [] { return dict_listed_text("RUB"); });
  column("Ord", [] { return dict_listed_text("ORD"); });
  column(xb::padded("Termen", 30), [] { return dict_listed_text("TERM"); });
  column(xb::padded("Denumire", name_width),
         [den2, name_width] {
           std::string names = xb::padded(xb::rtrim(dict_listed_text("DEN")), name_width);
           if (den2) {
             // The column helper puts its blank only before the whole text, so the second line
             // brings its own after the line break to stay aligned with the first.
             names += "\r\n ";
             names += xb::padded(xb::rtrim(dict_listed_text("DEN2")), name_width);
           }
           return names;
         },
         den2);
  column("Latime", [] {
    // Prints the effective width, so a LUNG out of range appears as the full term width. The
    // number is right-aligned in 6: 12 becomes four blanks and "12". The min keeps the subtraction
    // from wrapping below zero.
    const std::string w = std::to_string(dict_term_width(listed_dict()));
    return std::string(6 - std::min<std::size_t>(6, w.size()), ' ') + w;
  });
  column(" Tip", [] { return std::string(dict_listed_flag("UPPER") ? "Cod" : "Text"); });
  const std::string product = xb::trim(services::program_name());
  // The same centring as the caption, so Da or Nu stands beneath the product name.
  column(dict_listed_centred(product, 8), [] {
    return dict_listed_centred(da_nu(rubric_used_here(dict_listed_text("TIP"))), 8);
  });
  column("Rezervat", [] { return dict_listed_centred(da_nu(dict_listed_flag("REZ")), 8); });
  // Both blocks give an empty text for every record, so nothing in the data can begin a second
  // group.
  const Value groups(xb::make_array({print::H_NEWGROUP(Value(), dict_listed_block([] { return std::string(); }),
                                                       dict_listed_block([] { return std::string(); }),
                                                       Value(false), Value(), Value(0))}));
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value("DICT");
  p.name = Value("Dictionar");
  p.columns = Value(xb::make_array(std::move(columns)));
  p.groups = groups;
  p.page_length = Value(0);
  return print::H_NEWPRINT(p);
}

bool DICT_PRINT() {
  // X_OPER is private to this call; the caller's own value is visible again on return.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  // A refused access still returns true, with nothing printed.
  if (!services::X_ACCESTEST("P")) return true;
  ui::run_operation("X_LIST", {dictionary_list().value(), Value(), Value(), ui::tables::window_browse()});
  return true;
}

}  // namespace reference
