/*
 * Gives a field a new id in the data table, in its catalog row and in the places that refer to it.
 * The interactive part checks the field, asks for the new id and has it confirmed; rename_field()
 * then does the work under locks on the three catalogs and the log. The data table is changed
 * first, then the row, then the references, and if the references are refused the first two steps
 * are taken back. The files' descriptors are reset around the change. An empty answer means there
 * is no message to show.
 */
#include "engine/field_rename.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "engine/field_references.h"
#include "engine/field_restructure.h"
#include "engine/field_save.h"
#include "engine/field_validators.h"
#include "framework/services/catalog.h"
#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;
using xb::table::WorkArea;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can have.
std::string rename_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The file locks of the three catalogs and the log's, released in reverse.
class CatalogLocks {
 public:
  // Each catalog is selected before H_FILLOCK is called, and the caller's area is selected again
  // afterwards. On a failure the locks already taken stay in the list, and the destructor releases
  // them.
  bool take() {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int was = w.current_number();
    for (const char* alias : {"cmps", "cmpf", "tfl"}) {
      WorkArea* a = w.find(alias);
      if (a == nullptr) break;
      w.select(w.number_of(alias));
      if (!services::H_FILLOCK()) break;
      locked_.push_back(a);
    }
    w.select(was);
    // Fewer than three means a catalog was not open or not locked; the log is then not locked
    // either.
    if (locked_.size() != 3) return false;
    log_ = services::H_LOGLOCK();
    return log_;
  }
  ~CatalogLocks() {
    if (log_) services::H_LOGUNLOCK();
    for (auto it = locked_.rbegin(); it != locked_.rend(); ++it) (*it)->unlock();
  }

 private:
  std::vector<WorkArea*> locked_;
  bool log_ = false;
};

// The catalog's row of the id, current; false when none.
bool stand_on(WorkArea& cmps, std::string_view id) {
  // Moves the table: it stays in order 1, and after a miss the old record is lost, so a caller
  // that needs it must save the record number.
  cmps.set_order(1);
  // With soft seek on, a missing id would leave the table on the next higher one, a different
  // field.
  xb::SettingGuard exact(xb::rt().settings.softseek, false);
  return cmps.seek(Value(xb::padded(id, 6)));
}

// Restructures the data table to the catalog's fields with one id replaced, and answers the
// problem or "". The area current at the call is selected again at the end.
std::string table_rename(const std::string& code, const std::string& from, const std::string& to) {
  std::vector<FieldShape> fields = catalog_field_shapes(code);
  for (FieldShape& f : fields)
    if (xb::rtrim(f.id) == xb::rtrim(from)) f.id = xb::padded(to, 6);
  // The new id can belong in another place: with AB01, AB03 and AB05, renaming AB01 to AB04 gives
  // AB03, AB04, AB05.
  std::stable_sort(fields.begin(), fields.end(), [](const FieldShape& x, const FieldShape& y) { return x.id < y.id; });
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  std::string problem;
  {
    // The table is set aside just for this block; the guard ends before the caller's area is
    // selected again.
    const DataTableAside aside(code);
    problem = CMPS_SALSTR(code, DataTableChange{fields, from, to});
  }
  w.select(was);
  return problem;
}

void reset_every_file() {
  for (int n = 1; n <= file_count(); ++n) file_entry(n).set_descriptors(Value());
}

}  // namespace

// Tells whether an index key of the file's table uses the field. The keys are expressions over
// column names, so the id is turned into its column name and sought as a whole token.
bool CMPS_ISIKEY(std::string_view code, std::string_view id) {
  const std::string alias = rename_lower(code);
  if (!services::slot_of(alias)) return false;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  bool found = false;
  const auto scan = [&](WorkArea& a) {
    for (int n = 1; n <= a.order_count(); ++n) {
      found = found || contains_field_id(a.order_key(n), field_column(xb::rtrim(id)));
    }
  };
  // A table already open is read where it stands and stays open. Otherwise it is opened for
  // reading and closed again; if it cannot be opened, the answer is false.
  if (WorkArea* open = w.find(alias)) {
    scan(*open);
  } else {
    services::TableUse use;
    if (use.open(Value(alias), "R")) {
      if (WorkArea* a = w.find(alias)) scan(*a);
    }
    use.close();
  }
  w.select(was);
  return found;
}

