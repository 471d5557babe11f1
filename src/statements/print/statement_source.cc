// RNDB_PRINT: the statement print over the statement tables: gathers the
// rows (layout cache, row descriptions, stored values), the company and the
// signature texts, builds the print object and hands it with the body to
// the list driver X_LIST (called by name).
#include "statements/print/statement_source.h"

#include "framework/services/access.h"
#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "print/job.h"
#include "statements/shell/routines.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements::print {

using xb::Value;

namespace {

// Reads from the record the area stands on, so the matching VF_ lookup must come first. A missing
// field, the end of the table or a value that is not text gives an empty string.
std::string field(std::string_view alias, std::string_view name) {
  xb::table::WorkArea& a = xb::table::aliased_table(alias);
  const int i = a.field_index(name);
  if (i < 0 || a.eof()) return {};
  const Value v = a.get(i);
  return v.is_string() ? v.str() : std::string();
}

// Statement and row codes are brought to four characters so that the parts of a joined key keep
// fixed positions.
std::string pad4(std::string_view code) { return xb::padded(code, 4); }

// A by-reference argument for a routine called from here.
Value source_reference(Value initial = {}) { return Value(std::make_shared<xb::Ref>(std::make_shared<Value>(initial))); }

// A constant's text (COFCT), empty when the routine or the constant is
// missing; an error is kept from the message row.
std::string constant_text(const char* code) {
  // Asking the registry first lets the print go on without the routine, with an empty text in its
  // place.
  if (!xb::rt().registry->find("COFCT")) return {};
  const Value v = xb::call("COFCT", {Value(code), Value(), Value(), source_reference()});
  return v.is_string() ? services::rtrim(v.str()) : std::string();
}

// The term of a dictionary-based constant written as term + "-" + its name
// (CODICT); empty when there is none.
std::string dictionary_constant_text(const char* code) {
  if (!xb::rt().registry->find("CODICT")) return {};
  // CODICT returns the term and hands the name back through this reference, so it is read only
  // after the call.
  const Value name = source_reference(Value(std::string()));
  const Value term = xb::call("CODICT", {Value(code), name, source_reference()});
  if (!term.is_string() || services::trim(term.str()).empty()) return {};
  std::string text = services::trim(term.str());
  text += '-';
  text += services::trim(name.deref().str_or());
  return text;
}

// The preparer's column of the legal form's signature block.
void legal_signature(StatementPrint& s) {
  // The constants and the dictionary, when the catalog has them.
  services::TableUse constants;
  for (const char* alias : {"cf", "dict"}) {
    // An alias that the catalog does not know or that is already open is passed over.
    if (services::slot_of(alias) && !xb::table::work_areas().find(alias)) constants.open(Value(alias), "SR");
  }
  std::string title = services::rtrim(services::X_SOCDATA("TIT1").str_or());
  // The comma is added only to a title that exists and does not already end in one.
  if (!title.empty() && title.back() != ',') title += ',';
  const std::string name = services::rtrim(services::X_SOCDATA("NAME1").str_or());
  std::string preparer = constant_text("INTOCM-NUME");
  preparer += ' ';
  preparer += constant_text("INTOCM-PREN");
  preparer = services::trim(preparer);
  std::string quality = dictionary_constant_text("INTOCM-CALIT");
  std::string rest;
  // A quality over 32 characters is split after the last blank or comma within the first 32. In
  // "expert contabil, membru al corpului profesional" the last blank there is character 27, so 27
  // characters stay and "corpului profesional" moves down. Without a separator the cut falls at
  // exactly 32.
  if (quality.size() > 32) {
    std::string first = quality.substr(0, 32);
    const std::size_t cut = first.find_last_of(" ,");
    if (cut != std::string::npos) first.resize(cut + 1);
    // The remainder is measured from the first part before its trailing blank is trimmed; trimming
    // earlier would shift the start.
    rest = quality.substr(first.size());
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    quality = services::rtrim(first);
  }
  s.sign_left = {title, name, "", "", "", "Semnatura ....................", "", "Stampila unitatii"};
  // The 11 blanks equal the length of "Calitatea: ", so the second part lines up under the first.
  s.sign_right = {"Intocmit,", preparer, "Calitatea: " + quality, rest.empty() ? "" : std::string(11, ' ') + rest, "",
                  "Semnatura ...", "", "Nr.inreg.in organismul prof:" + constant_text("INTOCM-NRINR")};
  // Both columns lose their fourth entry together, from 8 entries to 7. Erasing it in one only
  // would pair the signature and stamp lines with the wrong neighbours.
  if (rest.empty()) {
    s.sign_left.erase(s.sign_left.begin() + 3);
    s.sign_right.erase(s.sign_right.begin() + 3);
  }
}

std::vector<TitleColumn> title_columns(const LayoutRow& row) {
  std::vector<TitleColumn> cols;
  for (int n = 1; n <= kMaxColumns; ++n) {
    const Value c = row.column(n);
    if (!c.is_array()) {
      // An empty column holds the place of a missing one, so position n - 1 still means statement
      // column n, the same indexing the row values use.
      cols.push_back({});
      continue;
    }
    const LayoutTitleColumn t(c.array());
    cols.push_back({t.heading(), t.width()});
  }
  return cols;
}

}  // namespace

