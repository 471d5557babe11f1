// Loading field descriptors from fixture catalogs: the items taken from
// CMPS, CMPF and the data table, the cache in slot 4, a load that fails,
// texts that do not compile, and the caller's tables left as they were.
#include "engine/descriptor_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/imports.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "platform/workstation.h"
#include "xbase/runtime.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;

testing::EngineCatalogs notes_catalogs() {
  testing::EngineCatalogs c;
  testing::CmpsRow j01 = cmps_row("J_01", 'N', 6);
  j01.fval = ".AND. J_01>0";
  j01.fg = "MX";
  testing::CmpsRow j02 = cmps_row("J_02", 'C', 3);
  j02.rubric = "TIPNOTA";
  testing::CmpsRow j03 = cmps_row("J_03", 'N', 10, 2);
  j03.cond = "J_02";
  j03.fval = "J_03<1000 .or.";
  testing::CmpsRow closed = cmps_row("J_04", 'T', 20);
  closed.open = false;
  testing::CmpsRow missing = cmps_row("J_05", 'D', 8);
  missing.table = "p_";
  testing::CmpsRow gone = cmps_row("J_06", 'N', 3);
  gone.deleted = true;
  c.cmps = {j01, j02, j03, closed, missing, gone, cmps_row("P_01", 'C', 4)};
  c.cmpf = {{"J_03", "B", "J_01*3"}, {"J_03", "A", "J_01*2"}, {"J_01", testing::CmpfRow().condition, "1"},
            {"J_03", "E", "J_01", "E1"}, {"J_02A", testing::CmpfRow().condition, "J_01*5"}};
  return c;
}

struct NotesFixture {
  explicit NotesFixture(testing::EngineCatalogs c = notes_catalogs(), std::vector<std::string> p_keys = {"SP_01"}) {
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {"SJ_02+STR(SJ_01,6)", "DESCEND(SJ_03)"}, {{{"SJ_01", Value(1)}}}, {"J_05"}},
                       {"P_", "Parteneri", "Partener", p_keys, {}, {}}});
    host.declare(dir.path + "/", {"J_", "P_"});
    set_current_file(1);
  }
  FieldDescriptor field(std::size_t n) { return FieldDescriptor(current_entry().descriptors().arr().at1(n)); }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(DescriptorLoad, ItemsFromTheCatalogsAndTheDataTable) {
  NotesFixture f;
  ASSERT_TRUE(load_descriptors());
  const xb::Value& list = current_entry().descriptors();
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.arr().size(), 5u);  // the deleted row and P_'s are left out

  FieldDescriptor j01 = f.field(1), j02 = f.field(2), j03 = f.field(3), j04 = f.field(4), j05 = f.field(5);
  EXPECT_EQ(j01.id(), "J_01  ");
  EXPECT_EQ(j01.validation_op(), ".AND.~");
  ASSERT_TRUE(j01.validation().is_block());
  EXPECT_EQ(j01.screen_marks(), "MX");
  EXPECT_EQ(j01.column(), 1);
  EXPECT_EQ(j01.index_order().is_nil(), true);
  EXPECT_EQ(j02.reference_kind(), 'D');
  EXPECT_EQ(j02.reference(), "TIPNOTA");
  EXPECT_EQ(j02.index_order().num_or(0), 1);
  EXPECT_EQ(j03.index_order().num_or(0), 2);
  EXPECT_EQ(j03.condition_field(), "J_02  ");
  EXPECT_EQ(j03.validation_op(), "~.OR.");

  // Two calculation formulas in CMPF key order; the export formula is not one.
  const xb::Array& formulas = j03.formulas().arr();
  ASSERT_EQ(formulas.size(), 2u);
  EXPECT_EQ(formulas.at1(1).arr().at1(1).str(), "A" + std::string(29, ' '));
  EXPECT_EQ(formulas.at1(2).arr().at1(1).str(), "B" + std::string(29, ' '));
  xb::rt().vars.assign("J_01", Value(7));
  EXPECT_EQ(formulas.at1(1).arr().at1(2).block()->call({}).num_or(0), 14);
  EXPECT_EQ(j01.formulas().arr().size(), 1u);
  EXPECT_EQ(j04.formulas().arr().size(), 0u);
  EXPECT_EQ(j02.formulas().arr().size(), 0u);  // J_02A's row, which no field has, is not J_02's

  EXPECT_FALSE(j04.open());
  EXPECT_TRUE(j01.open());
  EXPECT_EQ(j05.column(), 0);  // no column in the data table
  EXPECT_EQ(j05.reference_kind(), 'N');
  EXPECT_EQ(j05.reference(), "p_  ");
  EXPECT_EQ(j01.export_condition(0).str_or("x"), "      ");
  EXPECT_TRUE(j01.export_condition(18).is_string());
}

