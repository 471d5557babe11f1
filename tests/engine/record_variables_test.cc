// The record variables the batch passes and the record screens share: each
// case runs through both ways in (write_record_variables for the batch,
// read_fields/write_fields for a screen). Closed fields are read but never
// written; a value of another type keeps the column, with the type message;
// a memo is written only when its text changed; a missing column is named;
// a number too wide is kept as asterisks and named while the rest of the
// record is written (once per pass), and stays so until its variable is
// given a value; only the batch adds 1 to NB_UPD.
#include "engine/record_variables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/operation_pass.h"
#include "engine/record_fields.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;

struct RecordVariablesFixture {
  RecordVariablesFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow closed = testing::cmps_row("J_04", 'C', 5);
    closed.open = false;
    c.cmps = {testing::cmps_row("J_01", 'N', 6),    testing::cmps_row("J_02", 'C', 3),
              testing::cmps_row("J_03", 'N', 5, 1), closed,
              testing::cmps_row("J_05", 'C', 4),    testing::cmps_row("J_06", 'M', 10, 3)};
    testing::TflRow op = testing::tfl_row("J_", kTflOperation, "02", "Inmultire");
    op.oper = {"", "(J_03 := J_01 * 10000, J_02 := 'ok')"};
    op.tipf = "-";
    // A later formula of the same pass, and a pass, that leave the number
    // alone.
    testing::TflRow later = testing::tfl_row("J_", kTflOperation, "03", "Doua formule");
    later.oper = {"", "J_03 := J_01 * 10000", "J_02 := 'p3'"};
    later.tipf = "-";
    testing::TflRow other = testing::tfl_row("J_", kTflOperation, "04", "Alt cimp");
    other.oper = {"", "J_02 := 'p4'"};
    other.tipf = "-";
    c.tfl = {op, later, other};
    std::vector<testing::FixtureRow> rows;
    for (int n = 1; n <= 3; ++n)
      rows.push_back({{"SJ_01", Value(n)}, {"SJ_02", Value("ab")}, {"SJ_03", Value(1.5)},
                      {"SJ_04", Value("keep")}, {"SJ_06", Value("memo text")}});
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_01"}, rows, {"J_05"}}});
    host.declare(dir.path + "/", {"J_"});
    frame.declare("X_NROPER", Value("02"));
    frame.declare("X_OPER", Value("O"));
    frame.declare("APELBAT", Value(true));
    frame.declare("APELBATERR", Value(xb::make_array()));
    xb::eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "E"));
    area = xb::table::work_areas().find("j_");
    xb::table::work_areas().select(area->number());
    area->go_to(1);
    ui::H_SETBAT(Value(true), Value(), Value());
  }
  ~RecordVariablesFixture() { ui::H_SETBAT(Value(false), Value(), Value()); }
  // The messages said since the last call, joined by "|".
  std::string said() {
    std::string out;
    for (const Value& m : ui::H_MESBAT("*   .").arr().items)
      if (m.str() != "*   .") out += m.str() + "|";
    ui::H_SETBAT(Value(false), Value(), Value());
    ui::H_SETBAT(Value(true), Value(), Value());
    return out;
  }
  std::string raw(const char* column) {
    area->go_to(1);
    return std::string(area->raw(area->field_index(column)));
  }
  Value get(const char* column) {
    area->go_to(1);
    return area->get(area->field_index(column));
  }
  std::uintmax_t memo_size() { return std::filesystem::file_size(dir.path + "/J_.DBT"); }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::PrivateFrame frame;
  xb::table::WorkArea* area = nullptr;
};

// The two ways in: the batch's and a record screen's.
struct RecordWay {
  const char* name;
  std::function<void(xb::table::WorkArea&)> read;
  std::function<void(xb::table::WorkArea&)> write;
};

const std::vector<RecordWay>& record_ways() {
  static const std::vector<RecordWay> ways = {
      {"batch", [](xb::table::WorkArea& a) { read_record_variables(a); },
       [](xb::table::WorkArea& a) { write_record_variables(a); }},
      {"screen", [](xb::table::WorkArea&) { read_fields(); }, [](xb::table::WorkArea&) { write_fields(); }}};
  return ways;
}

