/*
 * Binds the C++ print routines to the names under which stored expressions call them. Each entry
 * is a small adapter that takes its arguments out of xb::Args by position, calls the routine and
 * wraps the result in a Value. Entries whose routine yields nothing return NIL. The last function
 * runs the registration of the whole module, the job entries defined here included, against one
 * registry.
 */
#include "print/register.h"

#include "print/edit_file.h"
#include "print/escape_text.h"
#include "print/inlist.h"
#include "print/list_driver.h"
#include "print/print_dialog.h"
#include "print/type_tables.h"
#include "print/job.h"
#include "print/print_object.h"
#include "print/print_utility.h"
#include "print/report.h"
#include "framework/ui/strline.h"
#include "print/tdoc.h"
#include "print/viewer/text_window.h"
#include "print/xlsxml.h"

namespace print {

using xb::Value;

namespace {

// The print object of an argument, or the current one.
std::optional<PrintObject> object_arg(const xb::Args& a, std::size_t i) {
  if (std::optional<PrintObject> o = PrintObject::of(a[i])) return o;
  return std::nullopt;
}

}  // namespace

// Where an entry needs a print object and object_arg finds none, the routine is not called and the
// expression gets a neutral result instead: false, 0, an empty text or NIL. The optional must be
// tested before it is dereferenced, which the && and ?: forms do.
void register_job_functions(xb::Registry& r) {
  r.add("H_BEGPRINT", [](xb::Args& a) {
    std::optional<PrintObject> o = object_arg(a, 0);
    return Value(o && H_BEGPRINT(*o));
  });
  r.add("H_ENDPRINT", [](xb::Args& a) {
    if (std::optional<PrintObject> o = object_arg(a, 0)) H_ENDPRINT(*o);
    return Value();
  });
  r.add("H_NEWPG", [](xb::Args& a) {
    std::optional<PrintObject> o = object_arg(a, 0);
    // A fourth argument is read only when the call has one; otherwise NIL stands in for it.
    return Value(o && H_NEWPG(*o, a[1], a.logical(2), a.count() > 3 ? a[3] : Value()));
  });
  r.add("H_EJECT", [](xb::Args& a) {
    if (std::optional<PrintObject> o = object_arg(a, 0)) H_EJECT(*o);
    return Value();
  });
  r.add("H_PDEVOUT", [](xb::Args& a) {
    H_PDEVOUT(a[0], a.str(1), a.logical(2));
    return Value();
  });
  // The optional is handed on as it is, so H_PDEVICE itself deals with a call that has no object.
  r.add("H_PDEVICE", [](xb::Args& a) { return Value(H_PDEVICE(a[0], a[1], object_arg(a, 2))); });
  r.add("H_NULPRN", [](xb::Args&) { return Value(H_NULPRN()); });
  r.add("H_PRNSTATUS", [](xb::Args& a) { return Value(H_PRNSTATUS(a[0])); });
  r.add("H_PRINTTEST", [](xb::Args& a) { return Value(H_PRINTTEST(a.logical(0))); });
  r.add("H_PRINTWCB", [](xb::Args& a) {
    if (std::optional<PrintObject> o = object_arg(a, 0)) H_PRINTWCB(*o);
    return Value();
  });
  r.add("H_PRINISEQ", [](xb::Args& a) {
    std::optional<PrintObject> o = object_arg(a, 0);
    return Value(o ? H_PRINISEQ(*o) : std::string());
  });
  r.add("H_PGOFFSET", [](xb::Args& a) {
    std::optional<PrintObject> o = object_arg(a, 0);
    return Value(o ? H_PGOFFSET(*o) : 0);
  });
  r.add("H_STESCSECV", [](xb::Args& a) {
    H_STESCSECV(a[0], a.logical(1, true));
    return Value();
  });
  r.add("H_ESCSECV", [](xb::Args& a) {
    if (std::optional<PrintObject> o = object_arg(a, 0)) H_ESCSECV(*o, a.str(1));
    return Value();
  });
  r.add("H_TEXTATTR", [](xb::Args& a) {
    H_TEXTATTR(a.str(0));
    return Value();
  });
}

void register_print_functions(xb::Registry& r) {
  register_print_object_functions(r);
  register_job_functions(r);
  register_inlist_functions(r);
  register_print_utility_functions(r);
  register_edit_file_functions(r);
  ui::register_strline_functions(r);
  register_escape_text_functions(r);
  register_type_table_functions(r);
  register_print_dialog_functions(r);
  register_list_driver_functions(r);
  register_report_functions(r);
  register_xlsxml_functions(r);
  register_tdoc_functions(r);
  viewer::register_viewer_functions(r);
}

}  // namespace print
