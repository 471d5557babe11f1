// The demo's engine file "J_": its catalogs load into nine field
// descriptors, its data table has the structure the engine builds from the
// CMPS rows, and its ten notes, dictionary rubric and catalog names are
// there.
#include <gtest/gtest.h>

#include "engine/data_structure.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "reference/dictionary_lookup.h"
#include "engine/engine_fixture.h"
#include "mkdemo/cf_demo.h"
#include "mkdemo/demo_dir.h"
#include "mkdemo/engine_demo.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace mkdemo {
namespace {

TEST(EngineDemo, TheNotesFileLoadsFromItsCatalogs) {
  xb::testing::TempDir root;
  engine::testing::EngineHost host;
  const std::string dir = root.path + "/demo";
  ASSERT_EQ(make_demo_directory(dir), "");
  make_reference_demo(dir);
  add_engine_demo(dir);
  host.declare(dir + "/", {"J_"});
  ASSERT_GT(engine::set_current_file(1), 0);
  ASSERT_TRUE(engine::load_descriptors());
  const xb::Array& fields = engine::current_entry().descriptors().arr();
  ASSERT_EQ(fields.size(), 9u);  // with the calculated fields of the operations demo
  std::vector<engine::FieldShape> shapes;
  for (const xb::Value& f : fields.items) {
    const engine::FieldDescriptor fd(f);
    EXPECT_GT(fd.column(), 0) << fd.id();
    EXPECT_TRUE(fd.open());
    shapes.push_back({fd.id(), fd.type(), fd.width(), fd.decimals()});
  }
  const engine::FieldDescriptor subject(fields.at1(7));
  EXPECT_EQ(subject.id(), "J_A1  ");
  EXPECT_EQ(subject.validation_op(), ".AND.~");
  EXPECT_TRUE(subject.validation().is_block());
  const engine::FieldDescriptor kind(fields.at1(4));
  EXPECT_EQ(kind.reference_kind(), 'D');
  EXPECT_EQ(kind.screen_marks(), "MC");
  EXPECT_EQ(engine::FieldDescriptor(fields.at1(2)).index_order().num_or(0), 0);  // STR(...) leads with no field
  EXPECT_EQ(engine::FieldDescriptor(fields.at1(3)).index_order().num_or(0), 2);  // the date key

  services::TableUse use;
  ASSERT_TRUE(use.open(xb::Value("j_"), "R"));
  xb::table::WorkArea& notes = *xb::table::work_areas().find("j_");
  EXPECT_EQ(notes.lastrec(), 10u);
  const std::vector<xb::dbf::Field> expected = engine::data_file_structure(shapes);
  ASSERT_EQ(notes.fields().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(notes.fields()[i].name, expected[i].name);
    EXPECT_EQ(notes.fields()[i].type, expected[i].type);
  }
  EXPECT_EQ(services::slot_user_name(services::slot_of("j_")), "Notite");
  EXPECT_TRUE(reference::VF_DICT("TIPNOTA     SAR").found);
}

}  // namespace
}  // namespace mkdemo
