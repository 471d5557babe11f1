// Names and title lines of a statement export: the DBF field names and the
// spreadsheet captions of the exported columns, the heading's title lines,
// and the row title's lines.
//
// DBF names: FLDNAMETRAN (runs of characters other than ASCII letters and
// digits become one "_", cut to 10), upper case; a name not beginning with
// a letter gets "C" in front ("2023" -> "C2023"), an empty one becomes "C" +
// the two-digit column number. Names are compared without regard to case,
// the fixed fields (PER, SIT_COD, RND_COD, RND_TIT1-4) included; while two
// names clash, each clashing column gets its first 8 characters padded with
// "_" to 8 plus its two-digit column number, until all differ.
// Spreadsheet captions: the heading; clashing ones get "-" + the number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formula/exported_columns.h"
#include "xbase/registry.h"

namespace formula {

std::string FLDNAMETRAN(std::string_view name);

// The fixed fields of an exported DBF table, in order.
const std::vector<std::string>& export_fixed_fields();

std::vector<std::string> dbf_field_names(const std::vector<ExportedColumn>& columns);
std::vector<std::string> caption_names(const std::vector<ExportedColumn>& columns);

// WRAPTITLE: cut at every ";" (the text before it right-trimmed) and around
// every "//" (a line of its own), each "//" line then made of as many "_" as
// the longest other line.
std::vector<std::string> WRAPTITLE(std::string_view heading);
// SPLITTITLU: the four 50-character quarters of a row title, each right-
// trimmed, joined with CR LF, stopping at the first empty remainder.
std::string SPLITTITLU(std::string_view title);
// FORMTITLU: each ";" becomes CR LF.
std::string FORMTITLU(std::string_view heading);
// TRSFCOL: the spreadsheet column letters of column n (1 "A", 27 "AA").
std::string TRSFCOL(int n);

// SPLITTITLU, WRAPTITLE (an array of lines), FORMTITLU and TRSFCOL for
// stored expressions (the XML export's title column calls SPLITTITLU).
void register_export_functions(xb::Registry& r);

}  // namespace formula
