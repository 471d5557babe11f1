/*
 * Reads and replaces one text held as typed state of the current runtime, not in a global.
 */
#include "platform/clipboard.h"

#include "xbase/runtime.h"

namespace platform {

namespace {

struct Clipboard {
  std::string text;
};

}  // namespace

std::string clipboard_text() { return xb::rt().state<Clipboard>().text; }

void set_clipboard_text(std::string text) { xb::rt().state<Clipboard>().text = std::move(text); }

}  // namespace platform
