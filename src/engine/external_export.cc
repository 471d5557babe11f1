/*
 * Writes the records of the current engine file to one external file in the format asked for.
 * write_external checks the request, works out the output path, picks the columns and compiles the
 * row condition, then hands all of it to the writer of that format. The writers read the same work
 * area record by record, and conditions and formulas see whichever area is selected, so the source
 * area has to be selected while they run. The text, DBF and delimited writers build their file in
 * an ExternalStaging directory and commit it last. Problems go through external_abort, which shows
 * them and gives false, but faulty delimited formulas end in H_END.
 */
#include "engine/external_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "engine/delimited_export.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/export_structure.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/list_header.h"
#include "engine/list_totals.h"
#include "engine/spreadsheet_export.h"
#include "framework/services/app_records.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/end.h"
#include "framework/services/params.h"
#include "framework/services/paths.h"
#include "framework/services/text_channels.h"
#include "framework/ui/messages.h"
#include "platform/workstation.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/table/transfer.h"
#include "xbase/variables.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string external_upper(std::string s) {
  // toupper is undefined for negative values other than EOF, so bytes above 127 go through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string external_lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Ties a descriptor to the zero-based position of its field in the work area. write_external keeps
// only fields it found there, so the writers index with column without testing for -1.
struct ExportedColumn {
  FieldDescriptor field;
  int column = -1;
};

