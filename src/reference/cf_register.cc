/*
 * Makes the reference routines callable by name from stored expressions. Each entry is a thin
 * adapter: it takes values from the argument list, calls the C++ routine, writes results back into
 * the caller's arguments by position and returns the main answer. Look-ups and evaluations depend
 * on the tables already being open, since nothing here opens them. The three screens add their own
 * entries to the same registry at the end.
 */
#include "reference/cf_register.h"

#include <optional>

#include "framework/ui/messages.h"
#include "reference/cf_lookups.h"
#include "reference/constants.h"
#include "reference/constants_pick.h"
#include "reference/constants_screen.h"
#include "reference/intervals_screen.h"
#include "reference/dictionary_pick.h"
#include "reference/dictionary_screen.h"
#include "reference/dictionary_lookup.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using xb::Args;
using xb::Value;

// The error of an evaluation: to the caller's argument when given, else on
// the message row, waiting for a key.
void report_constants_error(Args& a, std::size_t index, const std::string& error) {
  // A caller that passed the argument gets the text even when it is empty, so an error left there
  // by an earlier call is cleared.
  if (a.count() > index) {
    a.set(index, Value(error));
  } else if (!error.empty()) {
    ui::H_MESERR(error, 0.0);
  }
}

void register_reference_lookup(xb::Registry& r, const char* name, bool funi) {
  r.add(name, [funi](Args& a) {
    // The name is emptied before the key is checked, so the caller's argument is set on both
    // paths; a key that is not text gives false and counter 0.
    a.set(1, Value(std::string()));
    if (!a[0].is_string()) {
      a.set(2, Value(0));
      return Value(false);
    }
    const CfLookup found = funi ? VF_FUNI(a[0].str()) : VF_CF(a[0].str());
    a.set(2, Value(found.counter));
    return Value(found.found);
  });
}

// The area may be given by number or by alias; another type gives null, which CF_FUNI_PICT's entry
// turns into an empty picture.
xb::table::WorkArea* picture_area(const Value& area) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  if (area.is_number()) return w.find(static_cast<int>(area.num()));
  if (area.is_string()) return w.find(area.str());
  return nullptr;
}

}  // namespace

void register_reference_functions(xb::Registry& r) {
  r.add("COFCT", [](Args& a) {
    std::string error;
    const Value v = COFCT(a[0], a[1], a[2], error);
    report_constants_error(a, 3, error);
    return v;
  });
  r.add("CODICT", [](Args& a) {
    std::optional<std::string> name;
    std::string error;
    const Value v = CODICT(a[0], name, error);
    // The name is filled in only for a type D constant, so for other types the caller's variable
    // keeps its value.
    if (name) a.set(1, Value(*name));
    report_constants_error(a, 2, error);
    return v;
  });
  r.add("FUNI_DIRCALC", [](Args& a) {
    double value = 0;
    // This text stands only when the code is not a string: the && then skips FUNI_DIRCALC, which
    // otherwise clears the message first.
    std::string message = "apel eronat !";
    // An empty type is passed as a blank, because there is no first character to take from it.
    const bool ok = a[0].is_string() &&
                    FUNI_DIRCALC(a[0].str(), a[1].str_or(" ").empty() ? ' ' : a[1].str_or(" ")[0], a[2], value,
                                 message);
    a.set(3, Value(value));
    a.set(4, Value(message));
    return Value(ok);
  });
  r.add("FUNI_INVCALC", [](Args& a) {
    double tax = 0, gross = 0;
    std::string message;
    // The arguments go in unchecked because FUNI_INVCALC tests their types itself and answers with
    // a message.
    const bool ok = FUNI_INVCALC(a[0], a[1], tax, gross, message);
    a.set(2, Value(tax));
    a.set(3, Value(gross));
    a.set(4, Value(message));
    return Value(ok);
  });
  register_reference_lookup(r, "VF_CF", false);
  register_reference_lookup(r, "VF_FUNI", true);
  r.add("VF_DICT", [](Args& a) {
    if (!a[0].is_string()) {
      a.set(1, Value(std::string()));
      a.set(2, Value(0));
      return Value(false);
    }
    const DictLookup found = VF_DICT(a[0].str());
    a.set(1, Value(found.name));
    a.set(2, Value(found.counter));
    return Value(found.found);
  });
  // Pure, since the answer depends on the type letter alone and reads no table.
  r.add("CF_NUME", [](Args& a) { return Value(CF_NUME(a[0].str_or())); }, xb::Purity::Pure);
  r.add("CF_FUNI_PICT", [](Args& a) {
    xb::table::WorkArea* area = picture_area(a[0]);
    return Value(area ? CF_FUNI_PICT(*area, a[1].str_or(), a[2].str_or()) : std::string());
  });
  r.add("DICT_NDEN", [](Args&) { return Value(DICT_NDEN()); });
  r.add("DICT_LDEN", [](Args&) { return Value(DICT_LDEN()); });
  r.add("HLP_CF", [](Args& a) { return Value(HLP_CF(a[0], a[1], a[2], a[3])); });
  r.add("HELP_DICT", [](Args& a) { return Value(HELP_DICT(a[0])); });
  r.add("X_F10OP", [](Args& a) { return Value(X_F10OP(a[0], a[1])); });
  r.add("HLP_DICTR", [](Args& a) { return Value(HLP_DICTR(a[0], a[1], a[2], a[3], a[4])); });
  for (const char* hook : {"CF_RELLOCK", "CF_RELUPD", "CF_RELUNLOCK"}) {
    r.add(hook, [](Args&) { return Value(true); });
  }
  register_constants_screen(r);
  register_intervals_screen(r);
  register_dictionary_screen(r);
}

}  // namespace reference
