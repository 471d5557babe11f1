/*
 * Prepares a run: opens the tables it lacks, asks for access and unpacks the statement codes. The
 * data layer is reached by routine name through the registry, so a program without those routines
 * still works with tables it opened itself. state_ is handed to both the opening and the closing
 * routine and ties the two together.
 */
#include "formula/extraction/run_tables.h"

#include "framework/services/catalog.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace formula::extraction {
namespace {

bool has_routine(std::string_view name) { return xb::rt().registry->find(name) != nullptr; }

}  // namespace

bool RunTables::open(std::initializer_list<const char*> aliases) {
  // The caller's work area stays current: an open selects the table's.
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int current = areas.current_number();
  bool opened = true;
  for (const char* alias : aliases) {
    // Skipped before H_USEALIAS sees state_, so the destructor doesn't close a table the caller
    // had open.
    if (areas.find(alias)) continue;
    opened = has_routine("H_USEALIAS") &&
             xb::call("H_USEALIAS", {xb::Value(alias), xb::Value(state_)}).logical_or(false);
    // Tables opened before the failure stay open until the destructor.
    if (!opened) break;
  }
  areas.select(current);
  return opened;
}

bool RunTables::open_constants() {
  if (!services::slot_of("cf") || !services::slot_of("funi")) return true;
  return open({"cf", "funi"});
}

RunTables::~RunTables() {
  if (!state_->items.empty() && has_routine("H_CLOSEALIAS")) {
    // An error is swallowed, because an exception must not leave a destructor.
    xb::protect([&] { xb::call("H_CLOSEALIAS", {xb::Value(), xb::Value(state_)}); }, [](const xb::Value&) {});
  }
}

bool access_allowed(const char* operation) {
  if (!has_routine("X_ACCESTEST")) return true;
  // An answer that is not a logical value counts as a refusal.
  return xb::call("X_ACCESTEST", {xb::Value(operation)}).logical_or(false);
}

std::vector<std::string> statement_codes(const xb::Value& codes) {
  std::vector<std::string> out;
  // The argument may come by reference. Anything but an array or a string gives an empty list.
  const xb::Value& v = codes.deref();
  if (v.is_array()) {
    for (const xb::Value& code : v.arr().items) out.push_back(code.str_or());
  } else if (v.is_string()) {
    out.push_back(v.str());
  }
  return out;
}

}  // namespace formula::extraction
