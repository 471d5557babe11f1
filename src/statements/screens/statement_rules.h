// The rules of the statement header that need no screen:
//
//   code     not empty ("Cod vid !"); its first character names an existing
//            group (that character + " - grupa de situatii inexistenta !");
//            not the code of an existing statement ("Situatie EXISTENTA !").
//   letters  every non-blank operation letter names an enabled general
//            command "VEXP_" + letter: one letter missing gives "Operatie
//            inexistenta: X !", several "Operatii inexistente: X,Y !".
#pragma once

#include <functional>
#include <string>

namespace statements::screens {

std::string statement_code_error(const std::string& code, const std::function<bool(const std::string&)>& group_exists,
                                 const std::function<bool(const std::string&)>& statement_exists);

// `enabled`: the letters of the enabled "VEXP_" commands.
std::string operation_letters_error(const std::string& letters, const std::string& enabled);

}  // namespace statements::screens
