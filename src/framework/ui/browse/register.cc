/*
 * Binds the browse routines to the names stored expressions call them by. Four groups register
 * themselves; the rest are wrapped here, each wrapper unpacking the argument list and turning the
 * result into a Value. Routines without a result answer NIL.
 */
#include "framework/ui/browse/register.h"

#include "framework/ui/browse/code_name.h"
#include "framework/ui/browse/column_sums.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/browse/value_lists.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/field_browse.h"
#include "framework/ui/browse/filter_help.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filters.h"
#include "framework/ui/browse/positioning.h"

namespace ui::browse {

void register_browse_functions(xb::Registry& r) {
  using xb::Args;
  register_filter_functions(r);
  register_field_browse_functions(r);
  register_filter_help_functions(r);
  register_positioning_functions(r);
  r.add("H_NEWFCOLUMN", [](Args& a) { return H_NEWFCOLUMN(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); });
  r.add("H_NEWFILEWINDOW", [](Args& a) {
    return H_NEWFILEWINDOW(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  r.add("H_FILEMENU", [](Args& a) { return H_FILEMENU(a[0], a[1], a[2]); });
  r.add("H_SUMCOL", [](Args&) {
    H_SUMCOL();
    return xb::Value();
  });
  r.add("H_CONTCOL", [](Args&) {
    H_CONTCOL();
    return xb::Value();
  });
  r.add("H_CODENAME", [](Args& a) { return H_CODENAME(a[0], a[1], a[2], a[3]); });
  r.add("H_HLOGIC", [](Args& a) { return xb::Value(H_HLOGIC(a[0], a[1], a[2], a[3])); });
  r.add("H_HLIST", [](Args& a) {
    int index = 0;
    const bool chosen = H_HLIST(a[0], a[1], a[2], a[3], a[4], index);
    // The sixth argument is passed by reference, so the index is written back by hand. This
    // happens on a refusal too, when H_HLIST has set it to 0.
    a.set(5, xb::Value(index));
    return xb::Value(chosen);
  });
  r.add("X_F10", [](Args& a) { return xb::Value(X_F10(a.str(0), a[1])); });
  r.add("HF_REFRPOS", [](Args& a) {
    // The last parameter depends on whether a third argument was given, not on its value: leaving
    // it out passes true, while .T. and .F. both pass false.
    HF_REFRPOS(a[0], static_cast<std::uint32_t>(a.integer(1, 0)), a[2].is_nil());
    return xb::Value();
  });
}

}  // namespace ui::browse
