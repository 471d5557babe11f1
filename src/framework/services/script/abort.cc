/*
 * Ends a script run by throwing an xb::Break whose value is a private object holding the status.
 * ABANDON does its optional cleanup first and then goes through abort_run, which throws only while
 * a run is current; abandon_status reads the status back from the caught value.
 */
#include "framework/services/script/abort.h"

#include "framework/services/script/message_window.h"
#include "framework/services/script/run_state.h"
#include "framework/ui/form/state.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services::script {

namespace {

// Being local to this file, the type can be recognised elsewhere only through abandon_status.
class Abandon final : public xb::Object {
 public:
  explicit Abandon(std::string s) : status(std::move(s)) {}
  std::string class_name() const override { return "ABANDON"; }
  std::string status;
};

}  // namespace

void abort_run(const std::string& status) {
  ENDMSG();
  if (!current_run()) return;
  throw xb::Break{xb::Value(std::static_pointer_cast<xb::Object>(std::make_shared<Abandon>(status)))};
}

bool ABANDON(const std::string& mode, const std::string& status) {
  // The test is case-sensitive: "XC" closes the tables, "c" does not.
  if (mode.find('C') != std::string::npos) {
    xb::table::WorkAreas& areas = xb::table::work_areas();
    areas.close_all();
    areas.select(1);
    ui::form::form_state().format_block = xb::Value();
  }
  abort_run(status);
  // Reached only outside a run, since abort_run throws inside one.
  return false;
}

std::optional<std::string> abandon_status(const xb::Value& v) {
  if (!v.is_object()) return std::nullopt;
  if (const auto* a = dynamic_cast<const Abandon*>(v.object().get())) return a->status;
  return std::nullopt;
}

}  // namespace services::script
