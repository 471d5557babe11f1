/*
 * Fills the tables UNITATE and DATE with a company's identification and the cell values of the
 * current group. OP_EXPDGFPJ runs the whole job: it checks the group, the fiscal code and the two
 * files, lets plan_cells work out the values without writing, and only then changes the files
 * through write_identification and fill_cells. Which cell a field of DATE takes is read from the
 * field's own name by cell_field. The current record of DATE links the steps: find_company or
 * write_identification leaves it on the record that fill_cells writes.
 */
#include "formula/official_files.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "formula/formula_error.h"
#include "formula/values_table.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/error_handler.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/table/file.h"
#include "xbase/term/term.h"

namespace formula {
namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr const char* kUnitAlias = "bfinU";
constexpr const char* kDataAlias = "bfinD";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The company's identification as the files take it.
struct Identification {
  // Kept as digit texts so that a C field can take them with their leading zeros; codi is the
  // fiscal code as a number, for comparing.
  std::string caen_digits, codi_digits, tel_digits;
  double codi = 0;
};

std::string company(const char* field) { return xb::rtrim(services::X_SOCDATA(field).str_or()); }

// CAEN and the telephone gather all the digits of their text, the fiscal code only the first run
// of them: "62.01" gives "6201", while "RO 1234/5" gives "1234".
Identification identification() {
  Identification id;
  id.caen_digits = digits_of(company("COD_CAEN"));
  id.codi_digits = leading_number(company("COD_FISCAL"));
  id.tel_digits = digits_of(company("TELEFON"));
  id.codi = xb::val(id.codi_digits).num();
  return id;
}

// An open grsd that stands on a record wins over the variable GRUPACURENTA. With neither, the
// group is empty, which OP_EXPDGFPJ reports as not initialised.
std::string current_group() {
  if (WorkArea* grsd = xb::table::work_areas().find("grsd"); grsd != nullptr && !grsd->eof()) {
    return xb::trim(grsd->raw(grsd->field_index("COD")));
  }
  return xb::trim(xb::rt().vars.exists("GRUPACURENTA") ? xb::rt().vars.get("GRUPACURENTA").str_or() : "");
}

std::string text_field(WorkArea& a, int i) { return i < 0 ? std::string() : xb::trim(a.raw(i)); }

// Writes a number given by its digits: the number in an N field (false when
// it does not fit), the digits in a C field.
bool put_digits(WorkArea& a, const char* name, const std::string& digits) {
  const int i = a.field_index(name);
  // A field the table lacks, or one of another type, counts as done, so that only a number too
  // large for its field is reported.
  if (i < 0) return true;
  const xb::dbf::Field& f = a.fields()[static_cast<std::size_t>(i)];
  if (f.type == 'C') {
    a.put(i, Value(digits.substr(0, static_cast<std::size_t>(f.length))));
    return true;
  }
  if (f.type != 'N') return true;
  const double v = xb::val(digits).num();
  if (!fits_field(f, v)) return false;
  a.put(i, xb::round_number(v, f.decimals));
  return true;
}

// Passes over a field that is absent or not of type C, and cuts the text to the field's length.
void put_text(WorkArea& a, const char* name, const std::string& text) {
  const int i = a.field_index(name);
  if (i < 0 || a.fields()[static_cast<std::size_t>(i)].type != 'C') return;
  a.put(i, Value(text.substr(0, static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(i)].length))));
}

// The first record holding this company's CODI; false when none.
bool find_company(WorkArea& a, double codi) {
  const int i = a.field_index("CODI");
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    const std::string t = text_field(a, i);
    // Compared as numbers, so "00123" in the file matches the code 123; a blank CODI is passed
    // over rather than read as a number. The table stays on the match.
    if (!t.empty() && xb::val(leading_number(t)).num() == codi) return true;
  }
  return false;
}

// Deleted records do not count as data, so files holding nothing else are overwritten without a
// question.
bool first_live(WorkArea& a) {
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (!a.deleted()) return true;
  }
  return false;
}

// "Suprascrieti ?" when either file holds a record; true to go on.
bool may_overwrite(WorkArea& unit, WorkArea& data) {
  std::string who;
  if (first_live(unit)) {
    who = text_field(unit, unit.field_index("CODI")) + " - " + text_field(unit, unit.field_index("DENI"));
  } else if (first_live(data)) {
    who = text_field(data, data.field_index("CODI")) + " - ";
  } else {
    return true;
  }
  // Only the first option, " Da ", gives 1; any other answer leaves the files as they are.
  return ui::ask_options("", {"", "In baza de date BILANT sint datele: ", who, "", "Suprascrieti ?"},
                         {" Da ", " Abandon "}, 2) == 1;
}

