/*
 * Binds the names that stored expressions call to the engine's routines for file entry, the file
 * window, the record screens and the lookups. The lambdas unpack positional arguments, supply
 * defaults for some numbers, call into the engine and wrap the outcome as a runtime value. Nothing
 * of the engine runs at registration. BLDCOLO and VF_SAL also hand results back through their
 * arguments, so the argument positions are part of their contract with the stored texts.
 */
#include "engine/register_screens.h"

#include "engine/delete_references.h"
#include "engine/engine_files.h"
#include "engine/entry.h"
#include "engine/file_window.h"
#include "engine/lookup_window.h"
#include "engine/menu_description.h"
#include "engine/n8_lookup.h"
#include "engine/field_ids.h"
#include "engine/operation_menus.h"
#include "engine/record_fields.h"
#include "engine/record_screens.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"

namespace engine {

void register_screen_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  // Registered together: with the names from the catalog the shell enables
  // the notes file, which is then entered through OP_SAL.
  r.add("SAL_GETNAMEXFIS", [](Args& a) { return Value(file_names(a[0])); });
  r.add("OP_SAL", [](Args& a) { return run_engine_file(a[0], a[1], a[2], a[3]); });
  r.add("PULLDWNOP", [](Args& a) { return Value(engine_pull_down(static_cast<int>(a.integer(0, 0)))); });
  r.add("SAL_ALL", [](Args&) { return Value(run_file_window()); });
  r.add("EXISTSPULLDWN", [](Args&) { return Value(menu_letters()); });
  // Answers true whatever is asked, since the arguments are not looked at.
  r.add("SAL_OPTEXIST", [](Args&) { return Value(true); });
  r.add("SAL_VIEW", [](Args& a) { return Value(view_record(a.str(0), a.str(1))); });
  r.add("SAL_EDIT", [](Args& a) {
    return Value(edit_record(static_cast<int>(a.integer(0, 1)), a.str(1), a.str(2)));
  });
  r.add("SAL_ADD", [](Args& a) { return Value(add_records(static_cast<int>(a.integer(0, 1)), a.str(1), a.str(2))); });
  r.add("SAL_DELETE", [](Args& a) { return Value(delete_record(a.str(0), a.str(1))); });
  // The routine has no result, so an empty value goes back and the calling expression sees NIL.
  r.add("SAL_INIT", [](Args&) {
    init_fields();
    return Value();
  });
  r.add("SAL_READ", [](Args&) {
    read_fields();
    return Value();
  });
  r.add("SAL_WRITE", [](Args&) {
    write_fields();
    return Value();
  });
  r.add("SAL_COPY", [](Args& a) {
    copy_carried(static_cast<int>(a.integer(0, 0)));
    return Value();
  });
  // The menu works on the window passed in; without an array argument it falls back to the active
  // window.
  r.add("SAL_X_F10", [](Args& a) { return Value(screens_menu(a[0].is_array() ? a[0] : ui::active_window())); });
  r.add("HLP_SAL", [](Args& a) {
    return Value(lookup_engine_file(xb::trim(a.str(0)), a[1], a[2], a[3], a[4], a[5]));
  });
  r.add("HLP_N8", [](Args& a) { return Value(lookup_n8(a[0], a[1], a[2], a[3])); });
  r.add("BLDMENU", [](Args& a) { return menu_from_description(a[0]); });
  r.add("SAL_READNIVC", [](Args&) { return Value(engine_level()); });
  // Both texts are upper-cased, so the test ignores case; only the name is trimmed, the key is
  // searched as given.
  r.add("ISFLD", [](Args& a) {
    std::string name = xb::trim(a.str(0)), key = a.str(1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Value(contains_field_id(key, name));
  });
  r.add("BLDCOLO", [](Args& a) {
    // The browse's column list (by reference) receives the window's columns.
    const Value columns = browse_columns(xb::trim(a.str(0)), xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value());
    // An array the caller already holds gets its items replaced in place, so whoever shares that
    // array sees the new columns; any other argument is overwritten with the new array.
    if (a[1].deref().is_array()) {
      a[1].deref().arr().items = columns.arr().items;
    } else {
      a.set(1, columns);
    }
    return Value(true);
  });
  r.add("VAL_DEL", [](Args&) { return Value(references_allow_delete()); });
  // Arguments 2 and 3 are set whether or not the record is found. The message is delivered only
  // when argument 4 is an array with at least one element.
  r.add("VF_SAL", [](Args& a) {
    const RecordLookup l = record_exists(xb::trim(a.str(0)), a[1]);
    a.set(2, Value(std::string()));
    a.set(3, Value(l.counter));
    if (a[4].is_array() && a[4].arr().size() >= 1) a[4].arr().items[0] = Value(l.message);
    return Value(l.found);
  });
}

}  // namespace engine
