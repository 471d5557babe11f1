// OP_XPARAM: a parameter text (a sub-memo of the state table's DESCR) shown
// or edited in a memo window covering rows 1 to the last but one.
//
//   OP_XPARAM(operation "V" or "E", sub-memo name, window title)
//
// The state table is opened shared (what was open is put back), PRIVATE
// X_OPER holds the operation and H_DOCOPEL "xparam" while it runs, and the
// access test decides first (editing S_PARAM asks the special password).
// "V" shows the text read-only, untitled. "E" edits it; when the window ends
// with Ctrl W and "Salvati ? [D/N] : " is answered D, the new DESCR is made
// first: a text that no longer fits the sub-memo container shows
// "Depasire lungime sir descriptor", writes nothing and opens the editor
// again on the user's text. Otherwise it is saved by the update-counter
// rule (update_counter.h) between the log entries "<" and ">" "Parametri":
// a counter another station moved on gives "Modificari de alt utilizator.
// MODIFICARE ABANDONATA !" and DESCR stays as it was. True when saved.
#pragma once

#include <string>

#include "xbase/registry.h"

namespace services {

bool OP_XPARAM(const std::string& operation, const std::string& submemo, const std::string& title);

void register_param_edit_functions(xb::Registry& r);

}  // namespace services
