// Every slot of every loaded descriptor, kind and value (numbers with their
// width and decimals, blocks by their source text): catalogs with every kind
// of slot filled, a CMPS without the late export columns, and a CMPS whose
// columns are missing or of another type than the engine expects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine_fixture.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;

// Renders a value as text that two slots can be compared by, going down into arrays. Strings are
// quoted so that blanks count: C'' and C'      ' are different slots. An array of a key and a
// block reads A[C'...',B{...}], and nil reads U.
std::string descriptor_slot_text(const Value& v) {
  switch (v.type()) {
    case xb::Type::Nil: return "U";
    case xb::Type::Logical: return v.logical() ? "L.T." : "L.F.";
    case xb::Type::Number: {
      char buf[64];
      // Value, width and decimals are written together, so a 6 without either reads N6/0/0 and
      // would differ from the same 6 carrying a width.
      std::snprintf(buf, sizeof buf, "N%g/%d/%d", v.num(), v.number().width, v.number().decimals);
      return buf;
    }
    case xb::Type::String: return "C'" + v.str() + "'";
    case xb::Type::Block: return "B{" + v.block()->text() + "}";
    case xb::Type::Array: {
      std::string out = "A[";
      for (std::size_t i = 0; i < v.arr().size(); ++i) {
        // The comma goes only between items, so an empty list of formulas reads A[].
        if (i) out.append(",");
        out.append(descriptor_slot_text(v.arr().items[i]));
      }
      return out + "]";
    }
    // A type without a case above is shown by its letter alone, without its value.
    default: return std::string(1, v.type_letter());
  }
}

// The loaded list, one line per descriptor: its slot count, then its slots,
// a run of equal slots written once with its length ("C'      ' *19").
std::vector<std::string> loaded_slots() {
  std::vector<std::string> out;
  const Value& list = current_entry().descriptors();
  // A list that was not loaded gives no lines, which the test's size check then reports.
  if (!list.is_array()) return out;
  for (const Value& d : list.arr().items) {
    std::string line = std::to_string(d.arr().size());
    const std::vector<Value>& slots = d.arr().items;
    // The index moves on by the length of the run just written, which is at least 1, so the loop
    // ends and no slot is written twice.
    for (std::size_t i = 0; i < slots.size();) {
      const std::string text = descriptor_slot_text(slots[i]);
      // Runs are found by comparing rendered text, so neighbours merge whatever they mean: width
      // and decimals that are both zero read "N0/0/0 *2".
      std::size_t n = 1;
      while (i + n < slots.size() && descriptor_slot_text(slots[i + n]) == text) ++n;
      line.append(" | ").append(text);
      if (n > 1) line.append(" *").append(std::to_string(n));
      i += n;
    }
    out.push_back(line);
  }
  return out;
}

