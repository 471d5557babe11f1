/*
 * Builds a complete demo data directory: subdirectories, catalog, application, colour, company,
 * status, command and list tables, their indexes and a note file. make_demo_directory checks the
 * target, makes the directories and then writes table after table, taking the rows from small
 * functions that return them as field and value pairs. write_table creates and fills a table, and
 * write_index opens it again to build an index over the finished records. The open tables live in
 * the runtime's shared work areas, so each helper uses a new area and selects the former one
 * afterwards. Refusals of the target come back as text, while failures in the table helpers are
 * thrown.
 */
#include "mkdemo/demo_dir.h"

#include <sys/stat.h>

#include <stdexcept>

#include "framework/services/table_layouts.h"
#include "mkdemo/demo_commands.h"
#include "framework/services/text_tools.h"
#include "framework/services/submemo.h"
#include "xbase/io/files.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace mkdemo {

// Opens the table in a new work area and keeps two numbers: the area that was current before and
// the one just opened. The destructor needs both.
DemoTable::DemoTable(const std::string& path, const char* alias, std::vector<std::string> indexes)
    : areas_(xb::table::work_areas()), was_(areas_.current_number()) {
  xb::table::UseSpec spec;
  spec.path = path;
  spec.alias = alias;
  spec.new_area = true;
  spec.indexes = std::move(indexes);
  if (!areas_.use(spec)) throw std::runtime_error("cannot open " + path);
  area_ = areas_.current_number();
}

// Closes by number, so the right table is closed even if another area has been selected meanwhile,
// and then returns to the area that was current before.
DemoTable::~DemoTable() {
  areas_.close(area_);
  areas_.select(was_);
}

// Looks the area up by its number on each use instead of relying on the current selection, so
// several of these objects can be open together.
xb::table::WorkArea& DemoTable::operator*() const { return *areas_.find(area_); }

void DemoTable::put(const char* field, const xb::Value& v) const {
  xb::table::WorkArea& a = **this;
  const int i = a.field_index(field);
  if (i < 0) throw std::runtime_error(std::string("no field ") + field + " in " + a.path());
  a.put(i, v);
}

