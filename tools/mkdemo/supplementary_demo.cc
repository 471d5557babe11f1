/*
 * Adds a sample table with supplementary fields and a general command whose script displays it.
 * The table is only written here; the script itself registers it under an alias when the command
 * runs. Field order in the table and field numbers in the script therefore have to agree.
 */
#include "mkdemo/supplementary_demo.h"


#include "mkdemo/demo_commands.h"
#include "mkdemo/demo_dir.h"
#include "xbase/runtime.h"

namespace mkdemo {

namespace {

using xb::Value;

xb::dbf::Field supl_field(const char* name, char type, int length, int decimals = 0) {
  return {name, type, length, decimals, 0};
}

}  // namespace

// The script selects "csup" before its loop because FIELDGET reads the current work area. Each
// pass loads one field, whose number is the fourth element of its X_CS entry, and adds its input
// item to X_IT; the form's height argument, 8 + LEN(X_CS), grows with the number of entries. The
// alias is closed last, since the browse still reads the table.
std::string supplementary_demo_script() {
  return "H_NEWALIAS(\"csup\", H_PATH(X_SAVE_FILE(\"gcmd\")[1, 2, 2]), \"CSUPL\", \"Campuri suplimentare\", NIL, NIL, \"R\", NIL)\r\n"
         "H_USEALIAS(\"csup\", NIL, \"R\")\r\n"
         "DBSELECTAREA(\"csup\")\r\n"
         "X_CS := H_CSUPL(MAXCOL() + 1)\r\n"
         "X_IT := {}\r\n"
         "X_I := 1\r\n"
         "#WHILE X_I <= LEN(X_CS)\r\n"
         "H_CSVWRITE(X_CS, X_CS[X_I, 1], FIELDGET(X_CS[X_I, 4]))\r\n"
         "H_CSGETA(X_I, X_I, {3, 1}, X_IT, X_CS)\r\n"
         "X_I := X_I + 1\r\n"
         "#ENDDO\r\n"
         "H_POPUPWINDOW(H_NEWGETWINDOW(\"\", 4, 4, 8 + LEN(X_CS), 75, \"Campuri suplimentare\", NIL, X_IT, {1}))\r\n"
         "X_COLS := {H_NEWFCOLUMN(\"Cod \", {|| FIELDGET(1)}, \"XXXX\", \"\", NIL, \"\", NIL, NIL)}\r\n"
         "H_CSHCOL(X_CS, {\"alfa\", \"beta\", \"moneda\", \"data\"}, X_COLS)\r\n"
         "H_POPUPWINDOW(H_NEWFILEWINDOW(\"\", 3, 2, 20, 77, \"Campuri suplimentare\", NIL, X_COLS, {\"csup\", 1, 1, 0}))\r\n"
         "H_CLOSEALIAS(\"csup\", NIL)\r\n";
}

void add_supplementary_demo(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  // COD has to stay first: the browse column "Cod " in the script reads it as FIELDGET(1).
  const std::vector<xb::dbf::Field> fields = {
      supl_field("COD", 'C', 4),    supl_field("NUME", 'C', 30),    supl_field("NB_UPD", 'N', 3),
      supl_field("O_OPT", 'L', 1),  supl_field("O_ALFA", 'C', 10),  supl_field("O_BETA", 'N', 8, 2),
      supl_field("MONEDA", 'C', 3), supl_field("DATA", 'D', 8),     supl_field("NOTA", 'M', 10)};
  // The second record leaves out DATA and NOTA, so the demo also has a row for which no date or
  // memo was given.
  write_table(d + "CSUPL.DBF", fields,
              {{{"COD", Value("P1")},
                {"NUME", Value("Proba unu")},
                {"NB_UPD", Value(0)},
                {"O_ALFA", Value("alfa unu")},
                {"O_BETA", Value(12.5)},
                {"MONEDA", Value("EUR")},
                {"DATA", Value(xb::Date::from_ymd(2017, 3, 9))},
                {"NOTA", Value("Nota de proba")}},
               {{"COD", Value("P2")},
                {"NUME", Value("Proba doi")},
                {"NB_UPD", Value(0)},
                {"O_ALFA", Value("alfa doi")},
                {"O_BETA", Value(7.25)},
                {"MONEDA", Value("RON")}}});
  append_rows(d + "GCMD.DBF",
              {general_command("CSUPLD", "CSUPLDEMO - Campuri suplimentare", supplementary_demo_script())});
  // Written after the append, so that the index on COD covers the new command.
  write_index(d + "GCMD.DBF", d + "GCMD1.NTX", "COD");
}

}  // namespace mkdemo
