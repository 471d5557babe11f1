/*
 * Asks for the name of an outside file in a form window and hands back either the name or the
 * file's text. The field works on a private variable, X_EXTFILE, filled from the name kept in the
 * runtime state; after the window closes its value goes back into that state. Validation and F1
 * help are blocks attached to the field, so they run while the window is open. The help answers
 * through the keyboard buffer, as if the user had typed the chosen path.
 */
#include "framework/services/external_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "framework/services/paths.h"
#include "framework/ui/drivers.h"
#include "framework/ui/file_manager.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/window.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "xbase/blanks.h"
#include "xbase/io/files.h"
#include "xbase/runtime.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace services {

using xb::Value;

namespace {

constexpr std::size_t kNameWidth = 80;
constexpr const char* kDefaultTitle = "IMPORT DIN FISIER EXTERN";

// Kept at the full field width from the start, so the first prompt already has 80 blanks to edit.
struct ExternalFileState {
  std::string name = std::string(kNameWidth, ' ');
};

std::string padded(std::string_view s) { return xb::padded(s, kNameWidth); }

// A regular file this process may read.
bool readable_file(const std::string& path) {
  // The permission check comes after the type check, because a directory can pass access() with
  // R_OK as well.
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The field value is padded with blanks; without the trim they would become part of the path.
std::string local(const std::string& name) { return H_OSPATH(ui::trim(name), true); }

bool has_wildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool is_directory(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The blocks capture the variable's name by copy: they run after this function has returned, and
// they read the value current at that moment.
Value field_of(const std::string& var, int col, int width) {
  auto get = xb::make_get(1, col, xb::var_block(var), var, "@KS" + std::to_string(width));
  get->post_block = Value(xb::make_block([var](std::span<const Value>) {
    return Value(ui::form::H_VALID(readable_file(local(xb::rt().vars.get(var).str_or())), kNoSuchFile));
  }));
  const Value help = Value(xb::make_block([var](std::span<const Value>) {
    std::string name = xb::rt().vars.get(var).str_or();
    // Works on a copy that is dropped afterwards; the field changes through the queued keys.
    X_GPATHHELP(name);
    return Value();
  }));
  get->cargo = ui::form::GetCargo::make("", help, ui::form::kValid).value();
  return Value(std::static_pointer_cast<xb::Object>(get));
}

}  // namespace

bool X_READEXTFILE(std::string& result, const Value& title, const Value& default_name, bool name_only) {
  ExternalFileState& st = xb::rt().state<ExternalFileState>();
  // A blank or non-text default leaves the remembered name in place.
  if (default_name.is_string() && !ui::trim(default_name.str()).empty()) st.name = padded(default_name.str());
  // Has to outlive the window and the read of X_EXTFILE below it, since the field's blocks look
  // the variable up by name.
  xb::PrivateFrame privates;
  privates.declare("X_EXTFILE", Value(st.name));

  const xb::Screen& s = xb::screen();
  const int top = s.max_row() / 2 - 3, bottom = s.max_row() / 2 + 3;
  const int left = 3, right = s.max_col() - 3;
  // With max_col() 79 the window spans columns 3 to 76 and the field gets 76 - 3 - 1 - 23 - 1 = 48
  // columns, scrolling over the 80 characters. The lower limit 1 keeps the picture valid on a
  // narrow screen.
  const int width = std::max(1, right - left - 1 - 23 - 1);
  auto items = xb::make_array();
  items->items.push_back(ui::make_record(
      {Value(1), Value(2), Value(xb::make_block([](std::span<const Value>) { return Value("Cale si nume fisier:"); })),
       Value("")}));
  items->items.push_back(field_of("X_EXTFILE", 23, width));
  const Value shown_title = title.is_string() && !title.str().empty() ? title : Value(kDefaultTitle);
  const Value w = ui::form::H_NEWGETWINDOW("O", Value(top), Value(left), Value(bottom), Value(right), shown_title,
                                           Value("GET"), Value(items), Value());
  ui::Key(ui::find_key(ui::Window(w).exit_keys(), xb::key::kEnter)).set_help("Enter      - Terminare");
  const bool accepted = ui::H_POPUPWINDOW(w).logical_or(false);
  // Stored before the result is tested, so a cancelled prompt also updates the remembered name.
  st.name = padded(xb::rt().vars.get("X_EXTFILE").str_or());
  if (!accepted) return false;
  const std::string name = ui::trim(st.name);
  if (name_only) {
    result = name;
    return true;
  }
  // The file can vanish between validation and this read, hence the second message; `result` is
  // then left as it came.
  const std::optional<std::string> text = xb::io::memo_read(local(name));
  if (!text) {
    ui::H_MESERR(kNoSuchFile);
    return false;
  }
  result = *text;
  return true;
}

bool X_READIMPFILE(std::string& result, const std::string& subject, const Value& default_name, bool name_only) {
  // The subject is joined directly to the next word, so it must bring its own closing blank.
  return X_READEXTFILE(result, Value("IMPORT " + subject + "DIN FISIER EXTERN"), default_name, name_only);
}

bool X_GPATHHELP(std::string& name) {
  const std::string given = ui::trim(name);
  int depth = 0;
  // Two separators alone do not count as a network path; something has to follow them.
  const bool network = given.size() > 2 && (given.rfind("\\\\", 0) == 0 || given.rfind("//", 0) == 0);
  if (network && (!H_PATHVALID(given, &depth, "G") || depth == 0)) {
    ui::H_BEEPKEY(false);
    return true;
  }
  ui::H_MESHLP("Asteptati !");
  const std::string path = local(given);
  std::string start;
  // When neither case applies, `start` stays empty and the file manager gets no directory from the
  // field.
  if (has_wildcards(path) || is_directory(path)) {
    start = path;
  } else if (readable_file(path)) {
    start = H_PATH(path);
  }
  const std::string chosen = ui::H_FILEMAN(Value(), Value(), Value(), start);
  if (chosen.empty()) return true;
  name = chosen;
  // Queued ahead of the text, so the field handles it before the first character of the path.
  xb::keyboard().put(xb::key::kCtrlY);
  xb::keyboard().put_text(chosen);
  return true;
}

void register_external_file_functions(xb::Registry& r) {
  using xb::Args;
  r.add("X_READEXTFILE", [](Args& a) {
    std::string result = a.str(0);
    const bool ok = X_READEXTFILE(result, a[1], a[2], a[3].logical_or(false));
    // Written back after a failure too; the argument then receives the text it came in with.
    a.set(0, Value(result));
    return Value(ok);
  });
  r.add("X_READIMPFILE", [](Args& a) {
    std::string result = a.str(0);
    const bool ok = X_READIMPFILE(result, a.str(1), a[2], a[3].logical_or(false));
    a.set(0, Value(result));
    return Value(ok);
  });
  r.add("X_GPATHHELP", [](Args& a) {
    std::string name = a.str(0);
    const bool ok = X_GPATHHELP(name);
    a.set(0, Value(name));
    return Value(ok);
  });
}

}  // namespace services
