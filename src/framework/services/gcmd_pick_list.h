// HLP_GCMD(top, left, bottom, prefix, code block, typing mode): the pick
// list of the general commands (the `gcmd` work area, open by the caller).
//
// Only enabled commands (DESCH) whose code begins with the prefix are
// listed, under "Cod" (the code block, default COD) and "Denumire" (NUME,
// filtered by the text contained in the upper-cased name). Rows default to
// H_WTOP(20) .. H_WBOTTOM(20), the left column to H_WLEFT of the columns'
// width. Opened by F1 from a browse column or a form field, the list starts
// at the first code (soft seek) beginning with the prefix and the first
// character of the caller's value.
//
// A choice: typing mode NIL types nothing and answers true; true types Ctrl
// Y and the code; false types the code alone. No choice: false, the table's
// record put back.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

bool HLP_GCMD(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& prefix,
              const xb::Value& code_block, const xb::Value& typing);

void register_gcmd_pick_list_functions(xb::Registry& r);

}  // namespace services
