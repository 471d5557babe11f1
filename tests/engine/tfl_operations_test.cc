// Copying, moving, emptying and deleting a numbered definition of the
// window-type catalog: the row's content, the counters of the rows written,
// and the fields' marks of the file kept in step (another file's untouched).
#include "engine/tfl_operations.h"

#include <gtest/gtest.h>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_form.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/setting_guard.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

struct TflOperationsFixture {
  TflOperationsFixture() {
    testing::EngineCatalogs c;
    c.cmps = {cmps_row("J_01", 'C', 5), cmps_row("J_02", 'N', 6), cmps_row("K_01", 'C', 3)};
    c.cmps[0].ll = "  X  1";
    c.cmps[1].ll = "  T";
    c.cmps[1].ff = " X";
    c.cmps[2].ll = "  X";
    testing::TflRow three = testing::tfl_row("J_", kTflList, "03", "Lista trei");
    three.tipl = "E";
    three.nflut = 2;
    three.gr = {"J_01"};
    three.ff = {true};
    c.tfl = {three, testing::tfl_row("J_", kTflList, "06", "Sase"), testing::tfl_row("J_", kTflList, "07", ""),
             testing::tfl_row("J_", kTflWindow, "02", "Doi"), testing::tfl_row("K_", kTflList, "07", "Alta")};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}, {"K_", "Altele", "Alta", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_", "K_"});
    set_current_file(find_file("J_"));
    EXPECT_TRUE(use.open(Value(xb::make_array({Value("tfl"), Value("cmps")})), "WW"));
    frame.declare("X_OPER", Value("E"));
  }
  static WorkArea& tfl() { return *xb::table::work_areas().find("tfl"); }
  static std::uint32_t row(const char* code, char kind, const char* nr) {
    WorkArea& a = tfl();
    a.set_order(1);
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    EXPECT_TRUE(a.seek(Value(std::string(code) + kind + nr))) << code << kind << nr;
    return a.recno();
  }
  static std::string text(std::uint32_t recno, const char* field) {
    WorkArea& a = tfl();
    a.go_to(recno);
    const Value v = a.get(a.field_index(field));
    if (v.is_number()) return std::to_string(static_cast<int>(v.num()));
    if (v.is_logical()) return v.logical() ? "T" : "F";
    return xb::rtrim(v.str());
  }
  static void set_counter(std::uint32_t recno, int n) {
    WorkArea& a = tfl();
    a.go_to(recno);
    EXPECT_TRUE(a.lock_record(recno, false));
    a.put(a.field_index("NB_UPD"), Value(n));
    a.commit();
    a.unlock(recno);
  }
  // Each field's LL, in the catalog's order.
  static std::string marks(const char* column = "LL") {
    WorkArea& a = *xb::table::work_areas().find("cmps");
    std::string out;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out += xb::rtrim(std::string(a.raw(a.field_index(column)))) + "|";
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  CurrentFileGuard current;
  services::TableUse use;
  xb::PrivateFrame frame;
};

TEST(TflOperations, MoveCarriesTheDefinitionAndItsMarks) {
  TflOperationsFixture f;
  const std::uint32_t from = f.row("J_", kTflList, "03"), to = f.row("J_", kTflList, "07");
  f.set_counter(from, 4);
  f.set_counter(to, 999);
  ASSERT_TRUE(move_definition(from, to));
  // 07 holds 03's content under its own key; 03 keeps its slot, emptied.
  EXPECT_EQ(f.text(to, "NR"), "07");
  EXPECT_EQ(f.text(to, "DENUM"), "Lista trei");
  EXPECT_EQ(f.text(to, "TIPL") + f.text(to, "NFLUT") + f.text(to, "GR1") + f.text(to, "FF1"), "E2J_01T");
  EXPECT_EQ(f.text(from, "NR"), "03");
  EXPECT_EQ(f.text(from, "DENUM") + f.text(from, "TIPL") + f.text(from, "GR1"), "");
  EXPECT_EQ(f.text(from, "NFLUT") + f.text(from, "FF1") + f.text(from, "TIP"), "0FLISTA");
  // Both rows written: both counters raised (999 wraps to 0).
  EXPECT_EQ(f.text(to, "NB_UPD"), "0");
  EXPECT_EQ(f.text(from, "NB_UPD"), "5");
  // Position 3 went to 7 in J_'s fields; K_01 is another file's.
  EXPECT_EQ(f.marks(), "     1X|      T|  X|");
  EXPECT_FALSE(xb::table::work_areas().find("tfl")->file_locked());
  EXPECT_FALSE(xb::table::work_areas().find("cmps")->file_locked());
}

TEST(TflOperations, CopyRaisesTheDestinationsOwnCounter) {
  TflOperationsFixture f;
  const std::uint32_t from = f.row("J_", kTflList, "03"), to = f.row("J_", kTflList, "06");
  f.set_counter(from, 40);
  f.set_counter(to, 7);
  ASSERT_TRUE(copy_definition(from, to));
  EXPECT_EQ(f.text(to, "DENUM") + f.text(to, "NR"), "Lista trei06");
  EXPECT_EQ(f.text(to, "NB_UPD"), "8");  // its own + 1, never the source's
  EXPECT_EQ(f.text(from, "DENUM") + f.text(from, "NB_UPD"), "Lista trei40");
  EXPECT_EQ(f.marks(), "  X  X|  T  T|  X|");
}

TEST(TflOperations, EmptyingBlanksTheMarksAtItsNumber) {
  TflOperationsFixture f;
  const std::uint32_t at = f.row("J_", kTflWindow, "02");
  ASSERT_TRUE(empty_definition(at));
  EXPECT_EQ(f.text(at, "DENUM") + f.text(at, "NR") + f.text(at, "NB_UPD"), "021");
  EXPECT_EQ(f.marks("FF"), "|||");
  EXPECT_EQ(f.marks(), "  X  1|  T|  X|");
}

// Delete compares the counter before anything is written: a changed
// counter leaves the marks and the row as they were; an unchanged one
// blanks the marks and deletes the row.
TEST(TflOperations, DeleteComparesTheCounterBeforeTheMarks) {
  TflOperationsFixture f;
  const std::uint32_t at = f.row("J_", kTflList, "03");
  f.set_counter(at, 3);
  xb::HeadlessTerminal& term = *f.host.t.terminal;
  term.script().wait(0.1).key("Esc");  // the message's key
  f.tfl().go_to(at);
  EXPECT_EQ(delete_definition(2), services::SaveResult::Changed);
  EXPECT_NE(term.dump().find("Modificari de alt Utilizator. STERGERE ABANDONATA !"), std::string::npos);
  EXPECT_EQ(f.marks(), "  X  1|  T|  X|");
  EXPECT_FALSE(f.tfl().deleted());

  f.tfl().go_to(at);
  EXPECT_EQ(delete_definition(3), services::SaveResult::Saved);
  f.tfl().go_to(at);
  EXPECT_TRUE(f.tfl().deleted());
  EXPECT_EQ(f.marks(), "     1||  X|");
}

}  // namespace
}  // namespace engine