// A directory beside the output where the files are written; what is left
// in it goes with it.
class ExternalStaging {
 public:
  // Tries "<output>.~ex0" to "<output>.~ex99". create_directory gives false for a directory that
  // already exists, so one left behind or used by another export is passed over for the next
  // number. If none can be made, dir_ stays empty and ready() is false.
  explicit ExternalStaging(const fs::path& output) : output_(output) {
    std::error_code ec;
    for (int n = 0; n < 100; ++n) {
      fs::path dir = output.string() + ".~ex" + std::to_string(n);
      if (fs::create_directory(dir, ec)) {
        dir_ = dir;
        break;
      }
    }
  }
  ~ExternalStaging() {
    // The error code keeps remove_all from throwing out of a destructor. After a commit only the
    // directory itself is left; after a failure the unfinished file goes too.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  ExternalStaging(const ExternalStaging&) = delete;
  ExternalStaging& operator=(const ExternalStaging&) = delete;

  bool ready() const { return !dir_.empty(); }
  // The staged file already bears its final name, so commit() only has to rename it. Without a
  // directory this would be a bare file name in the current directory, which is why callers test
  // ready() before creating anything.
  std::string file() const { return (dir_ / output_.filename()).string(); }
  // Moves the written file in, its memo file first.
  bool commit() {
    // A memo that cannot be moved returns before the main file is touched. Outputs without a .DBT
    // beside them skip straight to the second rename.
    std::error_code ec;
    fs::path memo = fs::path(file()).replace_extension(".DBT");
    if (fs::exists(memo, ec)) {
      fs::rename(memo, fs::path(output_).replace_extension(".DBT"), ec);
      if (ec) return false;
    }
    fs::rename(file(), output_, ec);
    return !ec;
  }

 private:
  fs::path output_;
  fs::path dir_;
};

// Gives false every time, so a caller can show the message and leave in one return statement.
bool external_abort(const std::string& message) {
  ui::H_MESERR(message, 0);
  return false;
}

std::string external_value_text(const xb::Value& v) { return v.is_string() ? v.str() : std::string(); }

bool external_txt(xb::table::WorkArea& area, const std::vector<ExportedColumn>& columns, const xb::BlockPtr& rows,
                  const std::string& output) {
  xb::table::TextFormat format;
  for (const ExportedColumn& c : columns)
    if (c.field.type() != 'M') format.fields.push_back(area.fields()[static_cast<std::size_t>(c.column)].name);
  // This counts as success, and since no staging directory exists yet, an output from an earlier
  // export stays as it was.
  if (format.fields.empty()) return true;  // no column: nothing is written
  ExternalStaging staging(output);
  xb::table::Scope scope;
  scope.for_condition = rows;
  // The order matters: each step runs only if the one before succeeded, so a failed copy is never
  // moved over the output.
  if (!staging.ready() || !xb::table::copy_to_text(area, staging.file(), format, scope) || !staging.commit())
    return external_abort("Fisier extern inaccesibil !");
  return true;
}

bool external_dbf(xb::table::WorkArea& area, const std::vector<ExportedColumn>& columns, const xb::BlockPtr& rows,
                  const std::string& output) {
  // Built in the order of columns, because the copy loop below uses one index for both the new
  // table's field and the source column.
  std::vector<ExportedField> fields;
  for (const ExportedColumn& c : columns)
    fields.push_back({xb::trim(c.field.id()), c.field.description(), c.field.type(), c.field.width(), c.field.decimals()});
  const DbfExportLayout layout = dbf_export_layout(fields);
  if (!layout.problem.empty()) return external_abort(layout.problem);
  ExternalStaging staging(output);
  xb::table::WorkAreas& areas = xb::table::work_areas();
  // Opening the new table in its own area changes the selection, so the source area's number is
  // kept to go back to, on failure as well.
  const int previous = areas.current_number();
  xb::table::UseSpec spec;
  spec.path = staging.file();
  spec.alias = "expext";
  spec.new_area = true;
  if (!staging.ready() || !xb::table::create_table(staging.file(), layout.fields) || !areas.use(spec)) {
    areas.select(previous);
    return external_abort("Fisier extern inaccesibil !");
  }
  xb::table::WorkArea& out = *areas.current();
  const int out_number = out.number();
  // The row condition is evaluated against the selected area; with the new table still selected it
  // would look at the output instead of the source.
  areas.select(previous);
  for (area.go_top(); !area.eof(); area.skip(1)) {
    // No condition means every record. A condition whose result is not logical counts as false, so
    // the record is left out.
    if (rows && !rows->call({}).logical_or(false)) continue;
    out.append();
    for (std::size_t i = 0; i < columns.size(); ++i) out.put(static_cast<int>(i), area.get(columns[i].column));
  }
  // Closed before the commit, so the table and its memo are complete and no longer open here when
  // they are renamed.
  areas.close(out_number);
  if (!staging.commit()) return external_abort("Fisier extern inaccesibil !");
  return true;
}

// Fills an array with the default key and formula pairs, passes it to XPARAM_SCT and reads the
// same array back, so whatever that call puts there is used. Each format has its own parameter:
// "DEL2" looks under "EXPORT_DEL2". Malformed pairs are skipped, and of two pairs with one key the
// later wins.
std::map<std::string, std::string> external_delimited_formulas(const std::string& format) {
  xb::Array pairs;
  for (const DelimitedKey& k : delimited_defaults())
    pairs.items.emplace_back(xb::make_array({xb::Value(k.key), xb::Value(k.formula)}));
  services::XPARAM_SCT("S_PARAM", "EXPORT_" + format, pairs);
  std::map<std::string, std::string> out;
  for (const xb::Value& p : pairs.items)
    if (p.is_array() && p.arr().size() >= 2 && p.arr().items[0].is_string())
      out[p.arr().items[0].str()] = external_value_text(p.arr().items[1]);
  return out;
}

// How much of the delimited text is gathered before it goes to the output.
constexpr std::size_t kDelimitedBlock = 64 * 1024;

// Compiles all formulas and checks the separator before any output is opened, so a wrong
// definition stops the export with nothing written. Each value then tries the cheapest way first:
// from the stored bytes, then natively from the value, and last through the compiled formula.
bool external_delimited(xb::table::WorkArea& area, const std::vector<ExportedColumn>& columns,
                        const xb::BlockPtr& rows, const std::string& output, const std::string& format) {
  const std::map<std::string, std::string> texts = external_delimited_formulas(format);
  std::map<std::string, xb::BlockPtr> blocks;
  std::map<std::string, std::string> labels;
  for (const DelimitedKey& k : delimited_defaults()) labels[k.key] = k.label;
  for (const auto& [key, text] : texts) {
    // A formula's text must itself yield a block, so there are two steps: "{|v| v}" is wrapped as
    // "{|ValCimp,LgCimp,ZecCimp|{|v| v}}", and calling that gives the inner block. The value,
    // width and decimals are passed later, to the inner block.
    const xb::BlockPtr block = xb::try_compile("{|ValCimp,LgCimp,ZecCimp|" + text + "}");
    // Keys that came from the parameter and are not among the defaults have no label, so the
    // message shows the key itself.
    const std::string label = labels.count(key) ? labels[key] : key;
    // The next line calls the block without another test, so this relies on H_END not returning.
    if (!block) services::H_END(1, label + " eroare de sintaxa in definitii formule de export");
    const xb::Value made = block->call({});
    if (!made.is_block()) services::H_END(1, label + " eroare de sintaxa in definitii formule de export");
    blocks[key] = made.block();
  }
  // A missing key gives NIL. The callers accept only text, so a missing SEP_CIMP or SF_FIS is
  // reported like a wrong one.
  const auto run = [&blocks](const std::string& key, const xb::Value& v, int width, int decimals) {
    const xb::Value args[] = {v, xb::Value(width), xb::Value(decimals)};
    const xb::Value b = blocks.count(key) ? xb::Value(blocks[key]) : xb::Value();
    return b.is_block() ? b.block()->call(args) : xb::Value();
  };
  // Worked out once for the whole file, with no field value behind it. An empty text is accepted.
  const xb::Value separator = run("SEP_CIMP", xb::Value(), 0, 0);
  if (!separator.is_string()) services::H_END(1, " separator de cimpuri incorect !");
  // What each column needs, worked out once: the formula (run natively when
  // it is a default one), its id and name for CODCIMP and DENUMIRECIMP.
  struct DelimitedColumn {
    int column;
    int width;
    int decimals;
    xb::BlockPtr block;
    DelimitedNative native;
    xb::Value id;
    xb::Value name;
    // Type and decimals of the table's own field, which may differ from the descriptor's above.
    // They go with the raw bytes, while width and decimals shape the output.
    char stored_type;
    int stored_decimals;
  };
  std::vector<DelimitedColumn> plan;
  for (const ExportedColumn& c : columns) {
    const std::string key = delimited_formula_key(c.field.type(), texts);
    const std::string id = xb::trim(c.field.id());
    if (key.empty())
      services::H_END(1, "nu exista formula de traducere. Cimp: " + id + ", tip: " + std::string(1, c.field.type()));
    const xb::dbf::Field& stored = area.fields()[static_cast<std::size_t>(c.column)];
    plan.push_back({c.column, c.field.width(), c.field.decimals(), blocks[key], delimited_native(texts.at(key)),
                    xb::Value(id), xb::Value(c.field.description()), stored.type, stored.decimals});
  }
  ExternalStaging staging(output);
  if (!staging.ready() || !services::H_OPENOUT(staging.file())) return external_abort("Fisier extern inaccesibil !");
  // The two names are private to this frame, so variables of the same name in the caller are
  // hidden rather than overwritten.
  xb::PrivateFrame frame;
  frame.declare("CODCIMP", xb::Value(""));
  frame.declare("DENUMIRECIMP", xb::Value(""));
  // The frame's own cells: a formula sees them by name as before.
  const std::shared_ptr<xb::Value> code_cell = xb::rt().vars.find("CODCIMP");
  const std::shared_ptr<xb::Value> name_cell = xb::rt().vars.find("DENUMIRECIMP");
  const std::string& sep = separator.str();
  // Lines gather here and go to the output some at a time; before a formula
  // runs, what is gathered goes first.
  std::string lines;
  // Only finished lines are in here, each with its CR LF. The line still being built is kept apart
  // and does not go out with them.
  const auto put_lines = [&lines] {
    services::H_PUTLINE(lines, "");
    lines.clear();
  };
  std::string line;
  for (area.go_top(); !area.eof(); area.skip(1)) {
    if (rows && !rows->call({}).logical_or(false)) continue;
    line.clear();
    bool first = true;
    for (const DelimitedColumn& c : plan) {
      // Marks where this column starts, its separator included, so a NIL result can take both
      // back. With ";" the values "A", NIL, "B" give "A;B", while "A", "", "B" give "A;;B", since
      // an empty text still counts as a value.
      const std::size_t mark = line.size();
      if (!first) line += sep;
      // When this or the native call below declines, the next way goes on appending to the same
      // line, so a call that declines must leave the line unchanged.
      if (delimited_native_append_stored(c.native, c.stored_type, c.stored_decimals, area.raw(c.column), c.width,
                                         c.decimals, line)) {
        first = false;
        continue;
      }
      const xb::Value v = c.native == DelimitedNative::nothing ? xb::Value() : area.get(c.column);
      DelimitedOutcome done = delimited_native_append(c.native, v, c.width, c.decimals, line);
      if (done == DelimitedOutcome::unhandled) {
        // The names are set after the gathered lines have gone out and just before the call, so
        // the formula finds its own column in CODCIMP and DENUMIRECIMP.
        put_lines();
        *code_cell = c.id;
        *name_cell = c.name;
        const xb::Value args[] = {v, xb::Value(c.width), xb::Value(c.decimals)};
        const xb::Value made = c.block ? c.block->call(args) : xb::Value();
        if (made.is_string()) {
          line += made.str();
          done = DelimitedOutcome::text;
        } else if (made.is_nil()) {
          done = DelimitedOutcome::nil;
        } else {
          // The output is closed before the run is ended, so the file is not left open.
          services::H_CLOSEOUT("");
          services::H_END(1, "valoarea tradusa pentru cimpul " + c.id.str() + " nu este de tip caracter !");
        }
      }
      // first is left alone here: if no column has written yet, the next one still starts without
      // a separator.
      if (done == DelimitedOutcome::nil) {
        line.resize(mark);
        continue;
      }
      first = false;
    }
    // A record that passes the condition gives a line even when it is empty, because all its
    // columns were NIL or there are no columns.
    lines += line;
    lines += "\r\n";
    if (lines.size() >= kDelimitedBlock) put_lines();
  }
  // Sends the remainder before the SF_FIS formula runs, so its text comes after the last record.
  put_lines();
  // The end of file's formula sees the last column's names, as after a record.
  if (!plan.empty()) {
    *code_cell = plan.back().id;
    *name_cell = plan.back().name;
  }
  const xb::Value end = run("SF_FIS", xb::Value(), 0, 0);
  if (!end.is_string()) {
    services::H_CLOSEOUT("");
    services::H_END(1, " sir sf.fisier incorect !");
  }
  // The closing text is written as the output is closed, and only then may the file be moved.
  services::H_CLOSEOUT(end.str());
  if (!staging.commit()) return external_abort("Fisier extern inaccesibil !");
  return true;
}

// The heading of a spreadsheet: the list's header lines (the company name
// without them, a last empty line dropped), when and what was exported,
// the list's title without "<" ">", and the period.
SheetHeading sheet_heading(const ListDefinition& list, const std::string& code, xb::table::WorkArea& area) {
  // The fields are read from the record the area stands on when the export starts, because the
  // heading is built before the spreadsheet writer is entered. One record therefore supplies the
  // extraction time and the period for the whole sheet.
  SheetHeading h;
  h.header = list_header_lines(list.header).value_or(std::vector<std::string>{});
  if (h.header.empty()) h.header.push_back(xb::trim(services::X_SOCDATA("").str_or()));
  // Drops one empty line only, and never the sole line: "A", "", "" becomes "A", "".
  if (h.header.size() > 1 && h.header.back().empty()) h.header.pop_back();
  const int extracted = area.field_index(field_column(code + "08E1"));
  const xb::Value on = extracted >= 0 ? area.get(extracted) : xb::Value();
  // The field may hold text or a date. If it is absent or blank in either form, the current date
  // and time are shown instead.
  if ((on.is_string() && !xb::trimmed(on.str()).empty()) || (on.is_date() && !on.date().empty())) {
    h.exported = "Extras la: " + (on.is_date() ? header_text(on) : xb::trim(on.str()));
    const int more = area.field_index(field_column(code + "08E2"));
    const xb::Value tail = more >= 0 ? area.get(more) : xb::Value();
    if (tail.is_string() && !xb::trimmed(tail.str()).empty()) h.exported += " " + xb::trim(tail.str());
  } else {
    // LEFT cuts "14:05:09" to "14:05".
    h.exported = "Exportat la: " + xb::eval_text("DTOC(DATE())").str_or() + " " + xb::eval_text("LEFT(TIME(), 5)").str_or();
  }
  h.title = list.title;
  // Each bracket is removed on its own, at most one per end: "<Stoc>" and "<Stoc" both give
  // "Stoc".
  if (h.title.starts_with("<")) h.title.erase(0, 1);
  if (h.title.ends_with(">")) h.title.pop_back();
  const int own = area.field_index(field_column(code + "01"));
  const xb::Value period = own >= 0 ? area.get(own) : xb::Value();
  if (period.is_string() && !xb::trimmed(period.str()).empty()) h.period = xb::trim(period.str());
  else if (xb::rt().vars.exists("NUMEPERIOADA")) h.period = xb::trim(xb::rt().vars.get("NUMEPERIOADA").str_or());
  return h;
}

std::vector<SheetColumn> sheet_columns(xb::table::WorkArea& area, const std::vector<ExportedColumn>& columns) {
  std::vector<SheetColumn> out;
  // The deepest of the four heading levels that has text in some column; at 0 no column gets
  // titles.
  int depth = 0;
  for (const ExportedColumn& c : columns)
    for (int k = 1; k <= 4; ++k)
      if (!xb::trimmed(c.field.list_heading(k)).empty()) depth = std::max(depth, k);
  for (const ExportedColumn& c : columns) {
    SheetColumn s;
    s.column = c.column;
    s.name = area.fields()[static_cast<std::size_t>(c.column)].name;
    s.type = c.field.type() == 'T' ? 'C' : c.field.type();
    s.decimals = c.field.decimals();
    // Empty levels at the end are dropped but those in between stay, so a title keeps its level:
    // "Stoc", "", "Final", "" gives "Stoc", "", "Final".
    for (int k = 1; k <= depth; ++k) s.titles.push_back(xb::trim(c.field.list_heading(k)));
    while (!s.titles.empty() && s.titles.back().empty()) s.titles.pop_back();
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

// Compares upper-case text only, so the caller folds the case first; "xls" would give "".
std::string external_extension(const std::string& format) {
  if (format.starts_with("DEL")) return "TXT";
  if (format == "XLSXML") return "XML";
  if (format == "TXT" || format == "DBF" || format == "XLS") return format;
  return {};
}

bool write_external(const ExternalExport& e) {
  const std::string format = external_upper(xb::trim(e.format));
  const std::string extension = external_extension(format);
  if (extension.empty()) return external_abort(format + " - optiune incorecta/absenta in OpExport()");
  const std::string alias = external_lower(xb::trim(e.code)) + "x";
  const int slot = services::slot_of(alias);
  if (slot == 0)
    return external_abort("Fisierul extern " + alias + " este inaccesibil, nu poate fi generat ! ");
  if (!e.file.is_nil() && (!e.file.is_string() || !services::H_VALFNAME(xb::trim(e.file.str()))))
    return external_abort("Parametrul nume fisier export eronat in OpExport() !");
  if (!e.list.is_nil() && !e.list.is_string() && !e.list.is_number())
    return external_abort("Parametrul cod lista cimpuri de export eronat in OpExport() !");

  // The output name.
  const std::string dir = services::alias_path(alias);
  // A given name keeps its own extension even if it is not the format's: for DEL, "RAP" becomes
  // "RAP.TXT" but "RAP.CSV" stays.
  std::string output;
  if (e.file.is_nil()) {
    output = services::H_ADDPATH(services::H_FILEFNAME(services::slot_file_name(slot)), dir) + "." + extension;
  } else {
    const std::string name = xb::trim(e.file.str());
    output = services::H_FILEEXT(name).empty() ? services::H_ADDPATH(name + "." + extension, dir)
                                               : services::H_ADDPATH(name, dir);
  }

  // The list: its columns and its condition.
  int position = 0;
  std::string condition;
  if (!e.list.is_nil()) {
    const std::string number = list_number_text(e.list).value_or("00");
    const std::optional<ListDefinition> def = read_list_definition(xb::trim(e.code), number);
    if (!def)
      return external_abort("Lista " + number + " referita din OpExport() nu este definita pentru " + xb::trim(e.code) +
                            " !");
    // The list's number is also its place in each field's marks: "07" checks mark 7. List "00"
    // gives 0, which applies its condition but leaves the columns unrestricted.
    position = std::atoi(number.c_str());
    condition = def->filter;
  }
  // A spreadsheet needs a list for its heading and title, so "00" is read when none was given. The
  // condition of that fallback list is not applied, since condition was set above only for a list
  // in the request.
  std::optional<ListDefinition> sheet_list;
  if (format == "XLS" || format == "XLSXML") {
    const std::string number = e.list.is_nil() ? "00" : list_number_text(e.list).value_or("00");
    sheet_list = read_list_definition(xb::trim(e.code), number);
    if (!sheet_list) return external_abort("Lista inexistenta: " + xb::trim(e.code) + "5" + number);
    if (format == "XLS" && xb::rt().state<platform::Edition>().linux_utility)
      return external_abort("Utilizati program " + services::program_name() + " varianta Windows");
  }
  std::error_code ec;
  const std::string out_dir = fs::path(output).parent_path().string();
  // The directory is not created here. An empty parent means the current directory and needs no
  // test.
  if (!out_dir.empty() && !fs::is_directory(out_dir, ec)) return external_abort("Nu exista catalogul: " + out_dir);

  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  // The descriptors have to be loaded before current_entry() is read below.
  if (!area || !load_descriptors()) return external_abort("Fisier extern inaccesibil !");
  std::vector<ExportedColumn> columns;
  for (const xb::Value& item : current_entry().descriptors().arr().items) {
    const FieldDescriptor d(item);
    if (!d.open() || xb::trim(d.description()).starts_with("<")) continue;
    if (position > 0 && FieldDescriptor::mark(d.list_marks(), position) == ' ') continue;
    // A described field with no column in the table is left out without a message.
    const int column = area->field_index(field_column(d.id()));
    if (column >= 0) columns.push_back({d, column});
  }
  // Taken before the selection changes and before a writer moves the record pointer, so both can
  // be put back on every return below.
  xb::AreaGuard guard(*area);
  xb::table::work_areas().select(area->number());
  // Stays null without a condition, which the writers take as every record. The list's condition
  // names fields by id, so the ids are turned into column names before compiling.
  xb::BlockPtr rows;
  if (!condition.empty())
    rows = xb::compile(translate_ids(condition, declared_codes(), [](std::string_view id) { return field_column(id); }));
  if (sheet_list) {
    const std::string problem = format == "XLS"
                                    ? write_xls(*area, sheet_columns(*area, columns), rows,
                                                sheet_heading(*sheet_list, xb::trim(e.code), *area), output)
                                    : write_xlsxml(*area, sheet_columns(*area, columns), rows,
                                                   sheet_heading(*sheet_list, xb::trim(e.code), *area), output);
    // The spreadsheet writers return their problem as text, "" for success, and it is shown only
    // when there is one.
    return problem.empty() || external_abort(problem);
  }
  if (format == "TXT") return external_txt(*area, columns, rows, output);
  if (format == "DBF") return external_dbf(*area, columns, rows, output);
  // Only the DEL formats are left here: unknown ones were refused at the top and the spreadsheets
  // have returned above.
  return external_delimited(*area, columns, rows, output, format);
}

}  // namespace engine
