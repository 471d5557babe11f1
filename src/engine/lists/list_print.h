// Printing a list of the current engine file (SAL_PRINT), the one entry of
// every list kind.
//
// In the engine file's work area, as the file window left it: the access
// test for printing (refused: nothing, true); the list's filter (the area's
// own filter, the list's FILT with its field ids translated, the file
// window's typed filters, live records only) and, when the list has group
// fields or the file a second index order, a temporary index "MAN" +
// station in the temporary directory on the group fields' keys and that
// order's key. With views and prints logged, an entry "<" with the list's
// title (when it cannot be written nothing is printed). Then the code block
// given, or the kind's printer: "E" cards, "D" document, "P" command,
// anything else columnar/summary. At the end the temporary index is closed
// alone and erased and the area's filter, order and record are put back,
// on every way out.
//
// The file window's browse (MY_WFILE) is the table window's browse when
// the list runs under it.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace engine {

// SAL_PRINT(list number, TFL record, block): true, or a command list's
// result. The record (a number) is the list's row as a menu offered it;
// NIL or another row: the row is looked up by the number.
xb::Value SAL_PRINT(const xb::Value& number, const xb::Value& record = {}, const xb::Value& block = {});

// SAL_PRINT, SAL_PRINTLC/F/P/D and SAL_CODJRN for stored expressions.
void register_list_functions(xb::Registry& r);

}  // namespace engine
