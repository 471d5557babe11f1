/*
 * Exports one statement, either as spreadsheet XML or as a DBF table. EXPORTSIT validates the open
 * tables "drdb" (row descriptions) and "rndb" (values), takes the column layout from the
 * statement's title row and hands both to one of the two writers. Each writer lets walk_rows move
 * the two tables forward in step and reads whatever records are current, so the tables' positions
 * are the shared state. Refusals and failures return false with a line in the journal, while cells
 * that overflowed are journalled without stopping the export.
 */
#include "formula/statement_export.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "formula/export_names.h"
#include "formula/exported_columns.h"
#include "formula/statement_rows.h"
#include "framework/services/error_handler.h"
#include "framework/services/locking.h"
#include "print/xlsxml.h"
#include "statement_tables/encodings.h"
#include "xbase/blanks.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/io/file_beside.h"
#include "xbase/table/dbf.h"
#include "xbase/table/dbf_format.h"

namespace formula {

namespace {

using xb::Value;
using xb::table::WorkArea;

using rows::cell_value;
using rows::is_title;
using rows::on_statement;
using rows::text_of;

// Holds references only: the areas and the code belong to EXPORTSIT and must outlive the walk.
struct Walk {
  WorkArea& drdb;
  WorkArea& rndb;
  const std::string& code;
};

// Moves drdb past title rows; false at the statement's end.
bool next_data_row(WorkArea& drdb, const std::string& code) {
  while (on_statement(drdb, code) && is_title(drdb)) drdb.skip(1);
  return on_statement(drdb, code);
}

// Walks the data rows and the values records together, calling `row` for
// each pair; false on incoherence.
bool walk_rows(Walk& w, const std::function<bool()>& row) {
  // Both tables are repositioned here because the layout check in EXPORTSIT leaves drdb beyond the
  // statement's last row.
  rows::seek_statement(w.drdb, w.code);
  rows::seek_statement(w.rndb, w.code);
  for (;;) {
    const bool data = next_data_row(w.drdb, w.code);
    const bool values = on_statement(w.rndb, w.code);
    // The walk succeeds only if both sides end together. With three data rows and two values
    // records, the third pass finds data but no values and returns false.
    if (!data || !values) return data == values;
    if (xb::trimmed(text_of(w.drdb, "CODR")) != xb::trimmed(text_of(w.rndb, "CODR"))) return false;
    // A callback that stops the walk still yields true, so callers must test their own failure
    // flag before trusting the result as coherence.
    if (!row()) return true;
    w.drdb.skip(1);
    w.rndb.skip(1);
  }
}

// The journal lines of the current values record's cells that did not fit
// their columns (exported as they stand: asterisks, a blank DBF field).
void note_overflows(Walk& w, const std::vector<ExportedColumn>& columns, std::vector<std::string>& journal) {
  // Must run while the row's records are current, since the code and the texts are read from them.
  for (const ExportedColumn& c : columns) {
    const std::string text = rows::value_text(w.rndb, c);
    if (c.type == 'N' && rows::overflowed(text)) {
      journal.push_back(rows::overflow_line(w.code, text_of(w.drdb, "CODR"), c.column, text));
    }
  }
}

Value arr(std::vector<Value> v) { return Value(xb::make_array(std::move(v))); }

// Adapts a function without arguments to a block value; arguments passed to the block are ignored.
Value block(std::function<Value()> fn) {
  return Value(xb::make_block([fn = std::move(fn)](std::span<const Value>) { return fn(); }));
}

// The writer is called in a fixed order: "<" to begin, "-" once per row pair, ">" to finish. The
// same headers, columns and file go along each time, and a failed call's message ends up in the
// journal.
bool write_xml(const StatementExport& e, Walk& w, const std::vector<ExportedColumn>& columns,
               std::vector<std::string>& journal) {
  const Value headers = arr({
      arr({Value(e.company + ", CIF:" + e.fiscal_code), Value("L")}),
      arr({Value("Data:" + rows::date_text(e.date) + " " + e.time), Value("L")}),
      arr({Value(xb::trim(e.code) + " --> " + xb::rtrim(e.name) + " / " + e.period), Value("C")}),
  });
  WorkArea* drdb = &w.drdb;
  WorkArea* rndb = &w.rndb;
  // The cell blocks read the current record when they run, not when they are built, so one column
  // list serves all rows.
  std::vector<Value> cols = {
      arr({arr({Value("Titlu")}), Value("E"), block([drdb] { return Value(SPLITTITLU(text_of(*drdb, "TITLU"))); }),
           Value("M"), Value(50), Value(0), {}, {}}),
      arr({arr({Value("Nr.rd.")}), Value("E"), block([drdb] { return Value(xb::trim(text_of(*drdb, "CODR"))); }),
           Value("C"), Value(statements::kCodeWidth), Value(0), {}, {}}),
  };
  const std::vector<std::string> captions = caption_names(columns);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Copied because the block below captures it by value and is run after this loop has ended.
    const ExportedColumn c = columns[i];
    std::vector<Value> lines;
    for (const std::string& l : WRAPTITLE(captions[i])) lines.push_back(Value(l));
    // A number goes as its stored digits, rounded to the column's decimals
    // without a double on the way (18 significant digits stay as typed).
    const auto value = [rndb, c] {
      const std::string text = rows::value_text(*rndb, c);
      bool too_wide = false;
      if (c.type == 'N' && !rows::overflowed(text)) {
        // When the text gives no number, or has overflowed, the cell falls through to cell_value.
        if (const auto exact = rows::number_field_text(text, 64, c.decimals, too_wide)) return Value(xb::trim(*exact));
      }
      return cell_value(text, c);
    };
    // Width is raised to at least 1 and decimals are capped by it: width 0 with 2 decimals becomes
    // width 1 with 1 decimal.
    cols.push_back(arr({arr(std::move(lines)), Value("E"), block(value),
                        Value(std::string(1, c.type)), Value(std::max(1, c.width)),
                        Value(std::min(c.decimals, std::max(1, c.width))), {}, {}}));
  }
  const Value columns_v = arr(std::move(cols));
  const Value file(e.destination);
  std::string message;
  auto failed = [&] {
    journal.push_back("*** " + xb::trim(e.code) + " " + message);
    return false;
  };
  if (!print::H_EXPXLSXML(Value("<"), headers, columns_v, file, message)) return failed();
  bool ok = true;
  const bool coherent = walk_rows(w, [&] {
    note_overflows(w, columns, journal);
    ok = print::H_EXPXLSXML(Value("-"), headers, columns_v, file, message);
    return ok;
  });
  // Tested before coherent, because a row that failed to write stops the walk with a true result.
  if (!ok) return failed();
  if (!coherent) {
    // The workbook was begun but will not get its ">" call, so it is abandoned before the file is
    // erased.
    print::xlsxml_abandon();
    services::H_SAFEERASE(e.destination, Value(0));
    journal.push_back("*** " + xb::trim(e.code) + " -baza de date este incoerenta!");
    return false;
  }
  if (!print::H_EXPXLSXML(Value(">"), headers, columns_v, file, message)) return failed();
  return true;
}

std::vector<xb::dbf::Field> dbf_fields(const std::vector<ExportedColumn>& columns) {
  using statements::kTitleLineWidth;
  // These three fields and the four title fields below take positions 0 to 6, so exported column i
  // sits at 7 + i. write_dbf fills fields by these positions, so a change of order or number here
  // must be made there too.
  std::vector<xb::dbf::Field> f = {{"PER", 'C', 20, 0, 0}, {"SIT_COD", 'C', statements::kCodeWidth, 0, 0},
                                   {"RND_COD", 'C', statements::kCodeWidth, 0, 0}};
  for (int k = 1; k <= 4; ++k) f.push_back({"RND_TIT" + std::to_string(k), 'C', kTitleLineWidth, 0, 0});
  const std::vector<std::string> names = dbf_field_names(columns);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ExportedColumn& c = columns[i];
    if (c.type == 'N') {
      // At least decimals + 2 leaves room for a leading digit and the point: width 1 with 2
      // decimals gives 4, enough for "0.25". The cap of 19 wins over both, so a width of 25
      // becomes 19.
      f.push_back({names[i], 'N', std::min(19, std::max(c.width, c.decimals + 2)), c.decimals, 0});
    } else if (c.type == 'D') {
      f.push_back({names[i], 'D', 8, 0, 0});
    } else {
      // A character field gets 1 to 254 bytes; longer texts are cut to this length when the row is
      // written.
      f.push_back({names[i], 'C', std::clamp(c.width, 1, 254), 0, 0});
    }
  }
  return f;
}

