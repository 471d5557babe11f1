// Coordinates of the active window, relative to its client origin (the first
// row and column inside the frame and title), and the centring helpers.
// Every routine that needs the active window ends the program ("Nu exista
// fereastra activa !", code 2) when none is active.
#pragma once

#include <optional>
#include <string_view>

#include "xbase/value.h"

namespace ui {

int H_ROW();
int H_COL();
// A coordinate not given stays where it is.
void H_SETPOS(std::optional<int> row, std::optional<int> col);
// The last client row and column, relative.
int H_MAXROW();
int H_MAXCOL();
int H_SCREENROW(int row);
int H_SCREENCOL(int col);
// Writes a value at the cursor (through the picture when given), output
// forced to the screen for the call.
void H_SCREENOUT(const xb::Value& v, std::string_view picture = {});
// Sets the cursor shape and returns the previous one.
int H_SETCURSOR(std::optional<int> shape);

// The top row, bottom row, left and right column that centre a box of n rows
// or columns on the screen.
int H_WTOP(int n);
int H_WBOTTOM(int n);
int H_WLEFT(int n);
int H_WRIGHT(int n);

}  // namespace ui