// Reads record 1 into fresh variables, lets `change` set some, writes it.
void record_round(RecordVariablesFixture& f, const RecordWay& way, const std::function<void()>& change) {
  f.area->go_to(1);
  way.read(*f.area);
  change();
  f.area->go_to(1);
  way.write(*f.area);
  f.area->commit();
}

TEST(RecordVariables, ClosedFieldsAreReadButNeverWritten) {
  for (const RecordWay& way : record_ways()) {
    SCOPED_TRACE(way.name);
    RecordVariablesFixture f;
    RecordFrame vars("E");
    record_round(f, way, [] {
      EXPECT_EQ(xb::eval_text("J_04").str(), "keep ");
      xb::eval_text("J_04 := 'other'");
      xb::eval_text("J_02 := 'new'");
    });
    EXPECT_EQ(f.raw("SJ_04"), "keep ");
    EXPECT_EQ(f.raw("SJ_02"), "new");
  }
}

TEST(RecordVariables, AValueOfAnotherTypeKeepsTheColumn) {
  struct Case {
    const char* assignment;
    const char* column;
    const char* kept;
    const char* message;  // "" none
  };
  const Case cases[] = {{"J_03 := 'x'", "SJ_03", "  1.5", "J_03   - tip cimp # tip valoare|"},
                        {"J_02 := 7", "SJ_02", "ab ", "J_02   - tip cimp # tip valoare|"},
                        {"J_06 := .T.", "SJ_06", "", "J_06   - tip cimp # tip valoare|"},
                        {"J_03 := NIL", "SJ_03", "  1.5", ""}};
  for (const RecordWay& way : record_ways()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + " " + c.assignment);
      RecordVariablesFixture f;
      RecordFrame vars("E");
      record_round(f, way, [&] {
        xb::eval_text(c.assignment);
        xb::eval_text("J_01 := 42");
      });
      if (std::string(c.column) == "SJ_06") EXPECT_EQ(f.get("SJ_06").str(), "memo text");
      else EXPECT_EQ(f.raw(c.column), c.kept);
      EXPECT_EQ(f.get("SJ_01").num(), 42);  // the rest of the record is written
      EXPECT_NE(f.said().find(c.message), std::string::npos);
    }
  }
}

TEST(RecordVariables, AMemoIsWrittenOnlyWhenItsTextChanged) {
  for (const RecordWay& way : record_ways()) {
    SCOPED_TRACE(way.name);
    RecordVariablesFixture f;
    RecordFrame vars("E");
    const std::uintmax_t before = f.memo_size();
    record_round(f, way, [] { xb::eval_text("J_02 := 'cd'"); });
    EXPECT_EQ(f.memo_size(), before);
    EXPECT_EQ(f.raw("SJ_02"), "cd ");
    record_round(f, way, [] { xb::eval_text("J_06 := 'another text'"); });
    EXPECT_GT(f.memo_size(), before);
    EXPECT_EQ(f.get("SJ_06").str(), "another text");
  }
}

TEST(RecordVariables, AMissingColumnIsNamed) {
  for (const RecordWay& way : record_ways()) {
    SCOPED_TRACE(way.name);
    RecordVariablesFixture f;
    RecordFrame vars("E");
    f.said();
    way.read(*f.area);
    EXPECT_NE(f.said().find("Cimpul J_05 lipseste din fisier !"), std::string::npos);
    way.write(*f.area);
    EXPECT_NE(f.said().find("Cimpul J_05 lipseste din fisier !"), std::string::npos);
  }
  // A pass says it once, with the columns.
  RecordVariablesFixture f;
  f.said();
  ASSERT_GE(run_operation_pass(), 0);
  const std::string said = f.said();
  const std::size_t first = said.find("Cimpul J_05 lipseste din fisier !");
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("Cimpul J_05", first + 1), std::string::npos) << said;
}