// Header byte 29 of the exported DBF: the language driver of code page 852,
// so other readers decode the Romanian letters.
constexpr unsigned char kCodePage852Driver = 0x64;

bool mark_code_page_852(const std::string& path) {
  xb::FileSystem& fs = xb::rt().fs();
  const int fd = fs.open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = fs.pwrite(fd, &kCodePage852Driver, 1, xb::dbf::kCodePageOffset) == 1;
  // close comes first in the condition so that the descriptor is released even when the write
  // failed; an error from either gives false.
  return fs.close(fd) == 0 && ok;
}

// Fills a temporary table row by row, closes it, marks its code page and only then renames it. The
// first failure text is kept in failure and handled once, after the area is closed.
bool write_dbf(const StatementExport& e, Walk& w, const std::vector<ExportedColumn>& columns,
               std::vector<std::string>& journal) {
  const std::string code = xb::trim(e.code);
  const std::vector<xb::dbf::Field> fields = dbf_fields(columns);
  xb::table::WorkAreas& areas = xb::table::work_areas();
  // Opening the new table changes the current area; the earlier one is selected again on both the
  // success and the failure path.
  const int previous = areas.current_number();
  // Written beside under a temporary name and renamed in once complete: a
  // failure or a kill never leaves a half file under the export's name.
  xb::io::FileBeside file(e.destination, ".DBF");
  xb::table::UseSpec spec;
  spec.path = file.temporary();
  spec.alias = "expd";
  spec.new_area = true;
  if (file.fd() < 0 || !xb::table::create_table(file.temporary(), fields) || !areas.use(spec)) {
    areas.select(previous);
    journal.push_back("*** " + code + " -eroare la crearea fisierului de export!");
    return false;
  }
  // Must be taken before select below, while the new table is still the current area. The number
  // is kept as well, so that later code can ask whether the area is still open.
  WorkArea& out = *areas.current();
  const int out_number = out.number();
  areas.select(previous);
  std::string failure;  // a value too wide for its field: the file is not kept
  // A write error (a full disk) ends this statement's export, not the
  // program: it is journalled and the run goes on with the next statement.
  const auto write_failure = [&code, &e](xb::Error error) {
    error.filename = e.destination;  // the name asked for, not the temporary
    return std::string("*** ")
        .append(code)
        .append(" -eroare la scrierea fisierului de export:")
        .append(services::fatal_error_text(error))
        .append(". Export nereusit!");
  };
  bool coherent = true;
  try {
    services::UnhandledErrorCatch catching;
    coherent = walk_rows(w, [&] {
      out.append();
      out.put(0, Value(e.period));
      out.put(1, Value(code));
      out.put(2, Value(xb::trim(text_of(w.drdb, "CODR"))));
      const std::string title = text_of(w.drdb, "TITLU");
      for (int k = 0; k < 4; ++k) {
        const std::size_t from = static_cast<std::size_t>(k * statements::kTitleLineWidth);
        // The start is checked first because substr throws when it lies beyond the text. A title
        // one and a half lines long fills two fields and leaves two empty.
        out.put(3 + k, Value(from < title.size() ? title.substr(from, statements::kTitleLineWidth) : std::string()));
      }
      note_overflows(w, columns, journal);
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const ExportedColumn& c = columns[i];
        const std::string text = rows::value_text(w.rndb, c);
        const int at = static_cast<int>(7 + i);
        // fields and the table share the same order, so this index must match the one in at.
        const xb::dbf::Field& field = fields[7 + i];
        if (c.type == 'N') {
          // Digit for digit from the stored text; a cell that did not fit its
          // column stays blank (its journal line is written above).
          if (rows::overflowed(text)) continue;
          bool too_wide = false;
          const std::optional<std::string> bytes = rows::number_field_text(text, field.length, field.decimals, too_wide);
          if (too_wide) {
            failure = std::string("*** ")
                          .append(code)
                          .append(" rd ")
                          .append(xb::trimmed(text_of(w.drdb, "CODR")))
                          .append(" col ")
                          .append(std::to_string(c.column))
                          .append(": valoare ")
                          .append(xb::trimmed(text))
                          .append(" prea mare pentru campul ")
                          .append(field.name)
                          .append(" (N ")
                          .append(std::to_string(field.length))
                          .append(",")
                          .append(std::to_string(field.decimals))
                          .append("). Export nereusit!");
            // Ends the walk, which then reports true; the filled failure text is what marks the
            // export as failed.
            return false;
          }
          // Without a parsed number nothing is put, and the field stays as append left it.
          if (bytes) out.put_raw(at, *bytes);
          continue;
        }
        const Value v = cell_value(text, c);
        if (v.is_string()) {
          // Cut by bytes to the field's length before it is put.
          out.put(at, Value(v.str().substr(0, static_cast<std::size_t>(field.length))));
        } else if (!v.is_nil()) {
          out.put(at, v);
        }
      }
      return true;
    });
    // Closed inside the try so that an error raised while closing is journalled like one raised by
    // a row.
    areas.close(out_number);
  } catch (const services::UnhandledError& u) {
    failure = write_failure(u.error);
  } catch (const xb::ErrorException& x) {
    failure = write_failure(x.error);
  }
  // After a write error the area is closed again: the record that failed
  // is no longer pending, so the second close writes nothing. The
  // temporary goes with `file`.
  for (int tries = 0; tries < 2 && areas.find(out_number); ++tries) {
    try {
      services::UnhandledErrorCatch catching;
      areas.close(out_number);
    } catch (const services::UnhandledError&) {
    } catch (const xb::ErrorException&) {
    }
  }
  // A failure leaves no file under the export's name (the temporary goes
  // with `file`).
  if (!failure.empty()) {
    // Also removes an export left under this name by an earlier run, so it cannot be taken for the
    // new one.
    services::H_SAFEERASE(e.destination, Value(0));
    journal.push_back(failure);
    return false;
  }
  if (!coherent) {
    services::H_SAFEERASE(e.destination, Value(0));
    journal.push_back("*** " + code + " -baza de date este incoerenta!");
    return false;
  }
  // The order matters: the byte is written through the temporary name, which commit replaces with
  // the export's name. The area is closed by now, so the table code has no header write left to
  // overwrite the mark.
  if (!mark_code_page_852(file.temporary()) || file.commit() != 0) {
    services::H_SAFEERASE(e.destination, Value(0));
    journal.push_back("*** " + code + " -eroare la crearea fisierului de export!");
    return false;
  }
  return true;
}

}  // namespace

