// Where a field is used in the catalogs, over fixture catalogs: the first
// use found with its message (a table of cases, one use each), and the
// rename of every use, refused whole when a text would not fit.
#include "engine/field_references.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "framework/services/table_access.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;

// One change to a catalog row after it is written: {alias, record, column,
// text}; the column "*" deletes the row.
struct RowEdit {
  const char* alias;
  // Counted from 1 in the order the fixture lists its rows. J_011 takes record 2 of cmps, so
  // record 3 is J_02 and record 4 is J_03.
  std::uint32_t record;
  const char* column;
  std::string text;
};

struct ReferencesFixture {
  ReferencesFixture() {
    testing::EngineCatalogs c;
    // J_011 is there because it begins with J_01: a search by plain substring would report it as a
    // use.
    c.cmps = {cmps_row("J_01", 'C', 6), cmps_row("J_011", 'N', 4), cmps_row("J_02", 'C', 6),
              cmps_row("J_03", 'N', 10, 2)};
    // The calculation formula is the constant 1, so the untouched catalogs hold no use of J_01 and
    // each case adds its own.
    c.cmpf = {{"J_03", testing::CmpfRow().condition, "1"}};
    c.tfl = {testing::tfl_row("J_", kTflList, "01", "Lista notelor"), testing::tfl_row("J_", kTflScreen, "01", "Nota")};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_"});
    EXPECT_TRUE(use.open(Value(xb::make_array({Value("cmps"), Value("cmpf"), Value("tfl")})), "EEE"));
  }
  void apply(const std::vector<RowEdit>& edits) {
    for (const RowEdit& e : edits) {
      // The alias must be one of the three catalogs opened by the constructor, as the result of
      // find is dereferenced at once.
      xb::table::WorkArea& a = *xb::table::work_areas().find(e.alias);
      a.go_to(e.record);
      if (std::string(e.column) == "*") {
        a.remove();
      } else {
        a.put(a.field_index(e.column), Value(e.text));
      }
      a.commit();
    }
  }
  // Moves the catalog to the record asked for and leaves it there; the column's trailing padding
  // is cut so that short texts compare equal.
  std::string text(const char* alias, std::uint32_t record, const char* column) {
    xb::table::WorkArea& a = *xb::table::work_areas().find(alias);
    a.go_to(record);
    return xb::rtrim(a.raw(a.field_index(column)));
  }
  // Members are destroyed in reverse order, so the open tables go before the host, and the
  // directory goes last.
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse use;
};

