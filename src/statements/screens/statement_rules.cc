/*
 * Checks the header's code and operation letters without touching a table or the screen: the
 * caller supplies the lookups, and an empty string means valid.
 */
#include "statements/screens/statement_rules.h"

#include "framework/services/blanks.h"

namespace statements::screens {

std::string statement_code_error(const std::string& code, const std::function<bool(const std::string&)>& group_exists,
                                 const std::function<bool(const std::string&)>& statement_exists) {
  const std::string trimmed = services::trim(code);
  if (trimmed.empty()) return "Cod vid !";
  // The untrimmed code is used, so a leading blank is itself looked up as the group.
  if (!group_exists(code.substr(0, 1))) return code.substr(0, 1) + " - grupa de situatii inexistenta !";
  if (statement_exists(code)) return "Situatie EXISTENTA !";
  return "";
}

std::string operation_letters_error(const std::string& letters, const std::string& enabled) {
  std::string missing;
  for (char c : letters) {
    // Letters already noted are skipped: "AXYX" with "AB" enabled reports "X,Y".
    if (c == ' ' || enabled.find(c) != std::string::npos || missing.find(c) != std::string::npos) continue;
    missing.push_back(c);
  }
  if (missing.empty()) return "";
  if (missing.size() == 1) return "Operatie inexistenta: " + missing + " !";
  std::string joined;
  for (char c : missing) {
    if (!joined.empty()) joined += ",";
    joined += c;
  }
  return "Operatii inexistente: " + joined + " !";
}

}  // namespace statements::screens
