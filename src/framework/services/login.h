// The password window of the access test: a form in the warning palette,
// 5 rows by 35 columns, with the label and a blind upper-case field of ten
// characters (status not filled). Leaving the field checks what was typed:
// the right password ends the form with true; a wrong one empties the
// field and shows "Parola eronata !" (waiting for a key), and after the
// third wrong one Esc is pressed for the user, which abandons the form
// (false). Esc abandons it too.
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