TEST(DescriptorLoad, CachedUntilTheSlotIsEmptiedAndTheCallersTablesStay) {
  NotesFixture f;
  services::TableUse mine;
  ASSERT_TRUE(mine.open(Value("cmps"), "R"));
  xb::table::WorkArea& cmps = *xb::table::work_areas().find("cmps");
  cmps.set_order(0);
  cmps.go_to(3);
  const int caller_area = xb::table::work_areas().current_number();

  ASSERT_TRUE(load_descriptors());
  const xb::ArrayPtr first = current_entry().descriptors().array();
  EXPECT_EQ(cmps.order(), 0);
  EXPECT_EQ(cmps.recno(), 3u);
  EXPECT_FALSE(cmps.file_locked());
  EXPECT_EQ(xb::table::work_areas().current_number(), caller_area);
  EXPECT_EQ(xb::table::work_areas().find("cmpf"), nullptr);  // what the load opened it closed

  ASSERT_TRUE(load_descriptors());
  EXPECT_EQ(current_entry().descriptors().array(), first);  // reused
  FileEntry(current_entry()).set_descriptors(Value());
  ASSERT_TRUE(load_descriptors());
  EXPECT_NE(current_entry().descriptors().array(), first);  // reloaded
  EXPECT_EQ(current_file(), 1);
}

TEST(DescriptorLoad, AnotherFilesLoadPutsTheCurrentFileBack) {
  NotesFixture f;
  ASSERT_TRUE(load_descriptors_of(2));
  EXPECT_EQ(current_file(), 1);
  EXPECT_EQ(file_entry(2).descriptors().arr().size(), 1u);  // P_01
  EXPECT_TRUE(file_entry(1).descriptors().is_nil());
}

TEST(DescriptorLoad, AFileWithoutRowsGetsAnEmptyList) {
  testing::EngineCatalogs c = notes_catalogs();
  c.cmps.pop_back();
  NotesFixture g(c, {});
  ASSERT_TRUE(load_descriptors_of(2));
  ASSERT_TRUE(file_entry(2).descriptors().is_array());
  EXPECT_EQ(file_entry(2).descriptors().arr().size(), 0u);
}

TEST(DescriptorLoad, AFailedLoadLeavesTheSlotEmptyAndIsTriedAgain) {
  NotesFixture f;
  const std::string cmps = f.dir.path + "/CMPS.DBF";
  const std::string kept = f.dir.path + "/CMPS.KEEP";
  ASSERT_EQ(::rename(cmps.c_str(), kept.c_str()), 0);
  // The open fails and the user gives up at the question.
  xb::rt().error_block = Value(xb::make_block([](std::span<const Value> args) -> Value {
    const xb::Error* e = args.empty() ? nullptr : xb::error_of(args[0]);
    return Value(!(e && e->gen_code == xb::ErrorCode::Open) && false);
  }));
  f.host.t.terminal->script().at(10.6).key("Esc");  // Abandon, once asked
  EXPECT_FALSE(load_descriptors());
  EXPECT_TRUE(current_entry().descriptors().is_nil());
  EXPECT_EQ(xb::table::work_areas().find("cmpf"), nullptr);
  ASSERT_EQ(::rename(kept.c_str(), cmps.c_str()), 0);
  EXPECT_TRUE(load_descriptors());
  EXPECT_EQ(current_entry().descriptors().arr().size(), 5u);
}

