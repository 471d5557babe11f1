// X_VIEWFORMAT: the text file FORMAT.HLP of the list directory (what the
// densities and page formats mean), its trailing chr(26) removed, shown as
// pages of a 10 x 60 message window; PgDn and PgUp turn the pages, Enter
// ends ("Enter      - Terminare").
#include <fstream>
#include <iterator>

#include "framework/services/catalog.h"
#include "framework/ui/keys.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "print/print_dialog.h"
#include "xbase/term/keys.h"
#include "xbase/text_lines.h"

namespace print {

namespace {

constexpr std::size_t kLines = 10;
constexpr std::size_t kWidth = 60;

}  // namespace

void X_VIEWFORMAT() {
  using xb::Value;
  const std::string path = services::alias_path("lst") + "FORMAT.HLP";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ui::H_MESERR("Fisier negasit: " + path, 0.0);
    return;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\x1A') text.pop_back();
  std::vector<std::string> lines = xb::text_lines(text);
  for (std::string& line : lines) line.resize(kWidth, ' ');
  auto pages = xb::make_array();
  for (std::size_t i = 0; i < lines.size(); i += kLines) {
    auto page = xb::make_array();
    for (std::size_t j = i; j < std::min(lines.size(), i + kLines); ++j) page->items.emplace_back(lines[j]);
    const Value w = ui::H_NEWMESSAGE("", Value(), Value(), Value(), Value(), Value("FORMAT.HLP"), Value(), Value(page));
    ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Terminare", ui::returning(Value(false))));
    pages->items.push_back(w);
  }
  int first = 1;
  if (!pages->items.empty()) ui::H_MESSAGES(Value(pages), first);
}

}  // namespace print
