// H_VIEWFILE: the text view window full screen, with the view (Alt V) and
// print (Alt L) commands its flags ask for, and the registration of the
// viewer's routines for stored expressions.
#include <string>

#include "framework/services/gcmd.h"
#include "framework/services/gcmd_table.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/station.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "print/viewer/operations_menu.h"
#include "print/viewer/print_text.h"
#include "print/viewer/text_window.h"
#include "xbase/io/handles.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace print::viewer {

namespace {

constexpr int kViewFileF10 = -9;

bool has_any(const std::string& flags, const char* letters) {
  return flags.find_first_of(letters) != std::string::npos;
}

bool tables_for_listing() {
  for (const char* alias : {"prts", "paps", "lst"}) {
    if (services::slot_of(alias) == 0) return false;
  }
  return true;
}

// Alt V: the general command "RUND  " with PRIVATE X_1 = the path.
void view_command(const std::string& path) {
  xb::PrivateFrame frame;
  frame.declare("X_1", Value(path));
  std::string status;
  services::GCMD_EXEC("RUND", "", status);
}

// Alt L: a print object for the file (code "LISTA_" + station, the title
// as its name, the company's short name as header, no titles, the page
// length + 2, margins 10 and 0, the line length as width) handed to the
// list driver X_LIST (called by name) with a body that prints the file
// through a handle of its own. Until the driver is there, "Operatie
// indisponibila".
void list_command(const std::string& path, const Value& title, const Value& line_length,
                  const Value& page_length) {
  if (!xb::rt().registry->find("X_LIST") || !xb::rt().registry->find("H_PRINTTEXT")) {
    ui::H_MESWAR("Operatie indisponibila", 0.0);
    return;
  }
  NewPrint p;
  p.code = Value("LISTA_" + services::H_STATID());
  p.name = title.is_string() ? title : Value(path);
  p.header = services::X_SOCDATA("SH_NAME");
  p.page_length = Value(page_length.is_number() ? page_length.num() + 2 : 62.0);
  p.left_odd = Value(10);
  p.left_even = Value(0);
  PrintObject o = H_NEWPRINT(p);
  o.set_width(print_line_length(line_length));
  const Value body(xb::make_block([o, path, line_length](std::span<const Value>) mutable {
    const int h = xb::io::file_open(path, xb::io::kOpenRead | xb::io::kShareDenyNone);
    if (h < 0) return Value(H_PRINTTEXT(o, Value("file:" + path), Value(), false, line_length));
    struct Closer {
      int h;
      ~Closer() { xb::io::file_close(h); }
    } closer{h};
    return Value(H_PRINTTEXT(o, Value("handle:" + std::to_string(h)), Value(), false, line_length));
  }));
  xb::call("X_LIST", {o.value(), Value(), body, Value()});
}

Value key_action(std::function<void()> f) {
  return ui::native([f = std::move(f)](std::span<const Value>) {
    f();
    return Value();
  });
}

// F10: the pull-down "Operatii" with the commands offered.
void operations(bool view, bool list, const std::function<void()>& on_view, const std::function<void()>& on_list) {
  std::vector<std::string> commands;
  std::vector<std::function<void()>> actions;
  if (view) {
    commands.push_back("Vizualizare  Alt V");
    actions.push_back(on_view);
  }
  if (list) {
    commands.push_back("Listare      Alt L");
    actions.push_back(on_list);
  }
  const int chosen = choose_operation(commands);
  if (chosen >= 1) actions[static_cast<std::size_t>(chosen - 1)]();
}

}  // namespace

bool H_VIEWFILE(const std::string& path, const Value& title, const Value& line_length, const Value& page_length,
                const std::string& raw_flags) {
  const std::string flags = ui::upper(raw_flags);
  const xb::Screen& s = xb::screen();
  auto settings = xb::make_array({Value("V"), Value(4), Value(false), Value(false), page_length, line_length});
  const Value w = H_NEWTEXTWINDOW("O", Value(1), Value(0), Value(s.max_row() - 1), Value(s.max_col()), title,
                                  Value("FILE"), Value("file:" + path), Value(settings));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Terminare", ui::returning(Value(true))));
  const bool view = has_any(flags, "PLV") && services::find_command("RUND").has_value();
  const bool list = has_any(flags, "PL") && tables_for_listing();
  auto on_view = [path] { view_command(path); };
  auto on_list = [path, title, line_length, page_length] { list_command(path, title, line_length, page_length); };
  if (view) ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::alt('V')), "Alt V      - Vizualizare", key_action(on_view)));
  if (list) ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::alt('L')), "Alt L      - Listare", key_action(on_list)));
  if (view || list) {
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(kViewFileF10), "F10        - Operatii",
                                     key_action([=] { operations(view, list, on_view, on_list); })));
  }
  return ui::H_POPUPWINDOW(w).logical_or(false);
}

void register_viewer_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_NEWTEXTWINDOW", [](Args& a) {
    return H_NEWTEXTWINDOW(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  r.add("H_VIEWFILE", [](Args& a) {
    return Value(H_VIEWFILE(a.str(0), a[1], a[2], a[3], a.str(4)));
  });
  register_print_text_functions(r);
}

}  // namespace print::viewer
