// VARMOLT: economic and financial statements.
#include "xbase/functions.h"
#include "xbase/runtime.h"

int main(int, char**) {
  xb::register_runtime_functions(*xb::process_registry());
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  try {
    return 0;
  } catch (const xb::ProgramEnd& end) {
    return end.code;
  }
}