// Another station holds CMPF's file lock (a catalog editor adding a
// formula): the full program's load waits for it and fails when the user
// gives up, the utility edition loads without locks, and the locks this
// station holds itself (the file's or a record's) stay its own.
TEST(DescriptorLoad, TheFormulaCatalogsFileLockHeldElsewhere) {
  NotesFixture f;
  xb::Runtime& ours = f.host.t.runtime;
  services::testing::ServiceRuntime other;
  ASSERT_TRUE(xb::testing::use(f.dir.path + "/CMPF.DBF", "HELD", true));
  xb::table::WorkArea& held = xb::table::current_table();
  ASSERT_TRUE(held.lock_file());
  {
    xb::RuntimeScope as_us(ours);
    f.host.t.terminal->script().at(10.6).key("Esc");  // Abandon, once asked
    EXPECT_FALSE(load_descriptors());
    EXPECT_TRUE(f.host.t.terminal->script().empty());
    EXPECT_TRUE(current_entry().descriptors().is_nil());
    EXPECT_EQ(xb::table::work_areas().find("cmps"), nullptr);
    EXPECT_EQ(xb::table::work_areas().find("cmpf"), nullptr);

    xb::rt().state<platform::Edition>().linux_utility = true;
    ASSERT_TRUE(load_descriptors());
    EXPECT_EQ(current_entry().descriptors().arr().size(), 5u);
    xb::rt().state<platform::Edition>().linux_utility = false;
    FileEntry(current_entry()).set_descriptors(Value());
  }
  held.unlock();
  {
    xb::RuntimeScope as_us(ours);
    services::TableUse mine;
    ASSERT_TRUE(mine.open(Value("cmpf"), "R"));
    xb::table::WorkArea& cmpf = *xb::table::work_areas().find("cmpf");
    ASSERT_TRUE(cmpf.lock_file());
    ASSERT_TRUE(load_descriptors());  // the next use tries again
    EXPECT_EQ(current_entry().descriptors().arr().size(), 5u);
    EXPECT_TRUE(cmpf.file_locked());
    {
      xb::RuntimeScope as_other(other.runtime);
      EXPECT_FALSE(held.lock_file());
    }
    // A record lock of ours (a formula being saved) is not given back with
    // the load's file lock.
    cmpf.unlock();
    cmpf.set_order(0);
    cmpf.go_to(2);
    ASSERT_TRUE(cmpf.lock_record(2, true));
    FileEntry(current_entry()).set_descriptors(Value());
    ASSERT_TRUE(load_descriptors());
    EXPECT_EQ(cmpf.locked_records(), std::vector<std::uint32_t>{2});
    EXPECT_FALSE(cmpf.file_locked());
  }
}

TEST(DescriptorLoad, ATextThatDoesNotCompileLeavesItsBlockEmpty) {
  testing::EngineCatalogs c = notes_catalogs();
  c.cmps[0].fini = "1+";
  c.cmpf.push_back({"J_02", testing::CmpfRow().condition, "J_01 +* 2"});
  NotesFixture f(c);
  xb::HeadlessTerminal& term = *f.host.t.terminal;
  term.script().key("Enter");
  ASSERT_TRUE(load_descriptors());
  FieldDescriptor j01 = f.field(1);
  EXPECT_TRUE(j01.initial_value().is_nil());
  EXPECT_TRUE(j01.validation().is_block());  // the field's other texts still load
  const xb::Array& formulas = f.field(2).formulas().arr();
  ASSERT_EQ(formulas.size(), 1u);
  EXPECT_TRUE(formulas.at1(1).arr().at1(2).is_nil());
  EXPECT_TRUE(term.script().empty());  // the warning waited for its key
}

TEST(DescriptorLoad, ImportsOfAnotherFileGoThroughItsKey) {
  NotesFixture f;
  EXPECT_EQ(import_call("P_10"), "ImpI('P_','J_01','SP_10')");
  EXPECT_EQ(import_call("J_10"), "J_10");
  EXPECT_EQ(import_call("Q_10"), "Q_10");
  EXPECT_EQ(current_file(), 1);
  EXPECT_EQ(translate_for_record_work("J_01+P_02"), "J_01+ImpI('P_','J_01','SP_02')");
  EXPECT_EQ(translate_to_columns("J_01+P_02"), "SJ_01+SP_02");
  // Without a catalog slot the id stays.
  xb::rt().vars.assign("fil_p_", Value());
  EXPECT_EQ(import_call("P_10"), "P_10");
}

}  // namespace
}  // namespace engine
