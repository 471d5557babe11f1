// The run-time error handler (H_ERROR): the runtime's error block from
// start-up on. For every error the runtime raises it decides, in this
// order, the first rule that matches:
//
//   division or modulus by zero           the operation yields 0
//   open refused, NETERR already set      the open fails quietly
//   open refused: access denied, sharing  NETERR set, the open fails quietly
//     violation, network access denied
//   append lock failure                   NETERR set, the append fails quietly
//   lock failure that may be retried      tried again every half second with a
//                                         message on the help row; after ten
//                                         seconds the Reluare/Abandon question
//                                         (Abandon: fails quietly with NETERR)
//   create/open, file missing             H_END(1, "Fisierul NAME NU exista !")
//   create/open, directory missing        H_END(1, "Subdirectorul NAME NU exista !")
//   open, too many open files             H_END(1, the message on file handles)
//   create/open, access denied            H_END(1, "Acces nepermis in retea. (name)")
//   printer error that may be retried     the printer question (below)
//   anything else                         H_END(3, the error's description
//                                         and the stored text's site, when one
//                                         runs: error_site.h)
//
// "Fails quietly" and "tried again" only apply to errors whose operation
// allows them (the error's canDefault / canRetry); otherwise the rule is
// passed over. A failure the program cannot go on from ends it with code 3
// and the routine lines ("Apelat din ...") from the routine where the error
// arose.
//
// Printer errors: the printing layer installs its own answer (its readiness
// test) with set_printer_error_answer(); until it does, the question
// " Imprimanta NEOPERATIONALA ! " with Reluare (try again) or Abandon (a
// break to the nearest recovery, with the error object as its value).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "xbase/error.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_ERROR: the answer to one error, as the runtime's error block gives it:
// a substitute value, true (retry) or false (fail quietly). Never returns
// for an error that ends the program.
xb::Value H_ERROR(const xb::Value& error_object);

// The text of the fatal end: " SUBSYSTEM/subcode  description: operation:
// file" and, for create and open errors, "  (Eroare DOS n)"; parts that are
// absent are left out. The file is named as on disk; every byte outside
// printable ASCII (in the file name: every control byte) is written \xNN.
std::string fatal_error_text(const xb::Error& e);
// `text` with control bytes, and unless `keep_high` bytes 0x7F-0xFF, as \xNN.
std::string escaped_text(std::string_view text, bool keep_high = false);

// Makes H_ERROR the running runtime's error block.
void install_error_handler();

// The printing layer's answer to a printer error that may be retried:
// true = try again; it may also break or end the program itself.
void set_printer_error_answer(std::function<bool(const xb::Error&)> answer);

// While an UnhandledErrorCatch lives, an error that would end the program
// through the last rule ("anything else") is thrown as UnhandledError
// instead, to a caller that can go on without the value it was computing (a
// parameter keeps its default). The other rules apply as always.
struct UnhandledError {
  xb::Error error;
};
class UnhandledErrorCatch {
 public:
  UnhandledErrorCatch();
  ~UnhandledErrorCatch();
  UnhandledErrorCatch(const UnhandledErrorCatch&) = delete;
  UnhandledErrorCatch& operator=(const UnhandledErrorCatch&) = delete;
};

// H_ERROR for stored expressions.
void register_error_handler_functions(xb::Registry& r);

}  // namespace services
