#include "mkdemo/demo_commands.h"

#include <string>

namespace mkdemo {

namespace {

// Scripts split their fields at every ";" and cut lines at 254 columns, so
// the texts hold no ";" and short lines.
// The list of the print utility (h_gcmdparam[4]) handed to the printer
// queue as it is, the queue's messages kept in a scratch file and dropped.
const char* const kPrintList =
    "X_3 := h_FilePathes[fil_tmp] + 'PRINT' + H_STATID() + '.LST'\r\n"
    "H_LPRAW(h_gcmdparam[4], X_3)\r\n"
    "FERASE(X_3)\r\n";

const char* const kUserGuide =
    "// Documentatia de utilizare, rind cu rind in fereastra de mesaje\r\n"
    "V1 := {'Tastele programului', ''}\r\n"
    "AADD(V1, 'Sageti, Enter  - alegerea unei comenzi din meniu')\r\n"
    "AADD(V1, 'Esc            - revenire, din meniul principal sfirsit program')\r\n"
    "AADD(V1, 'Shift F1       - ajutor si documentatie')\r\n"
    "AADD(V1, 'F7             - informatii despre program si firma')\r\n"
    "AADD(V1, '')\r\n"
    "AADD(V1, 'Apasati o tasta pentru a inchide fereastra.')\r\n"
    "V2 := 0\r\n"
    "NEWMSG()\r\n"
    "#WHILE V2 < LEN(V1)\r\n"
    "V2 := V2 + 1\r\n"
    "PUTMSG(V1[V2])\r\n"
    "#ENDDO\r\n"
    "INKEY(0)\r\n"
    "ENDMSG()\r\n";

const char* const kManual =
    "V1 := {'1. Grupe de situatii', '2. Situatii', '3. Rinduri', '4. Corelatii'}\r\n"
    "V2 := 0\r\n"
    "NEWMSG()\r\n"
    "#WHILE V2 < LEN(V1)\r\n"
    "V2 := V2 + 1\r\n"
    "#IF V2 > 1\r\n"
    "PUTMSG(REPLICATE('-', 40))\r\n"
    "#ENDIF\r\n"
    "PUTMSG(V1[V2])\r\n"
    "#ENDDO\r\n"
    "INKEY(0)\r\n"
    "ENDMSG()\r\n";

}  // namespace

std::vector<Row> demo_commands() {
  // The operation letter "L" of statement A002 (legal form) names VEXP_L; a
  // name beginning "<" is never offered in the group's pull-down.
  return {general_command("DOCUTI", "Documentatie utilizare", kUserGuide), general_command("DOCUM1", "Manual utilizator", kManual),
          general_command("VEXP_L", "<Forma legala", ""), general_command("PRINT1", "Lansare imprimare", kPrintList)};
}

Row general_command(const std::string& code, const std::string& name, const std::string& script) {
  return {{"COD", xb::Value(code)},  {"NUME", xb::Value(name)}, {"CMD", xb::Value(script)},
          {"DESCH", xb::Value(true)}, {"APLIC", xb::Value("")},  {"NB_UPD", xb::Value(0)}};
}

}  // namespace mkdemo
