// X_SELDELETE: deletes every record the calling screen's browse (the
// PRIVATE X_WFILE) shows, after the access test for "D" and the question
// on the bottom row, under a lock of the whole table. Esc stops between two
// records.
#pragma once

#include "xbase/registry.h"

namespace services {

inline constexpr const char* kSelDeleteQuestion = "Stergeti toate inregistrarile selectate ? [D/N] : ";

// True in every case (the records deleted are the result that counts). A
// record the browse still shows after its deletion (deleted records shown)
// ends the loop, which would otherwise never end.
bool X_SELDELETE();

void register_select_delete_functions(xb::Registry& r);

}  // namespace services