// Empties both files and writes this company's identification; the new
// DATE record stays current.
void write_identification(WorkArea& unit, WorkArea& data, const Identification& id, std::vector<std::string>& left) {
  ui::H_MESHLP("Creare UNITATE.DBF, DATE.DBF cu date de identificare, asteptati !");
  unit.zap();
  data.zap();
  unit.append();
  // The order of the two passes matters: the pass for unit ends by appending the record that the
  // pass for data then fills.
  for (WorkArea* a : {&unit, &data}) {
    if (!put_digits(*a, "CAEN", id.caen_digits)) left.push_back(a->alias() + ".CAEN");
    if (!put_digits(*a, "CODI", id.codi_digits)) left.push_back(a->alias() + ".CODI");
    if (a == &unit) {
      // Each pair is the target field in UNITATE and the company field it is read from.
      static const std::pair<const char*, const char*> texts[] = {
          {"DENI", "SH_NAME"}, {"LOCAF", "LOCALITATE"}, {"STRADAF", "STRADA"}, {"NRF", "NR"},
          {"BLF", "BLOC"},     {"SCF", "SCARA"},        {"APF", "AP"},         {"REGCOMF", "COD_REGCOM"},
          {"ADMINF", "NAME1"}, {"INTOCMITF", "NAME3"}};
      for (const auto& [field, source] : texts) put_text(unit, field, company(source));
      if (!put_digits(unit, "TELF", id.tel_digits)) left.push_back("TELF");
      unit.commit();
      data.append();
    }
  }
  data.commit();
}

// What the cells of DATE.DBF will take, worked out before anything is
// written: the value of each cell field, the fields left as they are (a
// text that is not a number) and those whose number does not fit.
struct CellPlan {
  std::vector<std::pair<int, Value>> puts;
  std::vector<std::string> not_numeric;
  std::vector<std::string> too_wide;
};

// Each cell field ends in one of the three lists of the plan, and nothing is written to the table
// here.
CellPlan plan_cells(const WorkArea& data, const std::string& group) {
  CellPlan plan;
  ValuesReader values;
  const std::vector<xb::dbf::Field>& fields = data.fields();
  // The size of the list stands for "not found": without a cell field the second loop does not run
  // and the plan stays empty.
  std::size_t first = fields.size();
  for (std::size_t i = 0; i < fields.size() && first == fields.size(); ++i) {
    if (opens_cell_range(fields[i].name)) first = i;
  }
  for (std::size_t i = first; i < fields.size(); ++i) {
    const std::optional<CellField> cell = cell_field(fields[i]);
    if (!cell) continue;
    // With group "B" and suffix "10" this is the statement "B10", in the form key_part gives it.
    const std::string statement = statements::key_part(group + cell->suffix);
    bool found = values.seek_row(statement, cell->row);
    std::string row = cell->row;
    // The row is tried as written, then without one leading zero: "012", then "12", but "001"
    // gives "01" and not "1". The shorter code is stored in row because current_cell must be asked
    // for the code that was found.
    if (!found && row.front() == '0') found = values.seek_row(statement, row = row.substr(1));
    // Stays 0 when the row is not found, so a cell without a values row is written as 0 and not
    // left as it was.
    double v = 0;
    if (found) {
      // A fresh list for each cell makes its first entry the code of this very read.
      std::vector<int> codes;
      v = values.current_cell(statement, row, std::to_string(cell->column), &codes);
      if (!codes.empty() && codes.front() == error_code::kNotNumeric) {
        plan.not_numeric.push_back(fields[i].name);
        continue;
      }
    }
    // A single field that fails here makes OP_EXPDGFPJ refuse the whole filling; the loop still
    // goes on so that the message can name the others too.
    if (!fits_field(fields[i], v)) {
      plan.too_wide.push_back(fields[i].name);
      continue;
    }
    plan.puts.emplace_back(static_cast<int>(i), xb::round_number(v, fields[i].decimals));
  }
  return plan;
}

// Fills the cell fields of the current DATE record.
void fill_cells(WorkArea& data, const CellPlan& plan) {
  ui::H_MESHLP("Completare DATE.DBF cu date de bilant, asteptati !");
  // The indexes are places in the field list of the table the plan was made from, so a plan fits
  // that table only.
  for (const auto& [index, value] : plan.puts) data.put(index, value);
  data.commit();
}