// Nine CMPS rows, of which seven are loaded: the deleted J_06 and P_01, which belongs to the other
// file, give no descriptor. The row whose id is just "J_" does count and takes data column 1, so
// J_01 is in column 2 and J_07, after the missing J_05 and the deleted J_06, in column 6.
testing::EngineCatalogs every_slot_catalogs() {
  testing::EngineCatalogs c;
  testing::CmpsRow j01 = cmps_row("J_01", 'N', 6);
  // A leading operator is split off into its own slot as ".AND.~" and the rest becomes the block.
  // In that rest, P_02 of the other file is turned into an ImpI call.
  j01.fval = ".AND. J_01>0 .AND. P_02>1";
  j01.fini = "7";
  j01.ff = "X X";
  j01.fg = "MX";
  j01.ll = "AB";
  // The empty second line keeps its place, so the third stays third, and the blanks at the end of
  // "Linia 3  " are dropped on loading.
  j01.tl = {"Linia 1", "", "Linia 3  ", "Linia 4"};
  j01.e1cond = "J_02";
  testing::CmpsRow j02 = cmps_row("J_02", 'C', 3);
  j02.rubric = "TIPNOTA";
  j02.fini = "'SAR'  ";
  testing::CmpsRow j03 = cmps_row("J_03", 'N', 10, 2);
  j03.cond = "J_02";
  // Here the operator stands at the end, so the tilde comes first in its slot, and the operator is
  // put in capitals: "~.OR.".
  j03.fval = "J_03<1000 .or.";
  testing::CmpsRow closed = cmps_row("J_04", 'T', 20);
  closed.open = false;
  closed.fval = "J_04";  // no operator at either end
  closed.description = "";
  testing::CmpsRow missing = cmps_row("J_05", 'D', 8);
  // A table name gives reference kind N, as the rubric of J_02 gives D. The data table has no
  // column for J_05, so its column slot is 0.
  missing.table = "p_";
  testing::CmpsRow gone = cmps_row("J_06", 'N', 3);
  gone.deleted = true;
  testing::CmpsRow faulty = cmps_row("J_07", 'M', 10);
  // This text does not compile, so the initial value stays nil while the validation of the same
  // field still becomes a block.
  faulty.fini = "1+";
  // Blanks before the operator are skipped: the slot reads ".OR.~" and the block J_07 == 'x'.
  faulty.fval = "  .or.J_07 == 'x'";
  c.cmps = {cmps_row("J_", 'C', 1), j01, j02, j03, closed, missing, gone, faulty, cmps_row("P_01", 'C', 4)};
  // B is given before A, yet the descriptor lists A first, following the key order of CMPF. The E
  // row is no calculation formula and J_02A matches no field, so neither shows up. In J_07's first
  // formula P_02 is replaced inside the quotes too, and in its second the faulty text leaves nil
  // beside the key B.
  c.cmpf = {{"J_03", "B", "J_01*3+P_02"},
            {"J_03", "A", "J_01*2"},
            {"J_01", testing::CmpfRow().condition, "1"},
            {"J_03", "E", "J_01", "E1"},
            {"J_02A", testing::CmpfRow().condition, "J_01*5"},
            {"J_07", "A", "LEN(\"J_01 P_02\") + j_01"},
            {"J_07", "B", "J_01 +* 2"}};
  return c;
}

// Builds a complete set of engine files in a directory of its own, then makes J_ the current file,
// whose descriptors the load fills. As dir is declared before host, it is destroyed after it, so
// the files outlast the runtime that uses them.
struct SlotsFixture {
  explicit SlotsFixture(const testing::EngineCatalogs& c) {
    // The index keys decide the order slots: J_02 leads the first key and gets 1, J_03 leads the
    // second through DESCEND and gets 2. J_01 is only a later part of the first key and gets nil.
    // J_05 is left out of the data table.
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {"SJ_02+STR(SJ_01,6)", "DESCEND(SJ_03)"}, {}, {"J_05"}},
                       {"P_", "Parteneri", "Partener", {"SP_01"}, {}, {}}});
    host.declare(dir.path + "/", {"J_", "P_"});
    set_current_file(1);
    // The key is queued before the load, because the warning waits for one and a script that has
    // run out raises an error. One Enter is enough although J_07 has two texts that do not
    // compile.
    host.t.terminal->script().key("Enter");  // the "Formula eronata" warning
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

// A CMPS of another make: LGE and DESCH as text, E1COND and TL2 numbers,
// TG a date, no FINI, TL3 or late export columns.
std::vector<xb::dbf::Field> odd_cmps_structure() {
  // The zero at the end of each row is the field's offset, left for the table builder to settle.
  std::vector<xb::dbf::Field> f = {{"COMP", 'C', 6, 0, 0},  {"DENUM", 'C', 30, 0, 0}, {"TIP", 'C', 1, 0, 0},
                                   {"LGE", 'C', 3, 0, 0},   {"LGZ", 'N', 2, 0, 0},    {"COND", 'C', 6, 0, 0},
                                   {"E1COND", 'N', 3, 0, 0}};
  // Adds E2COND to E9COND, so that E1COND is the one early export column that is not text.
  for (char d = '2'; d <= '9'; ++d) f.push_back({std::string("E") + d + "COND", 'C', 6, 0, 0});
  for (const char* name : {"RUBR", "FISN", "FVAL", "FF", "TF", "FG", "LL", "TL1", "TL4"}) {
    f.push_back({name, 'C', 40, 0, 0});
  }
  f.push_back({"TG", 'D', 8, 0, 0});
  f.push_back({"TL2", 'N', 5, 0, 0});
  f.push_back({"DESCH", 'C', 1, 0, 0});
  f.push_back({"NB_UPD", 'N', 3, 0, 0});
  return f;
}

