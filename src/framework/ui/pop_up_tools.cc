/*
 * Registers calculator and calendar routines by name, each through a lambda that maps argument
 * positions to C++ parameters. Positions without a use are skipped, such as 3, 4 and 7 of
 * H_NEWCALCULATOR.
 */
#include "framework/ui/pop_up_tools.h"

#include "framework/ui/calculator.h"
#include "framework/ui/calendar.h"

namespace ui {

void register_pop_up_tool_functions(xb::Registry& r) {
  r.add("H_CALCULATOR", [](xb::Args& a) { return H_CALCULATOR(a[0]); });
  r.add("H_NEWCALCULATOR", [](xb::Args& a) { return H_NEWCALCULATOR(a.str(0), a[1], a[2], a[5], a[6], a[8]); });
  r.add("H_CALENDAR", [](xb::Args& a) { return H_CALENDAR(a[0], a[1], a[2]); });
  r.add("H_HCALENDAR", [](xb::Args& a) { return H_HCALENDAR(a[0], a[1], a[2], a.str(3)); });
  r.add("H_NEWCALENDAR", [](xb::Args& a) { return H_NEWCALENDAR(a.str(0), a[1], a[2], a[6], a[7]); });
}

}  // namespace ui
