/*
 * Describes a browse over the open "cf" table and hands it to the shared pick list runner. Column
 * data, filters and the typed code are xBase source texts evaluated into blocks, so field names
 * inside them are resolved when the blocks run. The type help is assembled the same way and also
 * serves the catalogue's type column.
 */
#include "reference/constants_pick.h"

#include <cctype>
#include <string>

#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/pick_list.h"
#include "reference/cf_lookups.h"
#include "reference/constants.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using xb::Value;

Value constants_block(const std::string& text) { return xb::eval_text(text); }

}  // namespace

Value constant_types_help_block() {
  std::string list = "{";
  for (const char* t : {"C", "D", "O", "F", "I", "P"}) {
    // The text holds only the opening brace before the first pair, so a length above 1 means a
    // comma is due. One pair reads {'C  - name', 'C'}: the line shown, then the letter.
    if (list.size() > 1) list += ", ";
    std::string name = CF_NUME(t);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    list += "{'";
    list += t;
    list += "  - ";
    list += name;
    list += "', '";
    list += t;
    list += "'}";
  }
  list += "}";
  return xb::eval_text("{|c| H_HLIST(, , c, '', " + list + ")}");
}

bool HLP_CF(const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  if (!xb::table::work_areas().find("cf")) return false;
  ui::browse::PickList p;
  p.alias = "cf";
  p.user_name = "Constante si functii";
  using ui::browse::H_NEWFCOLUMN;
  p.columns = {H_NEWFCOLUMN(Value("    Cod     "), constants_block("{|| COD}"), Value(""), Value(""),
                            constants_block("{|v, t| H_FDOT(v, t)}"), Value(""), Value(1), Value()),
               H_NEWFCOLUMN(Value(xb::widened("Denumire", 50)), constants_block("{|| DENUMIRE}"), Value(""), Value(""),
                            constants_block("{|v, t| H_FNAME(UPPER(v), t)}"), Value(""), Value(), Value()),
               H_NEWFCOLUMN(Value("Tip"), constants_block("{|| TIP}"), Value(""), Value(""),
                            constants_block("{|v, t| H_FNAME(v, t)}"), Value(""), Value(), constant_types_help_block())};
  // Three cases travel in `enter`: NIL types the trimmed code and keeps the field's content, while
  // false and true clear the field first. The runner gets false in place of NIL.
  const bool trimmed = enter.is_nil();
  p.code = xb::eval_text(trimmed ? "{|| TRIM(COD)}" : "{|| COD}");
  p.clears = !trimmed;
  p.position = [](const std::string& v) { VF_CF(v); };
  p.entry = "OP_CF";
  p.singular = "Constanta/functie";
  xb::table::WorkArea& cf = xb::table::aliased_table("cf");
  // Noted before go_top, since the browse moves the caller's record; it is put back only when
  // nothing was chosen.
  const std::uint32_t noted = cf.recno();
  cf.go_top();
  const bool chosen = ui::browse::run_pick_list(p, top, left, bottom, trimmed ? Value(false) : enter);
  if (!chosen) cf.go_to(noted);
  return chosen;
}

}  // namespace reference