// Rewrites CMPS with the odd structure, the rows' values in the columns it
// has, numbers written as text where the column is text.
void write_odd_cmps(const std::string& dir, const std::vector<testing::CmpsRow>& rows) {
  // Replaces the CMPS the fixture wrote, so it must run after the fixture is built and before the
  // descriptors are loaded.
  xb::testing::build_table(dir + "CMPS.DBF", odd_cmps_structure(), "MKODD", [&](xb::table::WorkArea& a) {
    for (const testing::CmpsRow& r : rows) {
      a.append();
      // Values are paired with column names, so their order need not follow the structure. The
      // export condition goes to E2COND, as E1COND holds a number here: J_01 then shows a blank
      // first export slot and J_02 in the second. TL2 and TG get values of types the loader does
      // not take as text, and their slots come out empty.
      const std::vector<std::pair<std::string, Value>> values = {
          {"COMP", Value(r.id)},   {"TIP", Value(std::string(1, r.type))}, {"LGE", Value(std::to_string(r.width))},
          {"LGZ", Value(r.decimals)}, {"COND", Value(r.cond)},             {"RUBR", Value(r.rubric)},
          {"FISN", Value(r.table)},  {"FVAL", Value(r.fval)},               {"FF", Value(r.ff)},
          {"TF", Value(r.tf)},       {"FG", Value(r.fg)},                   {"LL", Value(r.ll)},
          {"TL1", Value(r.tl.empty() ? std::string() : r.tl[0])},         {"TL2", Value(7)},
          {"TL4", Value(r.tl.size() < 4 ? std::string() : r.tl[3])},      {"TG", Value(xb::Date::from_ymd(2020, 1, 2))},
          {"E1COND", Value(12)},     {"E2COND", Value(r.e1cond)},           {"DESCH", Value(r.open ? "T" : "F")},
          {"DENUM", Value(r.description)}};
      for (const auto& [name, v] : values) a.put(a.field_index(name), v);
      // The mark is set after the values are in, so J_06 is a full row that is left out only
      // because it is deleted.
      if (r.deleted) a.remove();
    }
    // The order is created once the rows are in, with the engine's own CMPS key, so the rewritten
    // table can be searched as the usual one is.
    xb::table::IndexSpec s;
    s.path = dir + "CMPS1.NTX";
    s.key = std::string(kCmpsKey);
    // Inside the lambda a failed assertion leaves only the lambda, not the test that called the
    // function.
    ASSERT_TRUE(a.create_index(s));
  });
}

