// Writing values on the screen: DISPOUT, DEVPOS/DEVOUT, `@ row, col SAY
// value PICTURE picture COLOR color`.
//
// A value shows as its TRANSFORM with an empty picture (numbers in their STR
// width, dates as DTOC, logicals as T/F), a text as its bytes, NIL as "NIL".
// A colour argument is a colour string whose first item is used; an empty
// one uses the screen's selected colour slot (COLORSELECT).
//
// DEVPOS/DEVOUT follow SET DEVICE: to the screen for "SCREEN", else to the
// printer sink of the running Term (dropped when none is installed).
// DISPOUT always writes on the screen.
#pragma once

#include <string>
#include <string_view>

#include "xbase/term/color.h"
#include "xbase/value.h"

namespace xb {

std::string display_text(const Value& v);

// The attribute of a colour argument: its first item, or the selected slot.
Attr output_attr(std::string_view color);

void disp_out(const Value& v, std::string_view color = {});
void dev_pos(int row, int col);
void dev_out(const Value& v, std::string_view color = {});
void dev_out_picture(const Value& v, std::string_view picture, std::string_view color = {});
// @ row, col SAY: DEVPOS then DEVOUT (through the picture when one is given).
void say(int row, int col, const Value& v, std::string_view picture = {}, std::string_view color = {});

}  // namespace xb
