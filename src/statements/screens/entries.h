// The routines of the statement screens that other screen files call
// directly (the same names are registered for stored expressions and the
// main menu, register.h). Each returns true, as the screens' callers
// expect, unless said otherwise.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace statements::screens {

// groups.cc
bool OP_GRSD(const xb::Value& operation, const xb::Value& sub_operation);
bool GRSD_ALL(const std::string& mode);
bool GRSD_VIEW();
bool GRSD_EDIT();
bool GRSD_ADD(std::string_view sub_operation);
bool GRSD_DELETE();
bool GRSD_PRINT();
bool ALEGERE(const xb::Value& mode);
// The action running the general command of that code (CB_UTIL).
xb::Value CB_UTIL(const std::string& code);
// Fills the "Operatii" bar command's pull-down for the highlighted group.
void BLD_PULLDWN(const xb::Value& command);

// group_init.cc
bool INI_GRUP();
bool GRSI_VIEW();
bool GRSI_EDIT();
bool GRSI_ADD();
// F1 on the directory of period n.
bool GET_PATHDB(int n);

// statements.cc
bool OP_SITB(const xb::Value& operation, const xb::Value& sub_operation);
bool SITB_ALL(const std::string& mode);
bool SITB_VIEW();
bool SITB_EDIT();
bool SITB_ADD(std::string_view sub_operation);
bool SITB_DELETE();
bool SITB_PRINT();
// Copies the row descriptions of statement `from` to statement `to`.
int COPY_DRDB(const std::string& from, const std::string& to);

}  // namespace statements::screens
