/*
 * Fills an existing demo directory with a notes file the engine can open. One field table,
 * kNoteFields, feeds both the CMPS rows and the structure of J_.DBF, so the field catalog and the
 * data table agree. The catalogs and their indexes are written first, then ten notes with three
 * indexes, then rows are appended to the dictionary, the command table and the file catalog, which
 * must already exist. The last step hands the directory to add_engine_ops_demo, which extends the
 * tables made here.
 */
#include "mkdemo/engine_demo.h"

#include <utility>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/data_structure.h"
#include "mkdemo/demo_commands.h"
#include "mkdemo/demo_dir.h"
#include "mkdemo/engine_ops_demo.h"
#include "reference/cf_layouts.h"
#include "xbase/date.h"
#include "xbase/runtime.h"

namespace mkdemo {

namespace {

// One field of the notes file, in the form its CMPS row needs. The id has no leading S, while the
// columns of J_.DBF are filled under names such as SJ_02A for J_02A. Formulas are held as text and
// go into the table unevaluated.
struct EngineDemoField {
  const char* id;
  char type;
  int width, decimals;
  const char* label;
  const char* ff;  // browse windows 01, 02
  const char* fg;  // record screens 01, 02
  const char* rubric;
  const char* fval;
  const char* fini;
};

// Inner quotes belong to the formula: 'OBS' is a string literal inside the initial value, while
// TIPNOTA is a plain rubric name. The check of J_A1 starts with .AND., so it is a fragment to be
// joined to another condition, not a complete expression. For the memo J_O the two numbers are its
// 78 by 10 size, not digits and decimals.
const EngineDemoField kNoteFields[] = {
    {"J_02A", 'N', 6, 0, "Numar", "XX", "XX", "", "", "j_->(LASTREC()) + 1"},
    {"J_02B", 'D', 8, 0, "Data", "XX", "MM", "", "", "DATE()"},
    {"J_02C", 'C', 3, 0, "Tip", "XX", "MC", "TIPNOTA", "", "'OBS'"},
    {"J_A1", 'T', 60, 0, "Subiect", "XX", "MM", "", ".AND. !EMPTY(J_A1)", ""},
    {"J_O", 'M', 78, 10, "Text", "", "M ", "", "", ""},
};

// Puts the columns shared by these TFL rows first and the extra ones from `more` after them. The
// kind label is taken from the first character of ord, so the opening row passes a blank instead
// of an empty string.
Row engine_demo_tfl(const char* ord, const char* nr, const char* name, std::vector<std::pair<std::string, std::string>> more) {
  const std::string tip = engine::tfl_kind_label(ord[0]);
  Row r = {{"FIS", xb::Value("J_")},  {"ORD", xb::Value(ord)},   {"NR", xb::Value(nr)},
           {"TIP", xb::Value(tip)},   {"DENUM", xb::Value(name)}, {"NB_UPD", xb::Value(0)}};
  for (auto& [field, text] : more) r.push_back({field, xb::Value(text)});
  return r;
}

}  // namespace

void add_engine_demo(const std::string& dir) {
  std::string d = dir;
  // File names are joined directly to d, so a missing slash is added here. An empty dir stays
  // empty and the names then resolve in the current directory.
  if (!d.empty() && d.back() != '/') d += '/';

  // CMPS and the data table's structure from the same rows.
  std::vector<Row> cmps;
  std::vector<engine::FieldShape> shapes;
  for (const EngineDemoField& f : kNoteFields) {
    cmps.push_back({{"COMP", xb::Value(f.id)},
                    {"DENUM", xb::Value(f.label)},
                    {"TIP", xb::Value(std::string(1, f.type))},
                    {"LGE", xb::Value(f.width)},
                    {"LGZ", xb::Value(f.decimals)},
                    {"RUBR", xb::Value(f.rubric)},
                    {"FVAL", xb::Value(f.fval)},
                    {"FINI", xb::Value(f.fini)},
                    {"FF", xb::Value(f.ff)},
                    {"TF", xb::Value(f.label)},
                    {"FG", xb::Value(f.fg)},
                    {"TG", xb::Value(f.label)},
                    {"DESCH", xb::Value(true)},
                    {"NB_UPD", xb::Value(0)}});
    // Same id, type and sizes as the CMPS row just built; a field added to kNoteFields reaches
    // both without further changes, but the notes below must then fill it by its S name if it
    // needs a value.
    shapes.push_back({f.id, f.type, f.width, f.decimals});
  }
  write_table(d + "CMPS.DBF", engine::cmps_structure(), cmps);
  write_index(d + "CMPS.DBF", d + "CMPS1.NTX", std::string(engine::kCmpsKey));
  // Left without rows, yet table and index must exist: add_engine_ops_demo later appends the
  // calculation formulas to them.
  write_table(d + "CMPF.DBF", engine::cmpf_structure(), {});
  write_index(d + "CMPF.DBF", d + "CMPF1.NTX", std::string(engine::kCmpfKey));

  write_table(d + "TFL.DBF", engine::tfl_structure(),
              {engine_demo_tfl(" ", "01", "Deschidere", {{"OPER1", ".T."}}),
               engine_demo_tfl("1", "01", "Numar de note",
                               {{"OPER1", "(H_MESWAR('Numar de note: ' + LTRIM(STR(j_->(LASTREC())))), .T.)"},
                                {"TIPF", "DR"},
                                {"EXPL1", "Arata cite note are fisierul."}}),
               engine_demo_tfl("2", "01", "Toate", {}),
               engine_demo_tfl("2", "02", "Sarcini", {{"FILC", "J_02C"}, {"FILV", "'SAR'"}}),
               engine_demo_tfl("3", "01", "Nota",
                               {{"TIPF", "VMAS"}, {"OPER1", "IF(X_SUBOPER == '>', !EMPTY(J_A1), .T.)"}}),
               engine_demo_tfl("3", "02", "Adaugare rapida",
                               {{"TIPF", "a#"}, {"FILC", "J_02C"}, {"FILV", "'OBS'"}})});
  write_index(d + "TFL.DBF", d + "TFL1.NTX", std::string(engine::kTflKey));

  const char* kinds[] = {"OBS", "UPG", "SAR"};
  const char* subjects[] = {"Inchiderea lunii",        "Verificare balanta",   "Depunere bilant",
                            "Actualizare program",     "Curs valutar",         "Raportari trimestriale",
                            "Arhivare ani anteriori",  "Inventar anual",       "Salvare date",
                            "Reconciliere parteneri"};
  std::vector<Row> notes;
  for (int n = 1; n <= 10; ++n) {
    // The type follows n % 3: note 1 is UPG, 2 is SAR, 3 is OBS, so the SAR notes are 2, 5 and 8.
    // Dates step by a month and two days, from 2 January to 20 October 2026, which keeps the day
    // valid in each month used.
    notes.push_back({{"SJ_02A", xb::Value(n)},
                     {"SJ_02B", xb::Value(xb::Date::from_ymd(2026, 1 + (n - 1) % 12, 2 * n))},
                     {"SJ_02C", xb::Value(kinds[n % 3])},
                     {"SJ_A1", xb::Value(subjects[n - 1])},
                     {"SJ_O", xb::Value(std::string("Nota ") + std::to_string(n) + ": " + subjects[n - 1] + ".")},
                     {"NB_UPD", xb::Value(0)}});
  }
  // Keys name the stored S columns. STR(SJ_02A,6) uses the field's width of 6, so that numbers
  // compare correctly as text: note 2 sorts before note 10.
  const std::vector<std::string> keys = {"STR(SJ_02A,6)", "H_DTOC(SJ_02B,'AAAA.LL.ZZ')",
                                         "SJ_02C+H_DTOC(SJ_02B,'AAAA.LL.ZZ')"};
  write_table(d + "J_.DBF", engine::data_file_structure(shapes), notes);
  // Index files are numbered from 1, giving J_1.NTX to J_3.NTX; the catalog row for j_ below lists
  // the same names with the same keys.
  for (std::size_t i = 0; i < keys.size(); ++i) write_index(d + "J_.DBF", d + "J_" + std::to_string(i + 1) + ".NTX", keys[i]);

  const reference::Table& dict = reference::dict_table();
  const std::pair<const char*, const char*> terms[] = {{"UPG", "Actualizare"}, {"OBS", "Observatie"}, {"SAR", "Sarcina"}};
  std::vector<Row> dict_rows;
  for (const auto& [term, name] : terms) {
    // LUNG is 3, the length of the codes and the width of J_02C that holds them.
    dict_rows.push_back({{"RUB", xb::Value("TIPNOTA")}, {"TERM", xb::Value(term)}, {"LUNG", xb::Value(3)},
                         {"UPPER", xb::Value(true)},    {"TIP", xb::Value("B")},   {"DEN", xb::Value(name)},
                         {"REZ", xb::Value(false)}});
  }
  append_rows(d + std::string(dict.file) + ".DBF", dict_rows, {d + std::string(dict.index) + ".NTX"});
  append_rows(d + "GCMD.DBF",
              // Run by the update with the new note appended: its number.
              {general_command("J_INCR", "Urmatorul numar de nota", "J_02A := j_->(LASTREC())\r\n")},
              {d + "GCMD1.NTX"});

  // Pairs the two vectors by position as INDF1 with INDK1 and so on, so index_keys needs at least
  // as many entries as indexes.
  auto catalog_row = [](const char* alias, const char* name, const char* user, const char* singular,
                        const std::vector<std::string>& indexes, const std::vector<std::string>& index_keys) {
    Row r = {{"ALIAS", xb::Value(alias)}, {"NAME", xb::Value(name)}, {"PATH", xb::Value("")},
             {"USER", xb::Value(user)},   {"USER_SG", xb::Value(singular)}};
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      r.push_back({"INDF" + std::to_string(i + 1), xb::Value(indexes[i])});
      r.push_back({"INDK" + std::to_string(i + 1), xb::Value(index_keys[i])});
    }
    return r;
  };
  append_rows(d + "FILES.DBF",
              {catalog_row("cmps", "CMPS", "Descriere cimpuri", "Descriere cimp", {"CMPS1"}, {std::string(engine::kCmpsKey)}),
               catalog_row("cmpf", "CMPF", "Formule cimpuri", "Formula cimp", {"CMPF1"}, {std::string(engine::kCmpfKey)}),
               catalog_row("tfl", "TFL", "Ferestre, operatii, liste", "Fereastra", {"TFL1"}, {std::string(engine::kTflKey)}),
               catalog_row("j_", "J_", "Notite", "Nota", {"J_1", "J_2", "J_3"}, keys)});
  // Must stay last: it reads CMPS back, rewrites J_.DBF with more columns and opens the three
  // indexes created above.
  add_engine_ops_demo(d);
}

}  // namespace mkdemo
