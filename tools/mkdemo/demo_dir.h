// The demo data directory: everything VARMOLT needs to start on a demo
// company, written with our own table layer and NTX indexes.
//
//   DIR/FILES.DBF            the file catalog
//   DIR/APL.DBF              the application record (code "B", no password)
//   DIR/CULORI.DBF           the colour table, its palettes named BACKGROUND,
//                            MENU, HELP, GET, FILE, WARNING, ERROR, ... and a
//                            few unnamed ones for the window rotation
//   DIR/COMP.DBF             the program owner and the demo company
//   DIR/STAT.DBF, .DBT       the state record with its parameter sections
//   DIR/GCMD.DBF, .DBT, .NTX the general commands (none yet)
//   DIR/HLOG.DBF             the event log
//   DIR/LISTE/LST.DBF, .NTX  the catalog of lists printed to disk
//   DIR/TMP/                 temporary files
//   DIR/JURNAL/JUR_B.DBF     the journal directory and its mutex table
//   DIR/VARMOLT.NOT          the notes file
//
// Later builders add the statement tables and the accounting databases; the
// pieces below (catalog rows, tables, indexes) are for them and for tests.
// Everything runs in the current runtime (xb::rt()), whose registry must
// hold the runtime's routines (index keys are compiled); no table is left
// open.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "xbase/table/dbf_format.h"
#include "xbase/value.h"

namespace xb::table {
class WorkArea;
class WorkAreas;
}  // namespace xb::table

namespace mkdemo {

// A table of the demo opened exclusively in a fresh work area, with the
// indexes named (paths) kept up to date; at the end it is closed and the
// area current before is selected again. Throws std::runtime_error when it
// cannot be opened, and `put` when the table lacks the field.
class DemoTable {
 public:
  DemoTable(const std::string& path, const char* alias, std::vector<std::string> indexes = {});
  ~DemoTable();
  DemoTable(const DemoTable&) = delete;
  DemoTable& operator=(const DemoTable&) = delete;
  xb::table::WorkArea& operator*() const;
  xb::table::WorkArea* operator->() const { return &**this; }
  void put(const char* field, const xb::Value& v) const;

 private:
  xb::table::WorkAreas& areas_;
  int was_;
  int area_ = 0;
};

// The version text the database carries; the program checks its first five
// characters against its own.
inline constexpr const char* kDatabaseVersion = "V 3.30";
inline constexpr const char* kApplicationCode = "B";

struct CatalogRow {
  std::string alias, name, path, user;
  std::vector<std::string> indexes = {};  // INDF1...
  std::vector<std::string> keys = {};     // INDK1...
  std::string open = {};
};

using Row = std::vector<std::pair<std::string, xb::Value>>;

// Creates a table (replacing one of that name) holding the rows, given by
// field name. Throws std::runtime_error when it cannot be written.
void write_table(const std::string& path, const std::vector<xb::dbf::Field>& fields, const std::vector<Row>& rows);
// Appends rows, given by field name, to an existing table; a name the
// table lacks throws std::runtime_error. The `indexes` named (paths) are
// opened with it and kept up to date; the others are left as they were:
// rebuild them with write_index.
void append_rows(const std::string& path, const std::vector<Row>& rows, const std::vector<std::string>& indexes = {});
// Builds an NTX index over a table from a key expression.
void write_index(const std::string& table, const std::string& index, const std::string& key);
// Writes a catalog (FILES.DBF or a local one).
void write_catalog(const std::string& path, const std::vector<CatalogRow>& rows);

// The catalog rows of the demo directory.
std::vector<CatalogRow> demo_catalog();
// The parameter text kept in the state record (sub-memo S_PARAM).
std::string demo_parameters();

// Builds the whole directory at `dir`, creating it when missing. A
// directory that exists and is not empty is refused: the text of the error
// comes back, and nothing is written. "" on success. A non-empty `password`
// becomes the application's general password (upper case, ten characters).
std::string make_demo_directory(const std::string& dir, const std::string& password = "");

}  // namespace mkdemo