// Expects the statement tables to be open already. Each lookup positions its table and the field()
// calls after it read that record, so a lookup and its reads must stay together. No layout rows
// gives nullopt.
std::optional<StatementPrint> gather_statement(const std::string& statement, bool detailed) {
  const std::string code = pad4(statement);
  const xb::ArrayPtr rows = ensure_layout(code);
  if (!rows || rows->items.empty()) return std::nullopt;
  StatementPrint s;
  s.code = services::trim(code);
  s.detailed = detailed;
  if (VF_SITB(code).found) {
    s.name = services::rtrim(field("sitb", "DENUM"));
    s.unit = services::rtrim(field("sitb", "UM_DEN"));
    s.legal = field("sitb", "VEXP").find('L') != std::string::npos;
  }
  // The group is the first character of the statement code.
  if (VF_GRSI(code.substr(0, 1)).found) s.period = services::trim(field("grsi", "CP_S"));
  s.company = services::rtrim(services::X_SOCDATA("LG_NAME").str_or());
  s.fiscal_code = services::rtrim(services::X_SOCDATA("COD_FISCAL").str_or());
  // Has to follow the sitb lookup above, which decides whether the form is legal.
  if (s.legal) legal_signature(s);
  for (const Value& item : rows->items) {
    if (!item.is_array()) continue;
    const LayoutRow row(item.array());
    PrintRow r;
    r.code = row.code();
    r.title = row.is_title();
    // The key is nine characters: four of statement code, four of row code, then a blank for a
    // title row or "D" for a data row.
    const Lookup d = VF_DRDB(code + pad4(r.code) + (r.title ? " " : "D"));
    // Without a match the texts stay empty, rather than being read from whatever record the table
    // stands on.
    if (d.found) {
      r.text = field("drdb", "TITLU");
      r.attributes = field("drdb", "ATRT");
      r.coda = services::rtrim(field("drdb", "CODA"));
    }
    if (r.title) {
      r.has_record = d.found;
      r.text = services::rtrim(r.text);
      r.columns = title_columns(row);
    } else {
      r.text = services::rtrim(r.text);
      // This lookup also positions rndb for the value reads below. A row without a record keeps
      // has_values false and an empty list, and the print leaves it out.
      r.has_values = VF_RNDB(code + pad4(r.code)).found;
      for (int n = 1; r.has_values && n <= kMaxColumns; ++n) {
        // The stored text as it stands: numbers right-aligned in their column.
        r.values.push_back(field("rndb", numbered_field("C", n)));
      }
    }
    s.rows.push_back(std::move(r));
  }
  return s;
}

// Looks up the statement code alone, without the row code that gather_statement adds for a single
// row.
bool has_values(const std::string& statement) { return VF_RNDB(pad4(statement)).found; }

// The checks run in order: tables, layout rows, access, then values, so the message about missing
// data reaches only a user who passed the access test. Each way out returns true, so the result
// does not tell whether anything was printed.
bool RNDB_PRINT(const std::string& statement, bool detailed) {
  xb::PrivateFrame frame;
  // Declared before any other call, so that the routines called from here see the operation
  // letter.
  frame.declare("X_OPER", Value("P"));
  services::TableUse tables;
  if (!tables.open(Value(xb::make_array({Value("sitb"), Value("grsi"), Value("drdb"), Value("rndb")})), "SR")) {
    return true;
  }
  const xb::ArrayPtr rows = ensure_layout(pad4(statement));
  if (!rows || rows->items.empty()) return true;
  if (!services::X_ACCESTEST("P")) return true;
  if (!has_values(statement)) {
    ui::H_MESERR(services::trim(statement) + " -situatia nu contine date. Executati Extragere!", 0);
    return true;
  }
  std::optional<StatementPrint> s = gather_statement(statement, detailed);
  if (!s) return true;
  if (!s->legal) {
    // The signature texts are asked for at the print width, so they can be fetched only once the
    // rows are gathered. The legal form uses its own signature block instead.
    const int width = statement_width(*s);
    s->owner_line = services::X_SEMNATURA("I", width, 0);
    s->end_lines = {services::X_SEMNATURA("13I", width, 1), services::X_SEMNATURA("13I", width, 2)};
  }
  ::print::PrintObject o = statement_print_object(*s);
  const StatementPrint data = *s;
  // The block owns copies of the print object and the data, so it does not depend on this
  // function's locals. It is mutable because RNDB_SPRINT changes its print object.
  const Value body(xb::make_block([o, data](std::span<const Value>) mutable {
    RNDB_SPRINT(o, data);
    return Value(true);
  }));
  // The tables are closed only after the list driver has returned.
  shell::run_operation("X_LIST", {o.value(), Value(), body}, Value(false));
  tables.close();
  return true;
}

void register_statement_print_functions(xb::Registry& r) {
  r.add("RNDB_PRINT", [](xb::Args& a) {
    std::string code = a.str(1);
    // The fallback is the record sitb stands on at the time of the call, read before RNDB_PRINT
    // opens its tables.
    if (code.empty()) code = field("sitb", "COD");
    return Value(RNDB_PRINT(code, a.logical(0)));
  });
  r.add("ATRT", [](xb::Args& a) {
    // The line number counts from 1 and defaults to 1. Only ">" switches the attributes off; any
    // other direction, an empty one included, switches them on.
    const std::string pair = title_line_attributes(a.str(1), static_cast<int>(a.integer(2, 1)));
    ::print::H_PDEVOUT(Value(ATRT(a.str(0) != ">", pair)));
    return Value();
  });
}

}  // namespace statements::print
