// The prompt for an external file to import (X_READEXTFILE, X_READIMPFILE)
// and its F1 help through the file manager (X_GPATHHELP).
//
// The prompt is a form window in the middle of the screen with one field,
// "Cale si nume fisier:", valid only when it names a readable file
// ("Fisier INEXISTENT !"; a directory counts as missing). The name is
// remembered between calls (80 characters) and a given default replaces
// it. Enter accepts: the result is the trimmed name (name only) or the
// file's whole text.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

inline constexpr const char* kNoSuchFile = "Fisier INEXISTENT !";

// True when the prompt was accepted (and, for the text, the file read).
bool X_READEXTFILE(std::string& result, const xb::Value& title, const xb::Value& default_name, bool name_only);
// The same, titled "IMPORT " + subject + "DIN FISIER EXTERN".
bool X_READIMPFILE(std::string& result, const std::string& subject, const xb::Value& default_name,
                   bool name_only);

// The file manager opened in the field's directory (the directory of an
// existing file, or the text itself when it holds wildcards or names a
// directory); a chosen file is typed into the field after Ctrl Y and also
// set in `name`. A network path of depth 0 only beeps. True.
bool X_GPATHHELP(std::string& name);

void register_external_file_functions(xb::Registry& r);

}  // namespace services
