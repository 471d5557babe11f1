// The password window of the access test: a small window in the warning
// palette, centred, with a label and a hidden upper-case field of ten
// characters. Enter checks what was typed: the right password closes the
// window with true; a wrong one empties the field and shows "Parola eronata
// !" (waiting for a key), and the third wrong one closes the window with
// false. Esc closes it with false.
#pragma once

#include <string>

namespace services {

struct PasswordPrompt {
  std::string typed = std::string(10, ' ');  // the last value typed (blanks after a wrong one)
  int tries = 0;                             // tries counted in the run
};

// Shows the window with `label` until the password `expected` (ten
// characters) is typed, the third wrong try, or Esc.
bool ask_password(const std::string& label, const std::string& expected, PasswordPrompt& prompt);

}  // namespace services
