// HLP_RN(kind): F1 on the field form's rubric/reference-file field.
//   "D": the dictionary's rubrics whose kinds (TIP) hold the application
//        code (H_APPLCODE), through the rubric list (HLP_DICTR; "dict" open);
//   "N": the nomenclator aliases this program declares (their "fil_"
//        variable exists), in a list window "Nomenclatoare" with the columns
//        "Alias" and " Fisier nomenclator " (the user name from the file
//        catalog).
// A choice types Ctrl Y and the code (the field's text replaced), then
// Enter under SET CONFIRM. Any other kind, or nothing to offer: a signal
// and false.
#pragma once

#include <string>

#include "xbase/value.h"

namespace engine {

bool HLP_RN(const std::string& kind, const xb::Value& top = {}, const xb::Value& left = {},
            const xb::Value& bottom = {});

}  // namespace engine
