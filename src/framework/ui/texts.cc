/*
 * Ties the names of the standard help-row texts to their wording in one table.
 * declare_public_texts fills the variables from it, and text_of falls back on it when a variable
 * holds no string.
 */
#include "framework/ui/texts.h"

#include "xbase/names.h"
#include "xbase/runtime.h"

namespace ui {

namespace {

struct NamedText {
  std::string_view name;
  std::string_view text;
};

constexpr NamedText kTexts[] = {
    {"H_MESESC", kMesEsc},     {"H_MESANYKEY", kMesAnyKey},     {"H_MESF1ESC", kMesF1Esc},
    {"H_MESLOGIC", kMesLogic}, {"H_MESCALENDAR", kMesCalendar}, {"H_MESWAIT", kMesWait},
};

}  // namespace

void declare_public_texts() {
  for (const NamedText& t : kTexts) {
    xb::rt().vars.declare_public(t.name, xb::Value(std::string(t.text)));
    // Sets the standard text whatever value the declaration left in the variable.
    xb::rt().vars.assign(t.name, xb::Value(std::string(t.text)));
  }
}

std::string text_of(std::string_view name) {
  const xb::Value v = xb::rt().vars.get(name);
  if (v.is_string()) return v.str();
  for (const NamedText& t : kTexts) {
    // Names match without regard to case; an unknown name ends in an empty text.
    if (xb::iequals(t.name, name)) return std::string(t.text);
  }
  return {};
}

}  // namespace ui
