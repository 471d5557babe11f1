// What every run of the statement tables needs before it starts: the
// tables it works on, and the access test.
//
// RunTables opens, through the catalog (H_USEALIAS), those of the named
// tables that are not open yet, and closes them again (H_CLOSEALIAS) when
// it ends; a table already open stays as it is. Without the catalog's
// routines a table that is not open cannot be opened and open() fails.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace formula::extraction {

class RunTables {
 public:
  RunTables() = default;
  ~RunTables();
  RunTables(const RunTables&) = delete;
  RunTables& operator=(const RunTables&) = delete;

  // False when a table could not be opened (the data layer told why). The
  // current work area is the caller's again afterwards.
  bool open(std::initializer_list<const char*> aliases);
  // The constants and interval functions ("cf", "funi") that bracketed
  // formulas may read, when the catalog has both; true when it has not.
  bool open_constants();

 private:
  xb::ArrayPtr state_ = xb::make_array();
};

// The access test (X_ACCESTEST) for the operation; passed when the program
// has none.
bool access_allowed(const char* operation);

// The statements a run by name is given: an array of codes or one code.
std::vector<std::string> statement_codes(const xb::Value& codes);

}  // namespace formula::extraction