// A field's own cmps row does not count as a use of it, but a cmpf row that belongs to it does.
// When several catalogs hold a use, the cmps one is reported before the tfl one.
TEST(FieldReferences, TheFirstUseFoundIsNamed) {
  struct Case {
    const char* name;
    std::vector<RowEdit> edits;
    const char* message;
  } const cases[] = {
      {"none", {}, ""},
      {"condition field", {{"cmps", 3, "COND", "J_01"}}, "J_01 referit din descrierea cimpului J_02"},
      {"export condition field", {{"cmps", 4, "EJCOND", "J_01"}}, "J_01 referit din descrierea cimpului J_03"},
      {"validation formula", {{"cmps", 4, "FVAL", ".AND. J_01 <> ' '"}}, "J_01 referit din descrierea cimpului J_03"},
      {"initial formula", {{"cmps", 3, "FINI", "LEFT(J_01, 2)"}}, "J_01 referit din descrierea cimpului J_02"},
      {"a longer id is another field", {{"cmps", 4, "FINI", "J_011*2"}, {"cmpf", 1, "FCALC", "J_011+1"}}, ""},
      {"its own formulas", {{"cmps", 1, "FVAL", ".AND. J_01 <> ' '"}}, ""},
      {"a deleted row", {{"cmps", 3, "COND", "J_01"}, {"cmps", 3, "*", ""}}, ""},
      {"a calculation formula", {{"cmpf", 1, "FCALC", "VAL(J_01)+1"}},
       "J_01 referit din formulele asociate de cimpul J_03"},
      {"formulas of its own", {{"cmpf", 1, "COMP", "J_01"}}, "J_01 referit din formulele asociate de cimpul J_01"},
      {"group of a list", {{"tfl", 1, "GR1", "J_01"}}, "J_01 referit din LISTA 01"},
      {"filter field", {{"tfl", 2, "FILC", "J_01"}}, "J_01 referit din ARTICOL 01"},
      {"check formula of a screen", {{"tfl", 2, "OPER1", "!EMPTY(J_01)"}}, "J_01 referit din ARTICOL 01"},
      {"filter expression", {{"tfl", 1, "FILT", "J_01 = 'A'"}}, "J_01 referit din LISTA 01"},
      {"field rows come first", {{"tfl", 1, "GR1", "J_01"}, {"cmps", 3, "COND", "J_01"}},
       "J_01 referit din descrierea cimpului J_02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set of catalogs for each case keeps one case's edits from being found by the next.
    ReferencesFixture f;
    f.apply(c.edits);
    EXPECT_EQ(CMPS_REFERIT("J_01  "), c.message);
  }
}

TEST(FieldReferences, RenameRewritesEveryUseOrNothing) {
  // Seven uses spread over five rows: cmps record 4 and cmpf record 1 hold two each. The outcome
  // counts rows rather than replacements, hence 2, 1 and 2 below.
  const std::vector<RowEdit> uses = {
      {"cmps", 3, "COND", "J_01"},          {"cmps", 4, "E1COND", "J_01"},
      {"cmps", 4, "FVAL", ".AND. J_01>J_011"}, {"cmpf", 1, "FCALC", "J_01+J_011"},
      {"cmpf", 1, "COMP", "J_01"},          {"tfl", 1, "GR2", "J_01"},
      {"tfl", 2, "OPER1", "J_01 <> 'x'"},
  };
  {
    ReferencesFixture f;
    f.apply(uses);
    const RenameOutcome out = rename_field_references("J_01", "J_09");
    EXPECT_EQ(out.too_long, "");
    EXPECT_EQ(out.cmps, 2);
    EXPECT_EQ(out.cmpf, 1);
    EXPECT_EQ(out.tfl, 2);
    EXPECT_EQ(f.text("cmps", 3, "COND"), "J_09");
    EXPECT_EQ(f.text("cmps", 4, "E1COND"), "J_09");
    EXPECT_EQ(f.text("cmps", 4, "FVAL"), ".AND. J_09>J_011");
    EXPECT_EQ(f.text("cmpf", 1, "FCALC"), "J_09+J_011");
    EXPECT_EQ(f.text("cmpf", 1, "COMP"), "J_09");
    EXPECT_EQ(f.text("tfl", 1, "GR2"), "J_09");
    EXPECT_EQ(f.text("tfl", 2, "OPER1"), "J_09 <> 'x'");
    EXPECT_EQ(f.text("cmps", 1, "COMP"), "J_01");  // the field's own row is the caller's
    // J_01 still stands in its own row, yet no use is reported, so the rename and the search agree
    // on what a use is.
    EXPECT_EQ(CMPS_REFERIT("J_01"), "");
  }
  {
    // A filter expression filled to its width: a longer id would not fit.
    ReferencesFixture f;
    std::vector<RowEdit> full = uses;
    // 96 blanks and J_01 make 100 characters; with J_ABCD the text would need 102.
    full.push_back({"tfl", 1, "FILT", std::string(96, ' ') + "J_01"});
    f.apply(full);
    const RenameOutcome out = rename_field_references("J_01", "J_ABCD");
    EXPECT_NE(out.too_long, "");
    EXPECT_EQ(out.cmps + out.cmpf + out.tfl, 0);
    // These uses are in other catalogs than the overfull filter and still keep J_01, which shows
    // that one misfit stops the whole rename.
    EXPECT_EQ(f.text("cmps", 3, "COND"), "J_01");
    EXPECT_EQ(f.text("cmpf", 1, "FCALC"), "J_01+J_011");
  }
}

}  // namespace
}  // namespace engine