// The checks run from cheapest to the walk itself, and no output is begun until they have all
// passed; "drdb" and "rndb" must already be open under those aliases.
bool EXPORTSIT(const StatementExport& e, std::vector<std::string>& journal) {
  xb::table::WorkAreas& areas = xb::table::work_areas();
  WorkArea* drdb = areas.find("drdb");
  WorkArea* rndb = areas.find("rndb");
  const std::string code = xb::trim(e.code);
  if (!drdb || !rndb) {
    journal.push_back("*** " + code + " -nu exista descriere pentru situatia selectata !");
    return false;
  }
  xb::AreaGuard keep_drdb(*drdb);
  xb::AreaGuard keep_rndb(*rndb);
  if (!rows::seek_statement(*drdb, code)) {
    journal.push_back("*** " + code + " -nu exista descriere pentru situatia selectata !");
    return false;
  }
  // The first row must be a title, because the column layout is read from it.
  if (!is_title(*drdb)) {
    journal.push_back("*** " + code + " -fisierul RINDEF.DBF este distrus !");
    return false;
  }
  const std::vector<ExportedColumn> columns = BLDCOLTITLE(*drdb);
  // A statement may repeat its title rows, but each must describe the same columns, since the
  // export has a single set of them.
  for (drdb->skip(1); on_statement(*drdb, code); drdb->skip(1)) {
    if (is_title(*drdb) && !rows::same_layout(BLDCOLTITLE(*drdb), columns)) {
      journal.push_back("*** " + code + " -situatie cu rinduri de titlu diferite. Export nepermis!");
      return false;
    }
  }
  if (!rows::seek_statement(*rndb, code)) {
    journal.push_back("*** " + code + " -situatia nu contine date. Executati Extragere!");
    return false;
  }
  Walk w{*drdb, *rndb, code};
  // Only the exact text "DBF" selects the table; any other format gives XML.
  return e.format == "DBF" ? write_dbf(e, w, columns, journal) : write_xml(e, w, columns, journal);
}

}  // namespace formula
