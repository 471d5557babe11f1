// Helpers over the fields of the running form that screens share: the
// re-validation of every filled field (X_REVALID), the redisplay of say
// items and fields from their initial values (X_REFRESH), and the trigger
// of a memo field's window from a yes/no answer (X_RUNMEMOINGET).
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// Re-runs the post-validation of every field that is neither not filled
// (status 1) nor skipped (status 4) with the field as the active GET, sets
// its status valid or invalid with its colours and shows it; the active GET
// is put back afterwards. A call made while one runs does nothing. True.
bool X_REVALID(const xb::Value& items);

// Shows each say item again (colour slot 2, at the active window's origin)
// and, for each field, puts the value of its initial-value block when it has
// one and shows the field. A call made while one runs does nothing. True.
bool X_REFRESH(const xb::Value& items);

// Marks the field valid; with the answer "D" runs the memo window, sets the
// answer to "N" and plans the field after `field` as the next one. True.
bool X_RUNMEMOINGET(const xb::Value& window, std::string& answer, const xb::Value& field);

void register_form_helper_functions(xb::Registry& r);

}  // namespace services
