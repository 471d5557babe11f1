// Look-ups of the constants (VF_CF) and of the intervals of functions
// (VF_FUNI) in the shape shared by the code look-ups: the key is sought in
// order 1 of the open table ("cf", "funi"); a key shorter than the table's
// matches the first record whose key begins with it (a function's 12-
// character code finds its first interval). The current record is taken
// without a seek when its key is exactly the one sought and it is not
// deleted. Found, or with SET SOFTSEEK on, the table stays on the record
// reached and its NB_UPD is returned; otherwise it goes back to where it
// stood, counter 0. The name is always empty. The current work area and the
// table's order are given back.
//
// A seek that reports a hit on a record whose key does not begin with the
// sought key, or on a deleted one, means a damaged index: the program ends
// (H_END 1, "Indecsii fisierului <user name> distrusi !"). A plain miss is
// only a miss. A table that is not open finds nothing.
#pragma once

#include <string>
#include <string_view>

namespace reference {

struct CfLookup {
  bool found = false;
  int counter = 0;
};

CfLookup VF_CF(std::string_view code);
CfLookup VF_FUNI(std::string_view key);  // COD + STR(ARGI, 15, 2), or a leading part

// The key of the current "funi" record: COD + STR(ARGI, 15, 2).
std::string funi_key_of_current();

}  // namespace reference
