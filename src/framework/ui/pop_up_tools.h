// Registration of the calculator and the calendar for stored expressions
// and the global keys:
//   H_CALCULATOR([accumulator]) -> accumulator
//   H_NEWCALCULATOR(type, top, left, -, -, title, palette, -, state)
//   H_CALENDAR([top], [left], [date]) -> date or NIL
//   H_HCALENDAR(top, left, value, template) -> date or NIL
//   H_NEWCALENDAR(type, top, left, -, -, -, palette, state)
#pragma once

#include "xbase/registry.h"

namespace ui {

void register_pop_up_tool_functions(xb::Registry& r);

}  // namespace ui
