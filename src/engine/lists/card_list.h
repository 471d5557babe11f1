// A card list ("E") of the current engine file (SAL_PRINTF): one framed
// card per record, up to NFLUT cards side by side. Fields marked "X" fill
// the card's header part under the company and period names, "1" and "2"
// its left and right body columns. A row holds consecutive records with the
// same values of the group fields that break pages (GR1 with FF1, GR2 with
// FF2); a change of them, and the first row, start a new page. The spacing
// across and down is computed once, from the paper the print dialog chose.
#pragma once

#include <optional>

#include "engine/list_totals.h"
#include "engine/lists/list_fields.h"

namespace engine {

// The print object and body of the card list (nothing when NFLUT is below
// 1); the body prints from the record the area stands on.
std::optional<PreparedList> card_list(const ListDefinition& def);

// SAL_PRINTF: true (nothing printed when NFLUT is below 1 or no field is
// marked).
bool print_card_list(const ListDefinition& def);

}  // namespace engine
