/*
 * Enters the service functions in the registry under the names they are called by: two directly,
 * the others through the registration function of their own module. A new module of this group
 * becomes callable by name once its function is added to the list.
 */
#include "framework/services/app_helpers.h"
#include "framework/services/automation.h"
#include "framework/services/external_commands.h"
#include "framework/services/external_file.h"
#include "framework/services/form_helpers.h"
#include "framework/services/mail.h"
#include "framework/services/external.h"
#include "framework/services/program_type.h"
#include "framework/services/select_delete.h"
#include "framework/services/table_operations.h"
#include "framework/services/tree_delete.h"
#include "framework/services/viewer_keys.h"
#include "framework/services/workstation_tool.h"

namespace services {

using xb::Args;
using xb::Value;

void register_external_functions(xb::Registry& r) {
  r.add("H_PROGTYPE", [](Args& a) { return Value(H_PROGTYPE(a.str(0))); });
  // Passes the argument on as a value, not as text like H_PROGTYPE, so X_DELTREE itself sees which
  // type it was given.
  r.add("X_DELTREE", [](Args& a) { return Value(X_DELTREE(a[0])); });
  register_app_helper_functions(r);
  register_external_command_functions(r);
  register_mail_functions(r);
  register_automation_functions(r);
  register_table_operation_functions(r);
  register_workstation_tool_functions(r);
  register_form_helper_functions(r);
  register_viewer_key_functions(r);
  register_select_delete_functions(r);
  register_external_file_functions(r);
}

}  // namespace services
