#include "framework/services/register.h"

#include "framework/services/company.h"
#include "framework/services/directories.h"
#include "framework/services/paths.h"
#include "print/submemo.h"

namespace services {

void register_service_functions(xb::Registry& r) {
  register_company_functions(r);
  register_path_functions(r);
  register_directory_functions(r);
  print::register_submemo_functions(r);
}

}  // namespace services
