// The company records a run keeps once read: the program owner's name (the
// first record of the company table), the company of the data (its second
// record when there is one, else the first) as a list of {field, value}
// with texts trimmed, the three signature pairs {title, name}, and the
// application's options and database version. Reports read them for their
// address line and signature block.
//
// The cache lives in the runtime (rt().state) and is filled by the start-up
// (BLD_XSOCOBJ on the company record) or replaced item by item (X_WRITE_XS).
#pragma once

#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

struct CompanyCache {
  std::string owner;        // X_SOCPROG
  xb::ArrayPtr fields;      // {{name, value}, ...}
  xb::ArrayPtr signatures;  // {{TIT1, NAME1}, {TIT2, NAME2}, {TIT3, NAME3}}
  xb::Value options;        // the application's option letters (apl.OPT)
  xb::Value version;        // the database version (apl.V); NIL before it is read
};

CompanyCache& company_cache();

// BLD_XSOCOBJ: builds the company object and the signature pairs from the
// current record of the current work area.
void BLD_XSOCOBJ();
// X_SOCPROG: the owner's name.
std::string X_SOCPROG();
// X_SOCDATA: the value of the company field of that name (upper-cased,
// compared exactly; "" = SH_NAME); "" when there is no such field.
xb::Value X_SOCDATA(std::string_view name);
// X_WRITE_XS: replaces one item: "xSocProg", "xSocObj", "xSocFunctii" or
// "xOpt" (the name matched as a prefix).
void X_WRITE_XS(std::string_view item, const xb::Value& value);

// X_SOCADRESA: the company's address on one line of at most `width`
// characters (at least 20): postal code, locality, street, block, county;
// parts that do not fit are left out, county first kept.
std::string X_SOCADRESA(int width = 999);
// X_SEMNATURA: line 0-2 of the signature block under a report. `codes`
// chooses the columns: "1" "2" "3" the signature pairs, "V" "Verificat,",
// "I" the program's own line. Columns are dropped ("1", "2", "3", "V" in
// that order) until they fit the width.
std::string X_SEMNATURA(std::string_view codes, int width, int line);

void register_company_functions(xb::Registry& r);

}  // namespace services
