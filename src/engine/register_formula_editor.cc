/*
 * Makes the formula editor's windows, file choices and print routines callable by name from stored
 * expressions, converting the fixed-size export titles to and from runtime arrays on the way.
 */
#include "engine/register_formula_editor.h"

#include <vector>

#include "engine/formula_catalog_reads.h"
#include "engine/formula_form.h"
#include "engine/formula_window.h"

namespace engine {

namespace {

xb::Value formula_titles_value(const ExportTitles& titles) {
  std::vector<xb::Value> out;
  for (const std::string& t : titles) out.emplace_back(t);
  return xb::Value(xb::make_array(std::move(out)));
}

ExportTitles formula_titles_of(const xb::Value& v) {
  ExportTitles titles;
  if (!v.is_array()) return titles;
  // Stops at the shorter of the two: extra items are dropped, titles without an item stay empty,
  // and an item that is no string goes through str_or.
  for (std::size_t i = 0; i < titles.size() && i < v.arr().size(); ++i) titles[i] = v.arr().items[i].str_or();
  return titles;
}

}  // namespace

void register_formula_editor_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("OP_CMPF", [](Args& a) { return Value(OP_CMPF(a[0], a[1])); });
  r.add("CMPF_WFILE", [](Args& a) { return CMPF_WFILE(a[0].logical_or(false)); });
  r.add("CMPE_WFILE", [](Args&) { return CMPE_WFILE(); });
  r.add("CMPE_GETTITLE", [](Args& a) { return formula_titles_value(CMPE_GETTITLE(a.str(0), a[1].logical_or(false))); });
  r.add("CMPF_PRINT", [](Args& a) { return Value(CMPF_PRINT(a.str(0))); });
  r.add("CMPF_FPRINT", [](Args& a) { return Value(CMPF_FPRINT(a.str(0))); });
  r.add("CMPF_EPRINT", [](Args& a) {
    std::string text;
    // There are two results: the function fills text, which goes back by reference in the second
    // argument, and returns the value the expression gets.
    const std::string tipf = CMPF_EPRINT(formula_titles_of(a[0]), text);
    a.set(1, Value(text));
    return Value(tipf);
  });
}

}  // namespace engine