namespace {

using services::layouts::Fields;

// Runs fn on a table opened exclusively in a fresh work area, then closes it.
template <class Fn>
void with_table(const std::string& path, Fn&& fn) {
  // The guard closes the table when fn returns and also when it throws. It does not commit, so an
  // fn that appends rows does that itself, as in write_table.
  const DemoTable table(path, "MKDEMO");
  fn(*table);
}

void put(xb::table::WorkArea& a, const std::string& field, const xb::Value& v) {
  const int i = a.field_index(field);
  if (i < 0) throw std::runtime_error("no field " + field + " in " + a.path());
  a.put(i, v);
}

// The colours are matched to kColorFields purely by position, so both lists must keep the same
// order and length. An entry reads foreground/background, with + for a bright foreground: GR+/R is
// yellow on red. The sixth, BLIND, has equal halves in every palette, which makes its text
// invisible.
struct Palette {
  const char* name;
  const char* colors[12];  // NORMAL ... ERROR
};

// Classic colours: white on blue for work, black on cyan for help and the
// help row, white on red for errors.
constexpr Palette kPalettes[] = {
    {"BACKGROUND", {"W/B", "N/W", "W/B", "W+/B", "BG/B", "B/B", "W+/B", "W/B", "W+/B", "N/BG", "GR+/R", "W+/R"}},
    {"MENU", {"N/W", "W+/B", "N/W", "R/W", "N+/W", "W/W", "B/W", "N/W", "B/W", "N/BG", "GR+/R", "W+/R"}},
    {"HELP", {"N/BG", "W+/B", "N/BG", "W+/BG", "B/BG", "BG/BG", "W+/BG", "N/BG", "W+/BG", "N/BG", "GR+/R", "W+/R"}},
    {"GET", {"W/B", "N/BG", "W/B", "W+/B", "BG/B", "B/B", "GR+/B", "W/B", "W+/B", "N/BG", "GR+/R", "W+/R"}},
    {"FILE", {"W/B", "N/BG", "BG/B", "GR+/B", "W/B", "B/B", "W+/B", "W/B", "W+/B", "N/BG", "GR+/R", "W+/R"}},
    {"WARNING", {"N/GR", "W+/B", "N/GR", "W+/GR", "B/GR", "GR/GR", "W+/GR", "N/GR", "W+/GR", "N/BG", "GR+/R", "W+/R"}},
    {"ERROR", {"W+/R", "N/W", "W+/R", "GR+/R", "W/R", "R/R", "GR+/R", "W/R", "W+/R", "N/BG", "GR+/R", "W+/R"}},
    {"CALCULATOR", {"N/W", "W+/B", "N/W", "B/W", "N+/W", "W/W", "B/W", "N/W", "B/W", "N/BG", "GR+/R", "W+/R"}},
    {"CALENDAR", {"N/BG", "W+/B", "N/BG", "W+/BG", "R/BG", "BG/BG", "W+/BG", "N/BG", "W+/BG", "N/BG", "GR+/R", "W+/R"}},
    {"HWP_NEXT", {"N/GR", "W+/B", "N/GR", "W+/GR", "B/GR", "GR/GR", "W+/GR", "N/GR", "W+/GR", "N/BG", "GR+/R", "W+/R"}},
    // Unnamed palettes, taken in turn by windows that ask for any palette.
    {"", {"W/G", "N/W", "W/G", "W+/G", "N/G", "G/G", "W+/G", "W/G", "W+/G", "N/BG", "GR+/R", "W+/R"}},
    {"", {"N/BG", "W+/B", "N/BG", "W+/BG", "B/BG", "BG/BG", "W+/BG", "N/BG", "W+/BG", "N/BG", "GR+/R", "W+/R"}},
    {"", {"W/RB", "N/W", "W/RB", "W+/RB", "N/RB", "RB/RB", "W+/RB", "W/RB", "W+/RB", "N/BG", "GR+/R", "W+/R"}},
};
constexpr const char* kColorFields[] = {"NORMAL", "SELECTED", "UNSELECT", "BRIGHT", "LOCKED", "BLIND",
                                        "TITLE",  "BORDER",   "ACTBORDER", "HELP",  "WARNING", "ERROR"};

std::vector<Row> palette_rows() {
  std::vector<Row> rows;
  for (const Palette& p : kPalettes) {
    Row r = {{"PALETTE", xb::Value(p.name)}, {"ACTIVE", xb::Value(true)}};
    // Position decides the field: for GET, entry 1 puts N/BG into SELECTED and entry 6 puts GR+/B
    // into TITLE. The bound 12 must follow the size of both arrays.
    for (int i = 0; i < 12; ++i) r.push_back({kColorFields[i], xb::Value(p.colors[i])});
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<Row> company_rows() {
  // Only the names and the two registration codes vary; address and signatories are the same for
  // both companies.
  auto company = [](const char* short_name, const char* long_name, const char* fiscal, const char* register_no) {
    return Row{{"SH_NAME", xb::Value(short_name)},
               {"LG_NAME", xb::Value(long_name)},
               {"COD_FISCAL", xb::Value(fiscal)},
               {"NR_REG", xb::Value(register_no)},
               {"LOCALITATE", xb::Value("Iasi")},
               {"JUDET", xb::Value("Iasi")},
               {"STRADA", xb::Value("Lapusneanu")},
               {"NR", xb::Value("12")},
               {"BLOC", xb::Value("")},
               {"COD_POSTAL", xb::Value("700057")},
               {"TIT1", xb::Value("Administrator")},
               {"NAME1", xb::Value("Popescu Ion")},
               {"TIT2", xb::Value("Director economic")},
               {"NAME2", xb::Value("Ionescu Maria")},
               {"TIT3", xb::Value("Contabil sef")},
               {"NAME3", xb::Value("Georgescu Ana")},
               {"NB_UPD", xb::Value(0)}};
  };
  return {company("VARMOLT DEMO SRL", "VARMOLT DEMO SOCIETATE CU RASPUNDERE LIMITATA", "RO 10000008", "J22/1/2000"),
          company("DEMO CONSTRUCT SA", "DEMO CONSTRUCT SOCIETATE PE ACTIUNI", "RO 11223344", "J22/345/2001")};
}

bool directory_is_empty(const std::string& dir) {
  std::vector<xb::DirEntry> entries;
  // A listing that fails counts as not empty, so a directory that cannot be read is refused rather
  // than written into.
  return xb::rt().fs().list(dir, entries) == 0 && entries.empty();
}

// Makes the directory and its missing parents, from the top down. For "/x/y" the prefixes tried
// are "/x" and "/x/y"; starting at 1 keeps a leading slash from giving an empty prefix. Levels
// that already exist are passed over.
void make_directory(const std::string& dir) {
  xb::FileSystem& fs = xb::rt().fs();
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    // A prefix ends before a slash or at the end of the text. The size test comes first, so the
    // full path is handled too.
    if (i < dir.size() && dir[i] != '/') continue;
    const std::string prefix = dir.substr(0, i);
    if (!fs.is_dir(prefix) && fs.mkdir(prefix, 0777) != 0) throw std::runtime_error("cannot make " + prefix);
  }
}

// The stored form of a general password: upper case, padded or cut to ten
// characters, encoded.
std::string general_password(const std::string& text) {
  // Cutting comes before padding, so the encoder gets exactly ten characters: "abc" becomes "ABC"
  // and seven blanks.
  std::string padded = text.substr(0, 10);
  padded.resize(10, ' ');
  for (char& c : padded) c = xb::ascii_upper(c);
  return services::H_ENCODE(padded);
}

}  // namespace

// Adds rows to a table that already exists, with the given indexes open so that they take up the
// new keys. All rows are committed together at the end, and an unknown field name throws.
void append_rows(const std::string& path, const std::vector<Row>& rows, const std::vector<std::string>& indexes) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  xb::table::UseSpec spec;
  spec.path = path;
  spec.alias = "MKAPPEND";
  spec.indexes = indexes;
  spec.new_area = true;
  if (!w.use(spec)) throw std::runtime_error("cannot open " + path);
  const int area = w.current_number();
  xb::table::WorkArea& t = *w.current();
  for (const Row& row : rows) {
    t.append();
    for (const auto& [field, value] : row) {
      const int i = t.field_index(field);
      if (i < 0) throw std::runtime_error("no field " + field + " in " + path);
      t.put(i, value);
    }
  }
  t.commit();
  w.close(area);
  w.select(was);
}

