/*
 * Reduces STATION to a two-character id: "7" becomes "7 " and "NET12" becomes "12".
 */
#include "framework/services/station.h"
#include "xbase/blanks.h"

#include "platform/workstation.h"

namespace services {

std::string H_STATID() {
  std::string id = xb::rtrim(platform::env_or_empty("STATION"));
  if (id.empty()) return id;
  if (id.size() < 2) return id.append(2 - id.size(), ' ');
  return id.substr(id.size() - 2);
}

}  // namespace services
