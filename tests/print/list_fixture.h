// A data directory for lists: the print fixture with the printer and paper
// types (`prts`, `paps`) and a small table `art` of codes, some deleted;
// a browse window over `art` whose "Cod" column holds a typed filter; no
// CUPS scheduler (CUPS_SERVER names a port where nothing listens).
#pragma once

#include <cstdlib>

#include "framework/ui/browse/file_window.h"
#include "print/type_tables.h"
#include "print_fixture.h"
#include "support/loopback.h"
#include "xbase/compile.h"

namespace print::testing {

using testing_support::unused_port;

using Row = std::vector<std::pair<const char*, xb::Value>>;

// Appends one record per row and puts values by field name, so a row lists just the fields it sets
// and the order of the pairs does not matter. ASSERT_TRUE needs a void function and returns from
// this one alone: after a failed append the caller carries on with a shorter table.
inline void fill_rows(xb::table::WorkArea& a, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    ASSERT_TRUE(a.append());
    for (const auto& [name, v] : r) a.put(a.field_index(name), v);
    a.flush();
  }
}

// A dot-matrix type (DOS, no named queue) for continuous paper, and a plain
// text type (WIN) for A4.
inline std::vector<Row> printer_type_rows() {
  using xb::Value;
  // Sequences are text, hex byte pairs joined by commas: "1B,45" stands for ESC and "E". In
  // GRESIT, "1B,4G" breaks the form because G is no hex digit, while "1b,45" differs from
  // MATRICE's in letter case alone. NEFOLOSIT is the row with a blank USED.
  return {
      {{"CODE", Value("MATRICE")}, {"NAME", Value("Matriceala 24 ace")}, {"USED", Value("U0")},
       {"SINI", Value("1B,44,4F,53,1B,40")}, {"NF1", Value("Draft")}, {"NF2", Value("Roman")},
       {"SF1", Value("1B,78,00")}, {"SF2", Value("1B,78,01")},
       {"S6LPI", Value("1B,32")}, {"S8LPI", Value("1B,30")}, {"S10CPI", Value("12")}, {"S17CPI", Value("0F")},
       {"SBLD1", Value("1B,45")}, {"SBLD0", Value("1B,46")}},
      {{"CODE", Value("TEXT")}, {"NAME", Value("Text simplu")}, {"USED", Value("UI")},
       {"SINI", Value("1B,57,49,4E")}, {"NF1", Value("Implicit")}, {"S6LPI", Value("00")},
       {"S10CPI", Value("00")}},
      {{"CODE", Value("GRESIT")}, {"NAME", Value("Secvente gresite")}, {"USED", Value("U5")},
       {"SINI", Value("1B,44,4F,53")}, {"S6LPI", Value("1B,32")}, {"S10CPI", Value("1B,4G")},
       {"SBLD1", Value("1b,45")}},
      {{"CODE", Value("NEFOLOSIT")}, {"NAME", Value("Scos din uz")}, {"USED", Value("  ")},
       {"S6LPI", Value("00")}, {"S10CPI", Value("00")}},
  };
}

inline std::vector<Row> paper_type_rows() {
  using xb::Value;
  // USED repeats the codes of the printer rows, which is what ties a paper to a printer: U0 joins
  // CONT to MATRICE, UI joins A4 to TEXT, U5 serves GRESIT. A new printer code needs a paper row
  // with the same code.
  return {
      {{"CODE", Value("CONT")}, {"NAME", Value("Continua")}, {"USED", Value("U0")}, {"LEN", Value(9999)},
       {"WIDTH", Value(136)}, {"FACEBACK", Value(false)}},
      {{"CODE", Value("A4")}, {"NAME", Value("A4 portret")}, {"USED", Value("UI")}, {"LEN", Value(70)},
       {"WIDTH", Value(80)}, {"FACEBACK", Value(false)}},
      {{"CODE", Value("U5")}, {"NAME", Value("Hartie U5")}, {"USED", Value("U5")}, {"LEN", Value(66)},
       {"WIDTH", Value(80)}, {"FACEBACK", Value(false)}},
  };
}

// The environment variables set here belong to the whole process, and the destructor unsets them
// instead of restoring earlier values, so two of these must not be alive at once.
struct ListDir {
  explicit ListDir(bool with_types = true)
      : d("", "",
          {{"prts", "PRTS", "", "Tipuri de imprimante", "", {}, {}},
           {"paps", "PAPS", "", "Tipuri de hartie", "", {}, {}},
           {"art", "ART", "", "Articole", "", {}, {}}}) {
    server = "127.0.0.1:" + std::to_string(unused_port());
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    ::setenv("STATION", "07", 1);
    // Without the types the two files are not created, though their catalogue entries above
    // remain; the test of missing types depends on that difference.
    if (with_types) {
      xb::testing::build_table(d.data + "PRTS.DBF", layouts::prts(), "MKPRTS",
                               [](xb::table::WorkArea& a) { fill_rows(a, printer_type_rows()); });
      xb::testing::build_table(d.data + "PAPS.DBF", layouts::paps(), "MKPAPS",
                               [](xb::table::WorkArea& a) { fill_rows(a, paper_type_rows()); });
    }
    xb::testing::build_table(d.data + "ART.DBF", {{"COD", 'C', 5, 0, 0}, {"DEN", 'C', 20, 0, 0}}, "MKART",
                             [](xb::table::WorkArea& a) {
                               // The groups are interleaved, so a list of the "A" codes has to
                               // skip records in between. Record 4 is C1, where the driver tests
                               // park the caller's pointer.
                               const char* codes[] = {"A1", "B1", "A2", "C1", "A3", "C2"};
                               for (const char* c : codes) {
                                 ASSERT_TRUE(a.append());
                                 a.put(0, xb::Value(c));
                                 a.put(1, xb::Value(std::string("Articol ") + c));
                                 // A3 begins with "A" like the listed codes, so its deletion mark
                                 // is what keeps it out of a list for "A".
                                 if (std::string(c) == "A3") a.remove();
                                 a.flush();
                               }
                             });
  }
  ~ListDir() {
    ::unsetenv("CUPS_SERVER");
    ::unsetenv("STATION");
  }

  // A browse over the current area with the "Cod" column filtered by `typed`.
  static xb::Value browse(const std::string& typed) {
    using xb::Value;
    // `typed` is pasted between single quotes in the evaluated text, so it must not hold a single
    // quote itself. The blocks name COD and DEN without an alias, so `art` has to be the current
    // area when they run.
    const Value cod = xb::eval_text("H_NEWFCOLUMN('Cod  ', {|| COD}, '', '', {|v, t| H_FDOT(v, t)}, '" + typed + "')");
    const Value den = xb::eval_text("H_NEWFCOLUMN('Denumire', {|| DEN}, '', '', {|v, t| H_FNAME(v, t)}, '')");
    return ui::browse::H_NEWFILEWINDOW("", Value(), Value(), Value(), Value(), Value("Articole"), Value(),
                                       Value(xb::make_array({cod, den})), Value());
  }

  PrintDir d;
  std::string server;
};

}  // namespace print::testing