// The table is created first and then opened to be filled. With no rows the result is an empty
// table that has its structure, as for HLOG and LST.
void write_table(const std::string& path, const std::vector<xb::dbf::Field>& fields, const std::vector<Row>& rows) {
  if (!xb::table::create_table(path, fields)) throw std::runtime_error("cannot create " + path);
  with_table(path, [&](xb::table::WorkArea& a) {
    for (const Row& row : rows) {
      a.append();
      for (const auto& [field, value] : row) put(a, field, value);
    }
    a.commit();
  });
}

// The index is built from the records present at that moment, so the table must be written first;
// rows added later reach it only if it is open at the time.
void write_index(const std::string& table, const std::string& index, const std::string& key) {
  with_table(table, [&](xb::table::WorkArea& a) {
    xb::table::IndexSpec spec;
    spec.path = index;
    spec.key = key;
    if (!a.create_index(spec)) throw std::runtime_error("cannot index " + table);
  });
}

void write_catalog(const std::string& path, const std::vector<CatalogRow>& rows) {
  std::vector<Row> table;
  for (const CatalogRow& c : rows) {
    Row r = {{"ALIAS", xb::Value(c.alias)}, {"NAME", xb::Value(c.name)}, {"PATH", xb::Value(c.path)},
             {"USER", xb::Value(c.user)},   {"USER_SG", xb::Value(c.user)}, {"OPEN", xb::Value(c.open)}};
    // Indexes and keys are numbered from 1, in pairs: the second index of "lst" goes to INDF2 and
    // its key to INDK2. More pairs than the layout has columns for would throw on the missing
    // field.
    for (std::size_t i = 0; i < c.indexes.size(); ++i) r.push_back({"INDF" + std::to_string(i + 1), xb::Value(c.indexes[i])});
    for (std::size_t i = 0; i < c.keys.size(); ++i) r.push_back({"INDK" + std::to_string(i + 1), xb::Value(c.keys[i])});
    table.push_back(std::move(r));
  }
  write_table(path, services::layouts::files(), table);
}

