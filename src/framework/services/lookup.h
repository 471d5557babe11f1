// Code lookups that detect damaged indexes.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace xb::table {
class WorkArea;
}

namespace services {

// The seek of a code look-up: an index found damaged on the way (an entry
// whose record holds another key, a page that cannot be) ends the program
// with "Indecsii fisierului <user name> distrusi !", like a hit on a record
// that cannot be it. Returns FOUND().
bool seek_or_end(xb::table::WorkArea& area, const xb::Value& key, bool soft, const std::string& user_name);

// H_VFCODE: looks a code up in the current work area. With an order above 0
// the code is sought in that order; a record found that the validity block
// refuses, or that is deleted, means the index is damaged and ends the
// program ("Indecsii fisierului <user name> distrusi !"). With order 0 the
// first record the block accepts that is not deleted is searched for in
// natural order. Returns whether a record was found (with SET SOFTSEEK on
// a near miss counts too); when nothing was found the area goes back to the
// record it stood on. The order is put back in every case.
bool H_VFCODE(const xb::Value& code, const xb::Value& validity, int order);

void register_lookup_functions(xb::Registry& r);

}  // namespace services