TEST(RecordVariables, OnlyTheBatchCountsTheWrite) {
  struct Case {
    const char* way;
    double before, after;
  };
  const Case cases[] = {{"batch", 5, 6}, {"batch", 999, 0}, {"screen", 5, 5}, {"screen", 999, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.way) + " " + std::to_string(c.before));
    RecordVariablesFixture f;
    RecordFrame vars("E");
    f.area->go_to(1);
    f.area->put(f.area->field_index("NB_UPD"), Value(c.before));
    f.area->commit();
    for (const RecordWay& way : record_ways())
      if (std::string(way.name) == c.way) record_round(f, way, [] { xb::eval_text("J_02 := 'x'"); });
    EXPECT_EQ(f.get("NB_UPD").num(), c.after);
  }
}

TEST(RecordVariables, ANumberTooWideIsMarkedAndTheRecordKept) {
  for (const RecordWay& way : record_ways()) {
    SCOPED_TRACE(way.name);
    RecordVariablesFixture f;
    RecordFrame vars("E");
    record_round(f, way, [] {
      xb::eval_text("J_03 := 123456");
      xb::eval_text("J_02 := 'zz'");
    });
    EXPECT_EQ(f.raw("SJ_03"), "*****");
    EXPECT_EQ(f.get("SJ_03").num(), 0);
    EXPECT_EQ(f.raw("SJ_02"), "zz ");
    EXPECT_NE(f.said().find("Valoare prea mare pentru cimp, marcat cu *: J_03|"), std::string::npos);
  }
  // A pass writes every record and names the field once.
  RecordVariablesFixture f;
  f.said();
  ASSERT_GE(run_operation_pass(), 0);
  const std::string said = f.said();
  const std::size_t first = said.find("Valoare prea mare pentru cimp, marcat cu *: J_03|");
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("Valoare prea mare", first + 1), std::string::npos) << said;
  for (std::uint32_t r = 1; r <= 3; ++r) {
    f.area->go_to(r);
    EXPECT_EQ(f.area->raw(f.area->field_index("SJ_03")), "*****");
    EXPECT_EQ(f.area->raw(f.area->field_index("SJ_02")), "ok ");
    EXPECT_EQ(f.area->get(f.area->field_index("NB_UPD")).num(), 1);
  }
}

// A number marked as too wide reads as 0 (what formulas see), and the mark
// stays through any write that leaves that 0 as it was read; a value given
// to the variable, 0 too, replaces it.
TEST(RecordVariables, AMarkedNumberStaysUntilItsVariableIsGivenAValue) {
  struct Case {
    const char* assignment;
    const char* stored;
  };
  const Case cases[] = {{"J_02 := 'zz'", "*****"},
                        {"J_03 := J_03", "*****"},
                        {"J_03 := 0", "  0.0"},
                        {"J_03 := 2.5", "  2.5"},
                        {"J_03 := J_03 + 1", "  1.0"},
                        {"J_03 := 123456", "*****"}};
  for (const RecordWay& way : record_ways()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + " " + c.assignment);
      RecordVariablesFixture f;
      RecordFrame vars("E");
      f.area->go_to(1);
      f.area->put_raw(f.area->field_index("SJ_03"), "*****");
      f.area->commit();
      record_round(f, way, [&] {
        EXPECT_EQ(xb::eval_text("J_03").num(), 0);
        xb::eval_text(c.assignment);
        xb::eval_text("J_01 := 42");
      });
      EXPECT_EQ(f.raw("SJ_03"), c.stored);
      EXPECT_EQ(f.get("SJ_01").num(), 42);
    }
  }
}

// A later formula of a pass reads the record the first one marked: the mark
// stays, and a pass that leaves the number alone keeps it too.
TEST(RecordVariables, APassKeepsTheMarkItsFirstFormulaMade) {
  RecordVariablesFixture f;
  for (const char* operation : {"03", "04"}) {
    SCOPED_TRACE(operation);
    xb::rt().vars.assign("X_NROPER", Value(operation));
    ASSERT_GE(run_operation_pass(), 0);
    for (std::uint32_t r = 1; r <= 3; ++r) {
      f.area->go_to(r);
      EXPECT_EQ(f.area->raw(f.area->field_index("SJ_03")), "*****") << r;
      EXPECT_EQ(f.area->raw(f.area->field_index("SJ_02")), std::string(operation) == "03" ? "p3 " : "p4 ") << r;
    }
  }
}

}  // namespace
}  // namespace engine