// Paths are relative to the demo directory and must agree with the subdirectories and files
// make_demo_directory creates. The entries "tmp" and "jrn" have no table name and give only a
// directory.
std::vector<CatalogRow> demo_catalog() {
  // Each key belongs to the index name at the same position. DTOS yields year, month, day as text,
  // so joined with the time it sorts by age, and DESCEND turns that round to put the newest list
  // first.
  return {
      {"comp", "COMP", "", "Societate"},
      {"apl", "APL", "", "Aplicatii"},
      {"stat", "STAT", "", "Stare"},
      {"lst", "LST", "LISTE", "Catalogul de liste", {"LST1", "LST2", "LST3"},
       {"APPL_CODE", "DESCEND(DTOS(LDATE)+LTIME)", "LISTCODE"}},
      {"tmp", "", "TMP", "Fisiere temporare"},
      {"hlog", "HLOG", "", "Lista evenimente"},
      {"gcmd", "GCMD", "", "Comenzi generale", {"GCMD1"}, {"COD"}},
      {"jrn", "", "JURNAL", "Jurnal"},
  };
}

// Parameters are grouped in bracketed sections, and their values are written as expressions:
// quoted text, numbers, arrays in braces, even a STOD call. The same name may occur in two
// sections, as NR_PASI_CALCUL does. Dates in ZILE_SARB put the month first, as "08.15" shows, and
// stand beside names such as "past1".
std::string demo_parameters() {
  return "// Parametrii aplicatiei\r\n"
         "[JURNAL_OPERATII]\r\n"
         "JRN_VIEWPRINT = \"NU\"   // se jurnalizeaza vizualizarile si listarile\r\n"
         "\r\n"
         "[CALENDAR]\r\n"
         "ZILE_NELUC = {6, 7}\r\n"
         "ZILE_SARB = {\"01.01\", \"01.02\", \"01.24\", \"rusa1\", \"rusa2\", \"05.01\", \"06.01\", \"past1\", "
         "\"past2\", \"08.15\", \"11.30\", \"12.01\", \"12.25\", \"12.26\"}\r\n"
         "\r\n"
         "[BILANT]\r\n"
         "NR_PASI_CALCUL = 10\r\n"
         "\r\n"
         "[CALCUL]\r\n"
         "NR_PASI_CALCUL = 10\r\n"
         "\r\n"
         "[CONT]\r\n"
         "DESCH_EXCLUSIVA_CONT = \"NU\"\r\n"
         "\r\n"
         "[CURS_SCHIMB]\r\n"
         "BNRDATAMIN = STOD(\"20100101\")\r\n"
         "\r\n"
         "[TIPURI_DOCUMENTE]\r\n"
         "\r\n"
         "[ZOVA2]\r\n"
         "HLP_2COL = \"P_,N_,\"\r\n";
}

