#include "framework/ui/browse/register.h"

#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filters.h"

namespace ui::browse {

void register_browse_functions(xb::Registry& r) {
  using xb::Args;
  register_filter_functions(r);
  r.add("H_NEWFCOLUMN", [](Args& a) { return H_NEWFCOLUMN(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); });
  r.add("H_NEWFILEWINDOW", [](Args& a) {
    return H_NEWFILEWINDOW(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
}

}  // namespace ui::browse
