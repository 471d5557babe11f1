/*
 * Assembles a pick list over the `gcmd` work area out of code blocks compiled from text and lets
 * run_pick_list carry out the display and the choice. The prefix is trimmed and upper-cased once,
 * then used twice: in the hidden column that filters the rows and in the seek that picks the
 * starting row. The work area must be open before the call, since the blocks read its fields
 * directly.
 */
#include "framework/services/gcmd_pick_list.h"

#include "framework/services/gcmd_table.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/coords.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/text.h"
#include "xbase/compile.h"

namespace services {

namespace {

using xb::Value;

constexpr int kRows = 20;

// The hidden column that keeps the enabled commands of the prefix: its
// value is "D" or "N" by DESCH followed by the code, its text "D" + prefix.
Value enabled_with_prefix(const std::string& prefix) {
  // Joining the flag and the code lets one comparison test both: with prefix "AB" the text "DAB"
  // accepts "DAB01" and refuses "NAB01". An empty prefix leaves "D", which keeps every enabled
  // command.
  const Value value = xb::eval_text("{|| IIF(DESCH, 'D', 'N') + UPPER(COD)}");
  const Value begins = xb::eval_text("{|v, t| LEFT(v, LEN(t)) == t}");
  return ui::browse::H_NEWFCOLUMN(Value(""), value, Value(""), Value("N"), begins, Value("D" + prefix), Value(),
                                  Value());
}

}  // namespace

bool HLP_GCMD(const Value& top, const Value& left, const Value& bottom, const Value& prefix_value,
              const Value& code_block, const Value& typing) {
  const std::string prefix = ui::upper(ui::trim(prefix_value.str_or()));
  ui::browse::PickList p;
  p.alias = "gcmd";
  p.user_name = "Comenzi generale";
  const Value code = code_block.is_block() ? code_block : xb::eval_text("{|| COD}");
  const std::string name_heading = ui::H_PADC(Value("Denumire"), 30);
  p.columns = {enabled_with_prefix(prefix),
               ui::browse::H_NEWFCOLUMN(Value("Cod   "), code, Value(""), Value(""), Value(), Value(""), Value(),
                                        Value()),
               xb::eval_text("H_NEWFCOLUMN('" + name_heading + "', {|| NUME}, '', '', {|v, t| H_FNAME(UPPER(v), t)})")};
  p.code = code;
  // The look-up is called for the record it leaves current, so its result is dropped. An empty
  // value seeks the prefix alone.
  p.position = [prefix](const std::string& v) { VF_GCMD(prefix + v.substr(0, 1)); };
  p.types = !typing.is_nil();
  p.clears = typing.is_logical() && typing.logical();
  const int width = 1 + 7 + 31;
  return ui::browse::run_pick_list(p, top.is_nil() ? Value(ui::H_WTOP(kRows)) : top,
                                   left.is_nil() ? Value(ui::H_WLEFT(width)) : left,
                                   bottom.is_nil() ? Value(ui::H_WBOTTOM(kRows)) : bottom, Value(false));
}

void register_gcmd_pick_list_functions(xb::Registry& r) {
  using xb::Args;
  r.add("HLP_GCMD", [](Args& a) { return Value(HLP_GCMD(a[0], a[1], a[2], a[3], a[4], a[5])); });
}

}  // namespace services
