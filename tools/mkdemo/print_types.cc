/*
 * Writes the printer and paper type tables, enters both in the directory's catalog and adds the
 * help text on page formats. make_print_types checks for the catalog before anything is written,
 * then lets printer_types and paper_types supply the rows, and catalogue adds the entries once the
 * tables have been written. Line and character counts in the paper rows and in the help text rest
 * on the same densities, so they should be changed together.
 */
#include "mkdemo/print_types.h"

#include <stdexcept>

#include "mkdemo/demo_dir.h"
#include "print/escape_text.h"
#include "print/type_tables.h"
#include "xbase/io/files.h"
#include "xbase/table/areas.h"

namespace mkdemo {

namespace {

using xb::Value;

// The escape text of a byte sequence written with "\x1B" and friends.
Value esc(std::string_view bytes) { return Value(print::escape_text_of(bytes)); }

std::vector<Row> printer_types() {
  // Some literals are split, as in "\x1B" "2", because a hex escape takes in every hex digit that
  // follows it: "\x1B2" would be read as one oversized character. "\x1BP" needs no split, as P is
  // not a hex digit. SINI is already written as comma-separated hex and does not go through esc.
  // In MATRICE, S17CPI turns condensed print on with 0x0F, so S10CPI and S12CPI start with 0x12 to
  // cancel it; otherwise the pitch would stay condensed.
  return {
      {{"CODE", Value("MATRICE")},
       {"NAME", Value("Imprimanta matriceala 24 ace")},
       {"USED", Value("U0")},
       {"SINI", Value("1B,44,4F,53,1B,40")},  // DOS, reset
       {"CVTBL", Value("")},
       {"SF1", esc("\x1Bx\x00")},
       {"SF2", esc("\x1Bx\x01\x1Bk\x00")},
       {"SF3", esc("\x1Bx\x01\x1Bk\x01")},
       {"SF4", esc("\x1Bx\x01\x1Bk\x02")},
       {"NF1", Value("Draft")},
       {"NF2", Value("Roman")},
       {"NF3", Value("Sans Serif")},
       {"NF4", Value("Courier")},
       {"S6LPI", esc("\x1B" "2")},
       {"S8LPI", esc("\x1B" "0")},
       {"S10CPI", esc("\x12\x1BP")},
       {"S12CPI", esc("\x12\x1BM")},
       {"S17CPI", esc("\x1BP\x0F")},
       {"S20CPI", Value("")},
       {"SBLD1", esc("\x1B" "E")},
       {"SBLD0", esc("\x1B" "F")},
       {"SITL1", esc("\x1B" "4")},
       {"SITL0", esc("\x1B" "5")},
       {"SUND1", esc("\x1B-\x01")},
       {"SUND0", esc("\x1B-\x00")},
       {"NB_UPD", Value(0)}},
      {{"CODE", Value("LASER")},
       {"NAME", Value("Imprimanta laser")},
       {"USED", Value("UI")},
       {"SINI", Value("1B,44,4F,53,1B,45")},  // DOS, reset
       {"CVTBL", Value("")},
       {"SF1", esc("\x1B(s3T")},
       {"SF2", esc("\x1B(s4148T")},
       {"SF3", esc("\x1B(s5T")},
       {"SF4", esc("\x1B(s0T")},
       {"NF1", Value("Courier")},
       {"NF2", Value("Univers")},
       {"NF3", Value("Times")},
       {"NF4", Value("Line Printer")},
       {"S6LPI", esc("\x1B&l6D")},
       {"S8LPI", esc("\x1B&l8D")},
       {"S10CPI", esc("\x1B(s10H")},
       {"S12CPI", esc("\x1B(s12H")},
       {"S17CPI", esc("\x1B(s16.67H")},
       {"S20CPI", esc("\x1B(s20H")},
       {"SBLD1", esc("\x1B(s3B")},
       {"SBLD0", esc("\x1B(s0B")},
       {"SITL1", esc("\x1B(s1S")},
       {"SITL0", esc("\x1B(s0S")},
       {"SUND1", esc("\x1B&d0D")},
       {"SUND0", esc("\x1B&d@")},
       {"NB_UPD", Value(0)}},
      {{"CODE", Value("TEXT")},
       {"NAME", Value("Text simplu (coada text/PDF)")},
       {"USED", Value("UI")},
       {"SINI", Value("1B,57,49,4E")},  // WIN: text for the queue's own filters
       {"NF1", Value("Implicit")},
       {"S6LPI", Value("00")},
       {"S10CPI", Value("00")},
       {"NB_UPD", Value(0)}},
  };
}

std::vector<Row> paper_types() {
  auto paper = [](const char* code, const char* name, const char* used, int len, int width, bool faceback) {
    return Row{{"CODE", Value(code)},    {"NAME", Value(name)},           {"USED", Value(used)},
               {"LEN", Value(len)},      {"WIDTH", Value(width)},         {"FACEBACK", Value(faceback)},
               {"NB_UPD", Value(0)}};
  };
  // LEN and WIDTH are counted at 6 lines and 10 characters per inch: 12-inch fanfold gives 12 x 6
  // = 72 lines, and 136 characters take 13.6 inches. CONTINUA has no sheet length, hence the very
  // large LEN. A4FV differs from A4 only in its code, name and FACEBACK.
  return {
      paper("CONTINUA", "Hartie continua", "U0", 9999, 136, false),
      paper("PERFORATA", "Hartie perforata 12 inch", "U0", 72, 136, false),
      paper("A4", "A4 portret", "UI", 66, 80, false),
      paper("A4L", "A4 peisaj", "UI", 46, 112, false),
      paper("A4FV", "A4 portret fata-verso", "UI", 66, 80, true),
  };
}

// The figures follow from the paper sizes: 66 lines at 6 lpi are 11 inches, which at 8 lpi hold
// 88. A width of 80 characters at 10 cpi is 8 inches, giving 96 at 12 cpi, 133 at 16.67 and 160 at
// 20. The closing 0x1A is the DOS end-of-file mark.
constexpr const char* kFormatHelp =
    "Formatul paginii\r\n"
    "\r\n"
    "Densitatea rindurilor: 6 lpi (66 rinduri pe A4) sau 8 lpi\r\n"
    "(88 rinduri pe A4).\r\n"
    "Densitatea caracterelor se alege singura: cea mai mica\r\n"
    "la care lista incape pe latimea hartiei.\r\n"
    "  10 cpi:  80 caractere pe A4 portret, 136 pe hartie lata\r\n"
    "  12 cpi:  96 caractere pe A4 portret\r\n"
    "  17 cpi: 133 caractere pe A4 portret, 226 pe hartie lata\r\n"
    "  20 cpi: 160 caractere pe A4 portret\r\n"
    "\r\n"
    "Format pagina: rinduri pe pagina x caractere pe rind.\r\n"
    "Hartia continua nu are lungime de foaie: paginile nu se\r\n"
    "despart prin salt la foaie noua.\r\n"
    "\x1A";

void catalogue(const std::string& d) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  xb::table::UseSpec spec;
  spec.path = d + "FILES.DBF";
  // A separate alias and a new area keep this use of the catalog apart from tables the caller has
  // open.
  spec.alias = "MKFILES";
  spec.new_area = true;
  if (!w.use(spec)) throw std::runtime_error("cannot open " + spec.path);
  const int area = w.current_number();
  xb::table::WorkArea& catalog = *w.current();
  const std::pair<const char*, const char*> rows[] = {{"prts", "Tipuri de imprimante"}, {"paps", "Tipuri de hartie"}};
  for (const auto& [alias, user] : rows) {
    catalog.append();
    catalog.put(catalog.field_index("ALIAS"), Value(alias));
    // The std::string makes this a comparison of contents; two const char pointers would be
    // compared by address.
    catalog.put(catalog.field_index("NAME"), Value(alias == std::string("prts") ? "PRTS" : "PAPS"));
    catalog.put(catalog.field_index("PATH"), Value(""));
    catalog.put(catalog.field_index("USER"), Value(user));
  }
  catalog.commit();
  // The caller's area is selected only after the catalog's own area is closed, so the selection
  // ends where it began.
  w.close(area);
  w.select(was);
}

}  // namespace

void make_print_types(const std::string& dir) {
  std::string d = dir;
  // An empty `dir` stays empty, which leaves the paths below relative.
  if (!d.empty() && d.back() != '/') d += '/';
  if (xb::table::locate_file(d + "FILES.DBF", ".dbf").empty()) throw std::runtime_error("no catalog in " + d);
  write_table(d + "PRTS.DBF", print::layouts::prts(), printer_types());
  write_table(d + "PAPS.DBF", print::layouts::paps(), paper_types());
  catalogue(d);
  if (!xb::io::memo_write(d + "LISTE/FORMAT.HLP", kFormatHelp)) throw std::runtime_error("cannot write FORMAT.HLP");
}

}  // namespace mkdemo
