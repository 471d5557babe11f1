#include "framework/services/fatal.h"

#include "xbase/error.h"
#include "xbase/registry.h"

namespace services {

// H_END shows the message, writes the log line and restores the screen, then
// throws ProgramEnd itself. It is reached by name until its module is linked
// here directly; the throw below only guards the promise never to return.
void end_program(int code, const std::string& message) {
  xb::call("H_END", {xb::Value(code), xb::Value(message)});
  throw xb::ProgramEnd{code};
}

}  // namespace services
