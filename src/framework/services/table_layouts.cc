/*
 * Builds the field lists from which the framework's own tables are created, one function per
 * table. Each call returns a fresh list, in the order the columns take in the table, and small
 * helpers fill in the type letter and the widths the DBF format fixes.
 */
#include "framework/services/table_layouts.h"

#include <string>

namespace services::layouts {

namespace {

xb::dbf::Field c(const char* name, int length) { return {name, 'C', length, 0, 0}; }
// In a DBF the length of a numeric field counts the sign and the decimal point too. NB_UPD, with 3
// and no decimals, holds at most 999.
xb::dbf::Field n(const char* name, int length, int decimals = 0) { return {name, 'N', length, decimals, 0}; }
// DBF dates are stored as eight digits, year first, so the width is not a choice.
xb::dbf::Field d(const char* name) { return {name, 'D', 8, 0, 0}; }
xb::dbf::Field l(const char* name) { return {name, 'L', 1, 0, 0}; }
// The record holds only a 10-character reference; the text itself lies in the separate memo file.
xb::dbf::Field m(const char* name) { return {name, 'M', 10, 0, 0}; }

}  // namespace

Fields files() {
  Fields f = {c("ALIAS", 4), c("NAME", 12), c("PATH", 60), c("USER", 40), c("USER_SG", 40), c("OPEN", 10)};
  for (int i = 1; i <= 8; ++i) f.push_back({"INDF" + std::to_string(i), 'C', 12, 0, 0});
  // All eight INDF columns come before the eight INDK columns, not in pairs. The fields add up to
  // 166 + 96 + 640 = 902 characters, and the deletion mark makes a record of 903.
  for (int i = 1; i <= 8; ++i) f.push_back({"INDK" + std::to_string(i), 'C', 80, 0, 0});
  return f;
}

Fields apl() {
  return {c("CODE", 1), c("NAME", 40), c("COLOR", 12), c("EXE_FILE", 12), c("OPT", 20),
          c("V", 10),   c("PW1", 10),  c("PW2", 10),   n("NB_UPD", 3)};
}

Fields comp() {
  return {c("SH_NAME", 40), c("LG_NAME", 80), c("COD_FISCAL", 15), c("NR_REG", 20), c("LOCALITATE", 30),
          c("JUDET", 20),   c("SECTOR", 2),   c("STRADA", 30),     c("NR", 6),      c("BLOC", 6),
          c("SCARA", 4),    c("AP", 4),       c("COD_POSTAL", 6),  c("TIT1", 30),   c("NAME1", 30),
          c("TIT2", 30),    c("NAME2", 30),   c("TIT3", 30),       c("NAME3", 30),  n("NB_UPD", 3),
          c("COD_CAEN", 10), c("TELEFON", 20), c("COD_REGCOM", 20)};
}

// DESCR takes 10 characters of the record however long its text grows.
Fields stat() { return {d("DATA"), d("ARHDATA"), c("STARE", 10), c("CONFIG", 20), m("DESCR"), n("NB_UPD", 3)}; }

Fields hlog() {
  return {c("SA00", 8),  c("SA01", 1),   c("SA021", 10), d("SA022"),     d("SA03"),     c("SA04", 8),
          c("SB01", 2),  c("SB02", 20),  c("SB03", 20),  c("SC01", 4),   c("SC011", 40), c("SC02", 40),
          c("SC03", 10), n("SC04", 3),   c("SD01", 6),   c("SD02", 1),   c("SD03", 80)};
}

Fields gcmd() {
  return {c("COD", 6),    c("NUME", 40), c("EXPL1", 60), c("EXPL2", 60), c("EXPL3", 60),
          c("EXPL4", 60), m("CMD"),      l("DESCH"),     c("APLIC", 10), n("NB_UPD", 3)};
}

Fields lst() {
  return {c("APPL_CODE", 1), c("LISTCODE", 8), c("LISTNAME", 25), d("LDATE"), c("LTIME", 5), n("PG_WIDTH", 4),
          n("PG_LEN", 4),    n("PG_NB", 3),    c("LPRT", 10),     c("LPAP", 10), n("LSEQ", 5), n("NB_UPD", 3)};
}

Fields colors() {
  return {c("PALETTE", 12), c("NORMAL", 12),    c("SELECTED", 12), c("UNSELECT", 12), c("BRIGHT", 12),
          c("LOCKED", 12),  c("BLIND", 12),     c("TITLE", 12),    c("BORDER", 12),   c("ACTBORDER", 12),
          c("HELP", 12),    c("WARNING", 12),   c("ERROR", 12),    l("ACTIVE"),       c("GROUP", 10)};
}

}  // namespace services::layouts
