// H_EXPXLSXML: a worksheet in SpreadsheetML written step by step, one sheet
// open at a time per runtime; H_DBF2XLSXML: a whole work area through it.
//
// Steps: "<" opens the file and writes styles, columns, header lines and
// captions; "-" one data row from the current record; "_" an empty row; "["
// opens a subtotal group; "]" closes the innermost with its SUBTOTAL row;
// ">" writes the grand total and closes; "" runs the whole current work
// area ("<", "-" for every record from the first, ">") and puts the area
// back on its record.
//
// Sheet columns are arrays of 8 to 10 items: {captions, source "F"/"E"/"V",
// field name / expression (text, or a block from C++) / value, type, width,
// decimals, number format, wrap, total (true: summed; text: a label), freeze}.
// A value NIL gives an empty cell with the column's style; in an N column a
// text of asterisks (a number too large for its column, "*****.**") is
// written as that text, and the text of a plain decimal number ("-12.50")
// is a Number cell of those digits as they stand (more than a double's 15
// significant digits are kept).
//
// Failure: false with the message ("Cod:" + code + ...); after any failure
// the file is closed and the writer forgets the sheet, so only "<" may
// follow. The file of an abandoned sheet keeps the row-count placeholder.
#pragma once

#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace print {

// `argc` is how many arguments the caller wrote (fewer than five is an
// error, as an unknown step is).
bool H_EXPXLSXML(const xb::Value& step, const xb::Value& headers, const xb::Value& columns, const xb::Value& file,
                 std::string& message, const xb::Value& codepage = {}, std::size_t argc = 6);

// Exports the work area (alias, number, or NIL/"" for the current one) with
// the listed fields (NIL or empty: all), each captioned with its name.
bool H_DBF2XLSXML(const xb::Value& file, const xb::Value& area, const xb::Value& fields, std::string& message,
                  const xb::Value& codepage = {}, std::size_t argc = 5);

// Closes the open sheet's file, if any, and forgets the sheet (a caller
// that found its own data wrong); the file keeps what was written.
void xlsxml_abandon();

// Whether a text is the asterisks (with or without the decimal point) that
// stand for a number too large for its column.
bool overflow_text(std::string_view text);

// Whether a text is a plain decimal number: an optional "-", digits, and a
// point with digits after it.
bool decimal_number_text(std::string_view text);

// The message of an error code for a file name.
std::string xlsxml_message(int code, const std::string& file);

void register_xlsxml_functions(xb::Registry& r);

}  // namespace print