std::string rename_field(std::string_view old_in, std::string_view new_in) {
  // Both ids are brought to 6 characters, the width used for COMP and its key; the first two are
  // the code of the file.
  const std::string from = xb::padded(xb::rtrim(old_in), 6), to = xb::padded(xb::rtrim(new_in), 6);
  const std::string code = from.substr(0, 2);
  WorkArea* cmps = xb::table::work_areas().find("cmps");
  // The row is sought again because another user may have changed or removed it while the form was
  // open.
  if (cmps == nullptr || !stand_on(*cmps, from)) return "Modificari de alt utilizator. MODIFICARE ABANDONATA !";
  // Held until the function returns, on the failure paths too, so putting things back also happens
  // under the locks.
  CatalogLocks locks;
  if (!locks.take()) return "";  // the lock's own question said so
  const services::LogEntryGuard entry;
  std::string text = "Modificare cod cimp (";
  text.append(xb::rtrim(from)).append(" --> ").append(xb::rtrim(to)).append(")");
  // Opens the log entry; the matching ">" is written at the end of a successful rename, so an
  // entry without it marks one that did not complete.
  services::H_LOG("<", Value(false), text, Value("cmps"));
  reset_every_file();
  // The table comes first: if it cannot be changed, this function has not yet written to the
  // catalogs and can simply return.
  if (std::string problem = table_rename(code, from, to); !problem.empty()) return problem;
  const auto set_id = [&](const std::string& id) {
    // The row is sought under the id it has now, which is the other one: `from` when the new id is
    // set, `to` when the old one is put back.
    stand_on(*cmps, xb::rtrim(id) == xb::rtrim(to) ? from : to);
    cmps->put(cmps->field_index("COMP"), Value(id));
    cmps->commit();
  };
  set_id(to);
  const RenameOutcome out = rename_field_references(from, to);
  if (!out.too_long.empty()) {
    // Put back: the row, then the table.
    set_id(from);
    table_rename(code, to, from);
    reset_every_file();
    return out.too_long;
  }
  // rename_field_references() writes but does not commit, so all three catalogs are committed
  // here, still under their locks.
  for (const char* alias : {"cmps", "cmpf", "tfl"}) {
    if (WorkArea* a = xb::table::work_areas().find(alias)) a->commit();
  }
  reset_every_file();
  services::H_LOG(">", Value(false), text, Value("cmps"));
  return "";
}

// Answers true on each path, whether or not a field was renamed; a refusal is shown as a message.
bool field_rename() {
  if (!ui::tables::has_record("cmps")) return true;
  WorkArea& cmps = xb::table::aliased_table("cmps");
  // Copied, since the table moves during the checks and the row's own id changes before these
  // texts are last used.
  const std::string old_id = std::string(cmps.raw(cmps.field_index("COMP")));
  const std::string name = xb::rtrim(cmps.raw(cmps.field_index("DENUM")));
  const std::string code = current_code();
  if (cmps.get(cmps.field_index("REZ")).logical_or(false)) {
    ui::H_MESERR("Cimp rezervat. Codul nu poate fi modificat !", 0.0);
    return true;
  }
  // The index keys are not among the texts the rename rewrites, so a field used in one is refused.
  if (CMPS_ISIKEY(code, old_id)) {
    ui::H_MESERR("Cimp referit din expresiile cheilor de index !", 0.0);
    return true;
  }
  xb::PrivateFrame frame{"CMPS_NOU"};
  // The form starts with the file's code and blanks, for example "AB" and four blanks. The
  // variable is private and ends with this function.
  xb::rt().vars.assign("CMPS_NOU", Value(xb::padded(code, 6)));
  ui::form::FormItems f;
  f.say(0, 2, "Cimpul: " + xb::rtrim(old_id) + " --> " + name);
  f.say(2, 2, "Vechiul cod referit in formulele din descrierile de cimpuri,");
  f.say(3, 2, "formule de calcul si operatii/ferestre/liste, va fi inlocuit");
  f.say(4, 2, "cu cel nou.");
  f.say(6, 2, "ATENTIE ! Operatie critica, in caz de incident restaurati !");
  f.say(8, 2, "Cod vechi: " + old_id);
  f.say(9, 2, "Cod nou:");
  f.field(9, 13, ui::form::variable_block("CMPS_NOU"), "CMPS_NOU", "@!", 1, [code] {
    const std::string id = xb::rt().vars.get("CMPS_NOU").str_or();
    WorkArea& a = xb::table::aliased_table("cmps");
    // The search for the new id moves the table, so the record is noted and put back; the field
    // being renamed has to stay current. Leaving the old id in the form is refused as well,
    // because it is found.
    const std::uint32_t at = a.recno();
    const bool exists = stand_on(a, id);
    a.go_to(at);
    if (exists) return std::string("Cod componenta existent !");
    return field_id_message(id, code, false);
  });
  const Value form = f.window("MODIFICARE COD CIMP", 5, 8, 18, 73);
  const Value done = ui::H_POPUPWINDOW(form);
  if (!done.logical_or(false)) return true;
  std::string answer = "D";
  if (!ui::H_MESQRY("Modificati ? [D/N] : ", "DN", answer) || answer != "D") return true;
  ui::H_MESHLP("Asteptati !");
  const std::string problem = rename_field(old_id, xb::rt().vars.get("CMPS_NOU").str_or());
  ui::H_MESHLP("");
  // The text is empty after a rename and also when the locks were not obtained, where the lock
  // routine has already spoken.
  if (!problem.empty()) ui::H_MESERR(problem, 0.0);
  const Value browse = ui::tables::window_browse();
  // After a rename "cmps" stands on the renamed row, so the browse is placed on it, even though
  // its new id may sort elsewhere.
  if (browse.is_array()) ui::browse::HF_REFRPOS(browse, cmps.recno());
  return true;
}

}  // namespace engine
