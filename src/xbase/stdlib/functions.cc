/*
 * Gathers the library's routine groups behind one call, in which each group adds its own routines
 * to the same registry.
 */
#include "xbase/functions.h"

#include "xbase/stdlib/support.h"

namespace xb {

void register_standard_functions(Registry& r) {
  stdlib::register_string_functions(r);
  stdlib::register_number_functions(r);
  stdlib::register_date_functions(r);
  stdlib::register_array_functions(r);
  stdlib::register_hash_functions(r);
  stdlib::register_codepage_functions(r);
  stdlib::register_misc_functions(r);
  stdlib::register_compression_functions(r);
}

}  // namespace xb