// Runs the same rows through three forms of CMPS and compares whole descriptors, so a slot that
// moves or changes type is seen even where no accessor reads it.
TEST(DescriptorSlots, EveryKindOfSlotAsTheCatalogsGiveIt) {
  struct Case {
    const char* name;
    bool late_exports;
    bool odd;
    std::vector<std::string> expected;
  };
  // A line holds 43 slots: 19 from id to the fourth text line, then formulas, column, index order,
  // open mark and description, then 19 export conditions. A blank condition is six spaces, while
  // one whose column is missing is nil, so without the ten late columns "*19" becomes "*9"
  // followed by "U *10". In the odd CMPS the text LGE gives width 0, and the text DESCH reads as
  // not open even for "T".
  const std::vector<Case> cases = {
      {"with EACOND-EJCOND", true, false,
       {
           R"x(43 | C'J_    ' | C'C' | N1/0/0 | N0/0/0 | C'      ' | C' ' | C'' | U | C'' | U | C'' | C'Camp J_' | C'' | C'Camp J_' | C'' *5 | A[] | N1/0/0 | U | L.T. | C'Camp J_' | C'      ' *19)x",
           R"x(43 | C'J_01  ' | C'N' | N6/0/0 | N0/0/0 | C'      ' | C' ' | C'' | B{J_01>0 .AND. ImpI('P_','J_01','SP_02')>1} | C'.AND.~' | B{7} | C'X X' | C'Camp J_01' | C'MX' | C'Camp J_01' | C'AB' | C'Linia 1' | C'' | C'Linia 3' | C'Linia 4' | A[A[C'~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~',B{1}]] | N2/0/0 | U | L.T. | C'Camp J_01' | C'J_02  ' | C'      ' *18)x",
           R"x(43 | C'J_02  ' | C'C' | N3/0/0 | N0/0/0 | C'      ' | C'D' | C'TIPNOTA' | U | C'' | B{'SAR'} | C'' | C'Camp J_02' | C'' | C'Camp J_02' | C'' *5 | A[] | N3/0/0 | N1/0/0 | L.T. | C'Camp J_02' | C'      ' *19)x",
           R"x(43 | C'J_03  ' | C'N' | N10/0/0 | N2/0/0 | C'J_02  ' | C' ' | C'' | B{J_03<1000} | C'~.OR.' | U | C'' | C'Camp J_03' | C'' | C'Camp J_03' | C'' *5 | A[A[C'A                             ',B{J_01*2}],A[C'B                             ',B{J_01*3+ImpI('P_','J_01','SP_02')}]] | N4/0/0 | N2/0/0 | L.T. | C'Camp J_03' | C'      ' *19)x",
           R"x(43 | C'J_04  ' | C'T' | N20/0/0 | N0/0/0 | C'      ' | C' ' | C'' | U | C'' | U | C'' | C'Camp J_04' | C'' | C'Camp J_04' | C'' *5 | A[] | N5/0/0 | U | L.F. | C'' | C'      ' *19)x",
           R"x(43 | C'J_05  ' | C'D' | N8/0/0 | N0/0/0 | C'      ' | C'N' | C'p_  ' | U | C'' | U | C'' | C'Camp J_05' | C'' | C'Camp J_05' | C'' *5 | A[] | N0/0/0 | U | L.T. | C'Camp J_05' | C'      ' *19)x",
           R"x(43 | C'J_07  ' | C'M' | N10/0/0 | N0/0/0 | C'      ' | C' ' | C'' | B{J_07 == 'x'} | C'.OR.~' | U | C'' | C'Camp J_07' | C'' | C'Camp J_07' | C'' *5 | A[A[C'A                             ',B{LEN("J_01 ImpI('P_','J_01','SP_02')") + j_01}],A[C'B                             ',U]] | N6/0/0 | U | L.T. | C'Camp J_07' | C'      ' *19)x",
       }},
      {"without EACOND-EJCOND", false, false,
       {
           R"x(43 | C'J_    ' | C'C' | N1/0/0 | N0/0/0 | C'      ' | C' ' | C'' | U | C'' | U | C'' | C'Camp J_' | C'' | C'Camp J_' | C'' *5 | A[] | N1/0/0 | U | L.T. | C'Camp J_' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_01  ' | C'N' | N6/0/0 | N0/0/0 | C'      ' | C' ' | C'' | B{J_01>0 .AND. ImpI('P_','J_01','SP_02')>1} | C'.AND.~' | B{7} | C'X X' | C'Camp J_01' | C'MX' | C'Camp J_01' | C'AB' | C'Linia 1' | C'' | C'Linia 3' | C'Linia 4' | A[A[C'~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~',B{1}]] | N2/0/0 | U | L.T. | C'Camp J_01' | C'J_02  ' | C'      ' *8 | U *10)x",
           R"x(43 | C'J_02  ' | C'C' | N3/0/0 | N0/0/0 | C'      ' | C'D' | C'TIPNOTA' | U | C'' | B{'SAR'} | C'' | C'Camp J_02' | C'' | C'Camp J_02' | C'' *5 | A[] | N3/0/0 | N1/0/0 | L.T. | C'Camp J_02' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_03  ' | C'N' | N10/0/0 | N2/0/0 | C'J_02  ' | C' ' | C'' | B{J_03<1000} | C'~.OR.' | U | C'' | C'Camp J_03' | C'' | C'Camp J_03' | C'' *5 | A[A[C'A                             ',B{J_01*2}],A[C'B                             ',B{J_01*3+ImpI('P_','J_01','SP_02')}]] | N4/0/0 | N2/0/0 | L.T. | C'Camp J_03' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_04  ' | C'T' | N20/0/0 | N0/0/0 | C'      ' | C' ' | C'' | U | C'' | U | C'' | C'Camp J_04' | C'' | C'Camp J_04' | C'' *5 | A[] | N5/0/0 | U | L.F. | C'' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_05  ' | C'D' | N8/0/0 | N0/0/0 | C'      ' | C'N' | C'p_  ' | U | C'' | U | C'' | C'Camp J_05' | C'' | C'Camp J_05' | C'' *5 | A[] | N0/0/0 | U | L.T. | C'Camp J_05' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_07  ' | C'M' | N10/0/0 | N0/0/0 | C'      ' | C' ' | C'' | B{J_07 == 'x'} | C'.OR.~' | U | C'' | C'Camp J_07' | C'' | C'Camp J_07' | C'' *5 | A[A[C'A                             ',B{LEN("J_01 ImpI('P_','J_01','SP_02')") + j_01}],A[C'B                             ',U]] | N6/0/0 | U | L.T. | C'Camp J_07' | C'      ' *9 | U *10)x",
       }},
      {"an odd CMPS", false, true,
       {
           R"x(43 | C'J_    ' | C'C' | N0/0/0 *2 | C'      ' | C' ' | C'' | U | C'' | U | C'' | C'Camp J_' | C'' *7 | A[] | N1/0/0 | U | L.F. | C'Camp J_' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_01  ' | C'N' | N0/0/0 *2 | C'      ' | C' ' | C'' | B{J_01>0 .AND. ImpI('P_','J_01','SP_02')>1} | C'.AND.~' | U | C'X X' | C'Camp J_01' | C'MX' | C'' | C'AB' | C'Linia 1' | C'' *2 | C'Linia 4' | A[A[C'~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~',B{1}]] | N2/0/0 | U | L.F. | C'Camp J_01' | C'      ' | C'J_02  ' | C'      ' *7 | U *10)x",
           R"x(43 | C'J_02  ' | C'C' | N0/0/0 *2 | C'      ' | C'D' | C'TIPNOTA' | U | C'' | U | C'' | C'Camp J_02' | C'' *7 | A[] | N3/0/0 | N1/0/0 | L.F. | C'Camp J_02' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_03  ' | C'N' | N0/0/0 | N2/0/0 | C'J_02  ' | C' ' | C'' | B{J_03<1000} | C'~.OR.' | U | C'' | C'Camp J_03' | C'' *7 | A[A[C'A                             ',B{J_01*2}],A[C'B                             ',B{J_01*3+ImpI('P_','J_01','SP_02')}]] | N4/0/0 | N2/0/0 | L.F. | C'Camp J_03' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_04  ' | C'T' | N0/0/0 *2 | C'      ' | C' ' | C'' | U | C'' | U | C'' | C'Camp J_04' | C'' *7 | A[] | N5/0/0 | U | L.F. | C'' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_05  ' | C'D' | N0/0/0 *2 | C'      ' | C'N' | C'p_  ' | U | C'' | U | C'' | C'Camp J_05' | C'' *7 | A[] | N0/0/0 | U | L.F. | C'Camp J_05' | C'      ' *9 | U *10)x",
           R"x(43 | C'J_07  ' | C'M' | N0/0/0 *2 | C'      ' | C' ' | C'' | B{J_07 == 'x'} | C'.OR.~' | U | C'' | C'Camp J_07' | C'' *7 | A[A[C'A                             ',B{LEN("J_01 ImpI('P_','J_01','SP_02')") + j_01}],A[C'B                             ',U]] | N6/0/0 | U | L.F. | C'Camp J_07' | C'      ' *9 | U *10)x",
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing::EngineCatalogs c = every_slot_catalogs();
    // Set before the fixture is made, as its constructor writes the catalogs from c.
    c.late_exports = k.late_exports;
    // A fresh fixture for each case starts with an empty descriptor slot; a list cached from the
    // case before would hide the new CMPS.
    SlotsFixture f(c);
    // Only CMPS is rewritten, so the formulas, columns and index orders are expected to be the
    // same as in the other two cases.
    if (k.odd) write_odd_cmps(f.dir.path + "/", c.cmps);
    ASSERT_TRUE(load_descriptors());
    const std::vector<std::string> got = loaded_slots();
    // Stops here on a different count, since the loop reads expected at the indexes of got.
    ASSERT_EQ(got.size(), k.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], k.expected[i]) << "descriptor " << i + 1;
  }
}

}  // namespace
}  // namespace engine
