// The printer types (`prts`) and paper types (`paps`): their structure,
// their rows as the print dialog reads them, the lookups VF_PRTS and
// VF_PAPS, the pick lists HLP_PRTS and HLP_PAPS and X_MAXWIDTH.
//
// A row is usable when it is not deleted and its USED holds "U". Codes are
// compared trimmed and exactly; an empty code is never found. With
// duplicate codes the first usable row in record order wins.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "print/page_layout.h"
#include "xbase/registry.h"
#include "xbase/table/dbf_format.h"
#include "xbase/value.h"

namespace xb::table {
class WorkArea;
}

namespace print {

namespace layouts {
// The widths of NAME and of the escape texts are ours: CVTBL holds 254
// characters, so it covers the bytes 128-212; the rest pass unchanged.
std::vector<xb::dbf::Field> prts();
std::vector<xb::dbf::Field> paps();
}  // namespace layouts

struct PrinterType {
  std::string code, name, used, sini, cvtbl;
  std::array<std::string, 4> fonts;       // SF1-SF4
  std::array<std::string, 4> font_names;  // NF1-NF4
  std::string lpi6, lpi8, cpi10, cpi12, cpi17, cpi20;
  std::string bold_on, bold_off, italic_on, italic_off, under_on, under_off;

  PrinterCaps caps() const;
  // The escape text of a character or line density ("" when it has none).
  std::string cpi_text(int cpi) const;
  std::string lpi_text(int lpi) const;
};

struct PaperType {
  std::string code, name, used;
  PaperSize size;
};

// The current row of an open `prts` / `paps` area, texts right-trimmed.
PrinterType printer_type_of(xb::table::WorkArea& area);
PaperType paper_type_of(xb::table::WorkArea& area);
// Whether the current row is usable.
bool usable_row(xb::table::WorkArea& area);

// The usable rows of the open areas, in record order, for pairing.
std::vector<TypeRow> printer_rows(xb::table::WorkArea& area);
std::vector<TypeRow> paper_rows(xb::table::WorkArea& area);

// VF_PRTS / VF_PAPS on the open tables: true positions the table on the
// row of that code; false leaves it where it was.
bool VF_PRTS(const std::string& code);
bool VF_PAPS(const std::string& code);
// HLP_PRTS / HLP_PAPS: the pick list of usable rows, standing first on the
// first usable row whose code begins with the text under the cursor.
bool HLP_PRTS(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& confirm);
bool HLP_PAPS(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& confirm);

// X_MAXWIDTH: the widest line any usable printer prints on any usable
// paper; 0 when the tables cannot be opened.
int X_MAXWIDTH();

void register_type_table_functions(xb::Registry& r);

}  // namespace print
