// X_VIEWFORMAT: the text file FORMAT.HLP of the list directory (what the
// densities and page formats mean), its trailing chr(26) removed, shown in a
// viewing memo window of 10 x 60 in the middle of the screen; the moving
// keys page and scroll it, Enter ends ("Enter      - Terminare"). A file
// that cannot be read: "Fisier negasit: " + path.
#include <algorithm>

#include "framework/services/catalog.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/memo_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "print/print_dialog.h"
#include "xbase/io/files.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace print {

namespace {

constexpr int kFormatRows = 10;
constexpr int kFormatCols = 60;

}  // namespace

void X_VIEWFORMAT() {
  using xb::Value;
  const std::string path = services::alias_path("lst") + "FORMAT.HLP";
  std::optional<std::string> read = xb::io::memo_read(path);
  if (!read) {
    ui::H_MESERR("Fisier negasit: " + path, 0.0);
    return;
  }
  std::string text = std::move(*read);
  while (!text.empty() && text.back() == '\x1A') text.pop_back();
  const xb::Screen& s = xb::screen();
  const int top = std::max(0, (s.max_row() + 1 - kFormatRows) / 2);
  const int left = std::max(0, (s.max_col() + 1 - kFormatCols) / 2);
  const Value w = ui::H_NEWMEMO("", Value(top), Value(left), Value(top + kFormatRows - 1),
                                Value(left + kFormatCols - 1), Value("FORMAT.HLP"), Value(), Value(text),
                                Value(xb::make_array({Value("V")})));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Terminare", ui::returning(Value(false))));
  ui::H_POPUPWINDOW(w);
}

}  // namespace print
