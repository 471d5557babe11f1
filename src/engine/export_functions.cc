/*
 * Makes the export steps callable from stored formulas. export_select runs fill, centralising and
 * external writing in that order, each only when its argument has the right type, and a fill that
 * gives up ends the chain. Setting and asking the no-search code both go to the storage kept with
 * the import functions, so export and import share one code.
 */
#include "engine/column_export.h"
#include "engine/export_functions.h"

#include <cctype>

#include "engine/engine_files.h"
#include "engine/export_fill.h"
#include "engine/operation_pass.h"
#include "xbase/compile.h"
#include "engine/external_export.h"
#include "engine/file_totals.h"
#include "engine/imports.h"
#include "engine/list_header.h"
#include "framework/services/end.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Args;
using xb::Value;


// OPEXPORTSEL(code, condition, list, format, file, fields); OPEXPORT has no
// condition.
Value export_select(const Value& code, const Value& condition, const Value& list, const Value& format, const Value& file,
                    const Value& fields) {
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int caller = areas.current_number();
  const std::string export_code = current_code();
  xb::PrivateFrame frame;
  frame.declare("X_FISEXP", Value(export_code));
  frame.declare("CODEXPORT", code.is_string() ? code : Value(""));
  // The filter is built here only when none is active, and only then dropped, so one that a
  // running operation has set survives the call.
  const bool own_filter = !operation_filter().active;
  if (own_filter) xb::eval_text("XOP_BLD_OBJ('CR')");
  // Without a code the existing content of the export file is kept and goes straight to the later
  // steps.
  if (code.is_string() && !fill_export_file(export_code, condition)) {
    if (own_filter) drop_operation_filter();
    areas.select(caller);
    if (xb::table::WorkArea* a = areas.current()) a->go_top();
    return Value(true);
  }
  if (list.is_string() || list.is_number()) centralise(export_code, list);
  if (format.is_string()) write_external({export_code, format.str(), file, fields});
  set_import_no_search_code("");
  if (own_filter) drop_operation_filter();
  areas.select(caller);
  if (xb::table::WorkArea* a = areas.current()) a->go_top();
  return Value(true);
}

}  // namespace

// One no-search code for the export and IMPI: it lives beside IMPI.
const std::string& no_search_code() { return import_no_search_code(); }
void set_no_search_code(const std::string& code) { set_import_no_search_code(code); }

void register_export_functions(xb::Registry& r) {
  r.add("OPEXPORTSEL", [](Args& a) { return export_select(a[0], a[1], a[2], a[3], a[4], a[5]); });
  r.add("OPEXPORT", [](Args& a) { return export_select(a[0], Value(), a[1], a[2], a[3], a[4]); });
  r.add("X_NOSEARCH", [](Args& a) {
    if (a.count() >= 2) {
      set_import_no_search_code(a.str(1));
      return Value(true);
    }
    // Only the code asked about is raised to upper case, so the stored one must already be in that
    // form to match.
    std::string code = a.str(0);
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Value(!no_search_code().empty() && no_search_code() == code);
  });
  r.add("CIMP", [](Args& a) { return column_operand(a[0]); });
  register_list_header_functions(r);
}

}  // namespace engine