// A text naming fields, cut to the screen's width.
std::string naming_fields(std::string text, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) text.append(i ? "," : "").append(names[i]);
  // With a last column of 79 the text is cut at 80 characters, so a long list of names loses its
  // end.
  const std::size_t width = static_cast<std::size_t>(xb::screen().max_col() + 1);
  return text.substr(0, width);
}

void warn_unchanged(const std::vector<std::string>& left) {
  if (left.empty()) return;
  ui::H_MESWAR(naming_fields("Campuri nemodificate (valoare nenumerica sau prea mare): ", left), 0.0);
}

// Closes what a filling cut short left open under the two aliases, so that
// the next one opens them afresh.
void close_left_open() {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int current = w.current_number();
  for (const char* alias : {kUnitAlias, kDataAlias}) {
    // An area number of 0 means the alias is not open, and there is nothing to close.
    if (const int area = w.number_of(alias)) w.close(area);
  }
  w.select(current);
}

// Whether the file may be opened for writing: false only when access is
// refused (read-only file or medium); anything else is left to the open.
bool may_write(const std::string& path) {
  xb::FileSystem& fs = xb::rt().fs();
  // Opened without creating or truncating and closed at once, so the trial leaves the contents
  // alone. A negative result is an error number with its sign turned.
  const int fd = fs.open(path, O_RDWR);
  if (fd >= 0) {
    fs.close(fd);
    return true;
  }
  return fd != -EACCES && fd != -EROFS && fd != -EPERM;
}

// Forgets the two outside slots when the filling ends.
struct OutsideSlots {
  ~OutsideSlots() { services::X_DEL_FILE(Value(xb::make_array({Value(kUnitAlias), Value(kDataAlias)}))); }
};

}  // namespace

// The name is F, two characters of statement suffix, an underscore, three characters of row code
// and a column digit from 1 to 9: F10_0123 gives suffix "10", row "012" and column 3. The length
// is tested before the later characters are looked at.
std::optional<CellField> cell_field(const xb::dbf::Field& field) {
  const std::string& n = field.name;
  if (field.type != 'N' || n.size() != 8 || n[0] != 'F' || n[3] != '_' || n[7] < '1' || n[7] > '9') return {};
  return CellField{n.substr(1, 2), n.substr(4, 3), n[7] - '0'};
}

// Looser than cell_field: type, full length and column digit are not tested, so the range can open
// with a field that takes no value itself.
bool opens_cell_range(std::string_view name) { return name.size() >= 4 && name[0] == 'F' && name[3] == '_'; }

std::string digits_of(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (is_digit(c)) out.push_back(c);
  }
  return out;
}

// Passes over everything before the first digit and stops at the first character after it that is
// not one. A text without digits gives an empty result.
std::string leading_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !is_digit(text[i])) ++i;
  std::size_t end = i;
  while (end < text.size() && is_digit(text[end])) ++end;
  return std::string(text.substr(i, end - i));
}

// The minus sign takes a place of its own: in a field of length 5 without decimals, 12345 fits,
// while -12345 needs 6 places and does not.
bool fits_field(const xb::dbf::Field& field, double value) {
  bool negative = false;
  const std::string digits = xb::decimal_text(value, field.decimals, negative);
  if (digits.empty()) return false;
  return static_cast<int>(digits.size() + (negative ? 1 : 0)) <= field.length;
}

