/*
 * Makes the catalog editors' windows, picks and count refresh callable by name from stored
 * expressions. The entries turn texts into the single letters and integers that the C++ functions
 * take, and hand other arguments on as Values. The formula editor adds its own names through
 * register_formula_editor_functions.
 */
#include "engine/register_catalog_editors.h"

#include "engine/field_reference_pick.h"
#include "engine/field_window.h"
#include "engine/register_formula_editor.h"
#include "engine/tfl_marks.h"
#include "engine/tfl_pick.h"
#include "engine/tfl_rules.h"
#include "engine/tfl_window.h"

namespace engine {

namespace {

// Reduces an operation or kind to its letter, "GOLIRE" to 'G'; an empty text gives a blank, not
// the null character.
char first_letter(const std::string& s) { return s.empty() ? ' ' : s[0]; }

}  // namespace

void register_catalog_editor_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("OP_CMPS", [](Args&) { return Value(OP_CMPS()); });
  r.add("HLP_CMPS", [](Args& a) { return Value(HLP_CMPS(a[0], a[1], a[2], a[3], a[4])); });
  // CMPS_OPER(operation, kind, source, destination): "GOLIRE" empties.
  r.add("CMPS_OPER", [](Args& a) {
    // A source or destination that is not given is passed as 0.
    return Value(CMPS_OPER(first_letter(a.str(0)), first_letter(a.str(1)), static_cast<int>(a.integer(2, 0)),
                           static_cast<int>(a.integer(3, 0))));
  });
  r.add("HLP_RN", [](Args& a) { return Value(HLP_RN(a.str(0), a[1], a[2], a[3])); });
  r.add("OP_TFL", [](Args& a) { return Value(OP_TFL(a[0])); });
  // Around the append of a new definition: always succeed, do nothing.
  r.add("TFL_RELLOCK", [](Args&) { return Value(true); });
  r.add("TFL_RELUPD", [](Args&) { return Value(true); });
  // Answers nil, where the two entries before it answer true.
  r.add("TFL_RELUNLOCK", [](Args&) { return Value(); });
  r.add("HLP_TFL", [](Args& a) { return Value(HLP_TFL(a[0], a[1], a[2], a[3], a[4])); });
  r.add("TFL_REFR", [](Args&) { return Value(refresh_definition_counts()); });
  r.add("TFL_AFNCOL", [](Args& a) {
    return Value(TFL_AFNCOL(first_letter(a.str(0)), static_cast<int>(a.integer(1, 0))));
  });
  register_formula_editor_functions(r);
  r.add("TFL_AFLAT", [](Args& a) { return Value(TFL_AFLAT(first_letter(a.str(0)), static_cast<int>(a.integer(1, 0)))); });
}

}  // namespace engine
