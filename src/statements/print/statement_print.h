// The printed statement: a boxed table of the statement's rows, with the
// company header, the statement's title, the form line and the end block
// (the signature lines, or in legal form the preparer's two-column
// signature block).
//
// StatementPrint holds what the print reads, gathered from the tables by
// RNDB_PRINT (statement_source.cc), so the printing itself depends on no
// table: statement_print_object() builds the print object (list code, name,
// width, header, titles), RNDB_SPRINT() is the body of the job.
//
// Body: the first page with its titles (page header: code, date and page;
// in legal form code and page); the owner's signature line "I" (normal
// print, when the program's owner is not the database's owner); the form
// line "Formular [code]" with the unit at the right edge; then the rows in
// order. A title row opens a box header, printed with the first data row
// it governs, joined to the box before it; a data row that does not fit
// with the reserved end lines (the signature block + 2 in legal form, else
// 4) moves to a new page, where the box is printed afresh. Data rows
// without values and, in the normal print, rows and title rows whose
// title begins with "<" (with the rows such a title row governs) are not
// printed; data rows before the first title row have no columns and are
// not printed either. A last title row that governs no printed row prints
// its headings as a closed box joined to the previous box. After one empty
// line the end block.
#pragma once

#include <string>
#include <vector>

#include "print/print_object.h"
#include "statements/print/box.h"

namespace statements::print {

struct PrintRow {
  std::string code;                 // CODR
  bool title = false;               // a title row
  bool has_record = true;           // title row: its description exists
  std::string text;                 // TITLU, up to 200 characters
  std::string attributes;           // ATRT: four attribute pairs
  std::string coda;                 // the XML attribute name
  std::vector<TitleColumn> columns; // title row: 15 columns
  bool has_values = false;          // data row: a values record exists
  std::vector<std::string> values;  // data row: 15 stored texts
};

struct StatementPrint {
  std::string code;        // the statement code, group character first
  std::string name;        // DENUM
  std::string period;      // the group's period label (CP_S)
  std::string unit;        // UM_DEN
  bool legal = false;      // "L" among the operation letters
  bool detailed = false;
  std::string company;     // LG_NAME
  std::string fiscal_code; // COD_FISCAL
  std::string owner_line;  // X_SEMNATURA "I" line 1, or "" (normal print)
  std::vector<std::string> end_lines;  // X_SEMNATURA "13I" lines 1-2
  std::vector<std::string> sign_left, sign_right;  // legal form
  std::vector<PrintRow> rows;
};

// The list code: "F" + the code without the group character in legal form,
// else the code.
std::string list_code_of(const StatementPrint& s);
// The page header: one line (name + ", CIF:" + code) or, when longer than
// the width minus 25, two ("name," and "CIF:code").
std::vector<std::string> header_lines(const StatementPrint& s, int width);
// The title lines of the first page: "", name + " - " + period (cut at the
// last blank, ",", ";" or "/" that fits when longer than the width, the
// rest on a second line with the period), "".
std::vector<std::string> title_lines(const StatementPrint& s, int width);
// The print width (box.h print_width over the title rows).
int statement_width(const StatementPrint& s);

// The print object of the statement: destination `destination` ("D" disk
// list, "P" printer; "" leaves it to the print dialog), list code and
// name, margins 10 and 10, the width, the header and the titles.
::print::PrintObject statement_print_object(const StatementPrint& s, const std::string& destination = "");

// PRTITLE: a box header on new rows: the top line (joined to `previous`
// when given, else fresh), the heading lines, the line under them (closing
// the box when `closing`).
void PRTITLE(::print::PrintObject& o, const std::vector<BoxEntry>& layout, const std::vector<BoxEntry>* previous,
             bool closing);
// PRSFTAB: the closing line of a box on a new row.
void PRSFTAB(::print::PrintObject& o, const std::vector<BoxEntry>& layout);

// RNDB_SPRINT: the body; runs inside a job (::print::run_job).
void RNDB_SPRINT(::print::PrintObject& o, const StatementPrint& s);

}  // namespace statements::print