// Returns true on every path, refusals included, so the result does not tell whether the files
// were filled.
bool OP_EXPDGFPJ() {
  const std::string group = current_group();
  {
    services::TableUse grsi;
    if (!grsi.open(Value("grsi"))) return true;
    // An empty group is refused without a lookup.
    const bool initialised = !group.empty() && statements::VF_GRSI(group).found;
    grsi.close();
    if (!initialised) {
      ui::H_MESERR("Grupa nu este initializata !", 0.0);
      return true;
    }
  }
  const Identification id = identification();
  if (id.codi_digits.empty()) {
    ui::H_MESERR("Cod fiscal absent sau eronat !", 0.0);
    return true;
  }
  const int slot = services::slot_of("bfin");
  if (slot == 0) {
    ui::H_MESERR("bfin -Nedefinit in Catalogul fisierelor", 0.0);
    return true;
  }
  // Joined to the file names as it stands, so the path in the catalogue must end with its
  // separator.
  const std::string dir = services::catalog_entry(slot)->path;
  xb::FileSystem& fs = xb::rt().fs();
  if (!fs.exists(dir + "UNITATE.DBF") || !fs.exists(dir + "DATE.DBF")) {
    ui::H_MESERR("UNITATE.DBF sau DATE.DBF absent in: " + dir, 0.0);
    return true;
  }
  close_left_open();
  // Declared before the aliases are added, so every return from here on removes them, and before
  // the TableUse objects, so it is destroyed after them.
  OutsideSlots slots;
  services::H_NEWALIAS(kUnitAlias, dir, "UNITATE", Value("Fisier: UNITATE.DBF (DGFPJ)"), Value(), Value(), Value(),
                       Value());
  services::H_NEWALIAS(kDataAlias, dir, "DATE", Value("Fisier: DATE.DBF (DGFPJ)"), Value(), Value(), Value(),
                       Value());
  for (const char* name : {"UNITATE.DBF", "DATE.DBF"}) {
    // Both files are tried before either is opened, so a protected DATE.DBF is found before
    // UNITATE.DBF is changed.
    if (!may_write(dir + name)) {
      ui::H_MESERR(std::string("Fisier DGFPJ protejat la scriere: ") + name, 0.0);
      return true;
    }
  }
  services::TableUse files;
  // Opened and read under a catch of what would end the program: a damaged
  // file is refused before anything is written.
  bool known = false;
  try {
    services::UnhandledErrorCatch damage;
    if (!files.open(Value(xb::make_array({Value(kUnitAlias), Value(kDataAlias)})), "E")) {
      files.close();
      return true;
    }
    for (const auto& [alias, name] : {std::pair{kUnitAlias, "UNITATE.DBF"}, std::pair{kDataAlias, "DATE.DBF"}}) {
      // Without this test a missing CODI would read as empty in each record, the company would not
      // be found, and the files would be treated as holding another company's data.
      if (xb::table::aliased_table(alias).field_index("CODI") < 0) {
        files.close();
        ui::H_MESERR(std::string("Fisier DGFPJ eronat: ") + name, 0.0);
        return true;
      }
    }
    // Both files must hold the company. If only one does, known stays false and, once the user
    // agrees, both are emptied and written anew.
    known = find_company(xb::table::aliased_table(kUnitAlias), id.codi) &&
            find_company(xb::table::aliased_table(kDataAlias), id.codi);
  } catch (const services::UnhandledError& e) {
    files.close();
    ui::H_MESERR(std::string("Fisier DGFPJ eronat: ") + xb::table::base_name(e.error.filename), 0.0);
    return true;
  }
  WorkArea& unit = xb::table::aliased_table(kUnitAlias);
  WorkArea& data = xb::table::aliased_table(kDataAlias);
  // The cells are worked out first: a file meant for the authority is
  // written whole or not at all.
  services::TableUse values;
  if (!values.open(Value("rndb"))) {
    files.close();
    return true;
  }
  // Looked up by the group alone. Without this check a group that has no values would fill its
  // cells with 0, since plan_cells takes 0 for a row it does not find.
  if (!statements::VF_RNDB(group).found) {
    values.close();
    files.close();
    ui::H_MESERR("Grupa " + group + " nu este extrasa !", 0.0);
    return true;
  }
  const CellPlan plan = plan_cells(data, group);
  // Refused before the user is asked about overwriting and before either table is emptied.
  if (!plan.too_wide.empty()) {
    values.close();
    files.close();
    ui::H_MESERR(naming_fields("Valori prea mari, nimic completat: ", plan.too_wide), 0.0);
    return true;
  }
  // Starts with the cells whose text is not a number; write_identification adds the fields it
  // could not fill, and one message names them all after the files are closed.
  std::vector<std::string> left = plan.not_numeric;
  if (!known) {
    // may_overwrite moves both tables, which does not matter because write_identification empties
    // them and appends new records. A known company skips both steps, so its identification and
    // the other records stay, and DATE is still on the record find_company matched.
    if (!may_overwrite(unit, data)) {
      values.close();
      files.close();
      return true;
    }
    write_identification(unit, data, id, left);
  }
  fill_cells(data, plan);
  values.close();
  files.close();
  warn_unchanged(left);
  return true;
}

void register_official_files_functions(xb::Registry& r) {
  r.add("OP_EXPDGFPJ", [](xb::Args&) { return Value(OP_EXPDGFPJ()); });
}

}  // namespace formula
