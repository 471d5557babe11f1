/*
 * Gathers the registration of the service modules in one function, which hands the same registry
 * to each module's own register function in turn. Those functions add the entries, as
 * register_record_hash_functions does for "H_GETREC", "H_PUTREC" and "H_CLONEREC", so names and
 * argument handling stay with the module and this code knows neither. Nothing is returned or
 * checked between the calls.
 */
#include "framework/services/register.h"

#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/date_tools.h"
#include "framework/services/dir_dbf.h"
#include "framework/services/directories.h"
#include "framework/services/end.h"
#include "framework/services/event_log.h"
#include "framework/services/external.h"
#include "framework/services/foreign.h"
#include "framework/services/gcmd.h"
#include "framework/services/gcmd_pick_list.h"
#include "framework/services/journal.h"
#include "framework/services/locking.h"
#include "framework/services/lookup.h"
#include "framework/services/netuse.h"
#include "framework/services/param_edit.h"
#include "framework/services/params.h"
#include "framework/services/number_tools.h"
#include "framework/services/paths.h"
#include "framework/services/record_hash.h"
#include "framework/services/script/prg_exec.h"
#include "framework/services/table_access.h"
#include "framework/services/text_channels.h"
#include "framework/services/text_tools.h"
#include "framework/services/submemo.h"
#include "xbase/net/functions.h"

namespace services {

// A new service module needs its header included above and its call added here; compiling it in is
// not enough for this function to register it. The registry is borrowed for the calls and changed
// in place.
void register_service_functions(xb::Registry& r) {
  register_end_functions(r);
  // Comes from the runtime's xb::net namespace, not from services, but fills the same registry.
  xb::net::register_net_functions(r);
  register_netuse_functions(r);
  register_catalog_functions(r);
  register_table_access_functions(r);
  register_locking_functions(r);
  register_lookup_functions(r);
  register_foreign_functions(r);
  register_record_hash_functions(r);
  register_event_log_functions(r);
  register_journal_functions(r);
  register_param_functions(r);
  register_param_edit_functions(r);
  register_gcmd_functions(r);
  register_gcmd_pick_list_functions(r);
  script::register_script_functions(r);
  register_company_functions(r);
  register_date_tool_functions(r);
  register_number_tool_functions(r);
  register_text_tool_functions(r);
  register_path_functions(r);
  register_directory_functions(r);
  register_text_channel_functions(r);
  register_dir_dbf_functions(r);
  services::register_submemo_functions(r);
  register_external_functions(r);
}

}  // namespace services
