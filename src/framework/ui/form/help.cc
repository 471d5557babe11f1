/*
 * Answers the two help requests a form can get. Field help goes through the active GET's own
 * block, the calculator for a numeric field and a beep, and stops at the first that applies. Form
 * help collects pages that suit the window into one array and hands it to the help index under the
 * name "form".
 */
#include "framework/ui/form/help.h"

#include "framework/ui/form/items.h"
#include "framework/ui/form/state.h"
#include "framework/ui/help_index.h"
#include "framework/ui/key_help.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"

namespace ui::form {

void field_help(const Value& window) {
  xb::Get* g = active_get();
  Window w(window);
  if (g && GetCargo::of(*g).f1_block().is_block()) {
    // The buffer is assigned and the last key set before the block runs, so the block reads what
    // has just been typed and can tell that F1 started it.
    g->assign();
    if (w.valid()) w.put(Window::kLastKey, Value(xb::key::kF1));
    xb::eval(GetCargo::of(*g).f1_block(), {});
    return;
  }
  // The registry is asked first because the routine is called by name; when it is not registered,
  // control falls through to the beep.
  if (g && g->type_letter() == 'N' && xb::rt().registry->find("H_CALCULATOR")) {
    xb::call("H_CALCULATOR", {});
    return;
  }
  H_BEEPKEY(false);
}

void form_help(const Value& window) {
  const Window w(window.deref().is_array() ? window.deref() : active_window());
  auto pages = xb::make_array();
  pages->items.push_back(H_HLPEXITKEYS(w.value()));
  // Say items are not counted, so a form with one GET and five labels gets no page about moving
  // between fields.
  if (field_count(w.items()) > 1) {
    pages->items.push_back(key_lines_page(
        "Taste de navigare intre cimpuri",
        {" ", "    \x18         - Cimpul precedent", "    \x19         - Cimpul urmator", " ",
         "    Ctrl \x1b    - Cimpul precedent", "    Ctrl \x1a    - Cimpul urmator", " ", "    Enter     - Cimpul urmator",
         " ", "    Home      - Primul cimp din fereastra", "    End       - Ultimul cimp din fereastra", " "}));
  }
  pages->items.push_back(key_lines_page(
      "Taste de editare a unui cimp",
      {"NAVIGARE INTR-UN CIMP:", "    \x1b         - Un caracter la stinga", "    \x1a         - Un caracter la dreapta", " ",
       "CHEI DE EDITARE:", "    Del       - Sterge caracterul curent", "    BackSpace - Sterge car.din fata cursorului",
       "    Ctrl T    - Sterge cuvintul urmator din cimp", "    Ctrl Y    - Sterge cimpul curent",
       "    Ctrl U    - Restaureaza valoarea initiala", "                a cimpului curent", " ", "CHEI DE BASCULARE:",
       "    Ins       - Inserare:\xDC / Suprascrire:_", " "}));
  pages->items.push_back(H_HLPFUNCKEYS(w.value()));
  show_help_index(Value(pages), "form");
}

}  // namespace ui::form
