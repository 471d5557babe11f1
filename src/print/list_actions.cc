// View and delete of a disk list in the print utility.
#include <filesystem>

#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/guards.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "print/print_utility.h"
#include "print/viewer/text_window.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace print {

using xb::Value;

// Returns true whether or not the window opened, so the result says nothing about success. An
// empty path, from a code that is no file name, gets the same message as a missing file, and the
// `error_code` overload keeps a file system error from throwing.
bool view_list(const ListRow& row) {
  const std::string path = list_file_path(row.code);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    ui::H_MESERR("Lista nu mai EXISTA pe disc !", 0.0);
    return true;
  }
  viewer::H_VIEWFILE(path, Value(row.name), Value(row.width + 2), Value(row.length), row.lseq == 0 ? "P" : "");
  return true;
}

// Returns true on every path, including a refusal or a failed lock, so the caller can't tell from
// it whether a row went.
bool delete_list() {
  xb::table::WorkArea* a = xb::table::work_areas().find(std::string_view("lst"));
  if (a == nullptr) return true;
  xb::PrivateFrame frame;
  frame.declare("X_OPER", Value("D"));
  ui::BottomRowKeeper bottom;
  std::string answer = "D";
  if (!ui::H_MESQRY("Stergeti ? [D/N] : ", "DN", answer) || answer != "D") return true;
  const int caller = xb::table::work_areas().current_number();
  xb::table::work_areas().select(a->number());
  // The path is built while the row is still current; the file itself goes only after the removal
  // is committed.
  const std::string path = list_file_path(read_list_row(*a).code);
  bool removed = false;
  if (services::H_RECLOCK()) {
    // The deleted mark is tested again under the record lock, because the row may have changed
    // while the question was open. Without the log lock the row and its file both stay.
    if (!a->deleted() && services::H_LOGLOCK()) {
      services::LogEntryGuard open_entries;
      services::H_LOG("<");
      a->remove();
      services::H_LOG(">");
      a->commit();
      removed = true;
      services::H_LOGUNLOCK();
    }
    a->unlock();
  }
  if (removed && !path.empty()) services::H_SAFEERASE(path);
  xb::table::work_areas().select(caller);
  const Value browse = xb::rt().vars.get("X_WFILE");
  if (browse.is_array()) ui::browse::settle_browse(browse);
  return true;
}

}  // namespace print