// Returns an empty text on success and a message when the target is refused or the note file
// cannot be written. A run that stops midway leaves its files in place, so a second run into that
// directory is refused as not empty.
std::string make_demo_directory(const std::string& dir_in, const std::string& password) {
  // Trailing slashes go, so "demo//" becomes "demo", but a lone "/" is kept.
  std::string dir = dir_in;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  xb::FileSystem& fs = xb::rt().fs();
  // Both refusals come before the first write, so an existing directory with content is left
  // untouched.
  if (fs.exists(dir)) {
    if (!fs.is_dir(dir)) return dir + " exists and is not a directory";
    if (!directory_is_empty(dir)) return dir + " is not empty; mkdemo writes only into a new or empty directory";
  }
  make_directory(dir);
  make_directory(dir + "/TMP");
  make_directory(dir + "/LISTE");
  make_directory(dir + "/JURNAL");
  const std::string d = dir + "/";

  write_catalog(d + "FILES.DBF", demo_catalog());
  // Having no password is stored as ten encoded blanks, the same input general_password would
  // encode for an empty text. PW2 always gets this form.
  const std::string no_password = services::H_ENCODE(std::string(10, ' '));
  // COLOR carries the name of the palette table written next, so the two must be changed together.
  write_table(d + "APL.DBF", services::layouts::apl(),
              {{{"CODE", xb::Value(kApplicationCode)},
                {"NAME", xb::Value("Situatii si analize economico-financiare")},
                {"COLOR", xb::Value("CULORI")},
                {"EXE_FILE", xb::Value("VARMOLT")},
                {"OPT", xb::Value("")},
                {"V", xb::Value(kDatabaseVersion)},
                {"PW1", xb::Value(password.empty() ? no_password : general_password(password))},
                {"PW2", xb::Value(no_password)},
                {"NB_UPD", xb::Value(0)}}});
  write_table(d + "CULORI.DBF", services::layouts::colors(), palette_rows());
  write_table(d + "COMP.DBF", services::layouts::comp(), company_rows());
  // The parameter text is stored inside the DESCR memo under the name S_PARAM; if that yields no
  // value, DESCR is left empty.
  write_table(d + "STAT.DBF", services::layouts::stat(),
              {{{"DATA", xb::Value(xb::rt().clock().today())},
                {"DESCR", xb::Value(services::H_PUTSUBMEMO("", "S_PARAM", demo_parameters()).value_or(""))},
                {"NB_UPD", xb::Value(0)}}});
  write_table(d + "GCMD.DBF", services::layouts::gcmd(), demo_commands());
  // The file name and key repeat the "gcmd" entry of demo_catalog and must stay equal to it.
  write_index(d + "GCMD.DBF", d + "GCMD1.NTX", "COD");
  write_table(d + "HLOG.DBF", services::layouts::hlog(), {});
  write_table(d + "LISTE/LST.DBF", services::layouts::lst(), {});
  const std::vector<CatalogRow> catalog = demo_catalog();
  // The list indexes are taken from the catalog itself, so the files made here and the names and
  // keys recorded in FILES.DBF cannot drift apart.
  for (const CatalogRow& row : catalog) {
    if (row.alias != "lst") continue;
    for (std::size_t i = 0; i < row.indexes.size(); ++i) {
      write_index(d + "LISTE/LST.DBF", d + "LISTE/" + row.indexes[i] + ".NTX", row.keys[i]);
    }
  }
  write_table(d + "JURNAL/JUR_B.DBF", {{"STATIE", 'C', 2, 0, 0}}, {});
  if (!xb::io::memo_write(d + "VARMOLT.NOT",
                          "Notite\r\n\r\nDirectorul demonstrativ al programului VARMOLT: societatea DEMO CONSTRUCT SA.\r\n")) {
    return "cannot write " + d + "VARMOLT.NOT";
  }
  return {};
}

}  // namespace mkdemo
