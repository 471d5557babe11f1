/*
 * Clears a dead run's journal by rolling it back, either just before a new journalled save begins
 * or once at start-up.
 */
#include "framework/services/journal_recovery.h"

#include "framework/services/catalog.h"
#include "framework/services/journal.h"
#include "framework/services/netuse.h"
#include "framework/ui/messages.h"
#include "xbase/io/paths.h"
#include "xbase/runtime.h"

namespace services {

std::optional<bool> begin_journalled_save(const std::string& name) {
  // A false answer here concerns this process's own open transaction, which must not be rolled
  // back.
  if (transaction_open()) return H_BEGTRANSACTION(name);
  const std::optional<bool> begun = H_BEGTRANSACTION(name);
  if (!begun || *begun) return begun;
  const std::optional<bool> rolled_back = H_ROLLBACKTRANSACTION(name);
  if (!rolled_back || !*rolled_back) return false;
  return H_BEGTRANSACTION(name);
}

void recover_pending_journal() {
  const int slot = slot_of("jrn");
  if (!slot) return;
  const std::string name = "JUR_" + xb::rt().vars.get("H_APPLCODE").str_or();
  const std::string directory = catalog_entry(slot)->path;
  xb::FileSystem& fs = xb::rt().fs();
  if (!fs.exists(directory + name + ".JUR") || !fs.exists(xb::io::resolve_case(directory + name + ".DBF"))) return;
  const std::optional<bool> pending = H_EXISTTRANSACTION(name);
  if (!pending || !*pending) return;
  // roll_back reports a damaged journal instead of ending the program, so start-up goes on to the
  // message.
  if (access_regime() != 'R' && roll_back(name) == Rollback::Restored) return;
  ui::H_MESERR("Tranzactia " + name + " neterminata !", 0.0);
}

}  // namespace services
