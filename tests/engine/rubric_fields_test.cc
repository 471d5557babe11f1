// Fields over a dictionary rubric: the input picture of a field holding a
// list of terms follows the rubric's term width read from the dictionary
// (one longer than the field, kept), and F1 on the browse's column of a
// rubric field lists the rubric's terms.
#include <gtest/gtest.h>

#include "engine/descriptor_picture.h"
#include "engine/entry.h"
#include "engine/file_window.h"
#include "engine/record_fields.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "reference/cf_layouts.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using xb::Value;

// One engine file whose three fields each name a rubric, plus a dictionary that holds TIPNOTA but
// not NUEXISTA. Members are destroyed in reverse order, so host goes before the directory.
struct RubricFixture {
  RubricFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow type = testing::cmps_row("J_02C", 'C', 3);
    type.rubric = "TIPNOTA";
    type.ff = "X";
    type.tf = "Tip";
    testing::CmpsRow list = testing::cmps_row("J_A1", 'T', 8);
    list.rubric = "TIPNOTA";
    testing::CmpsRow unknown = testing::cmps_row("J_A2", 'T', 8);
    unknown.rubric = "NUEXISTA";
    c.cmps = {type, list, unknown};
    c.tfl = {testing::tfl_row("J_", kTflWindow, "01", "Toate")};
    testing::make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {{{"SJ_02C", Value("SAR")}}}, {}}},
                               {testing::application_catalog_row(),
                                {"dict", "DICT", "", "Dictionar", "", {"DICT.NTX"}, {"RUB+TERM"}, false}});
    // The terms go in unsorted and the index on RUB+TERM is created after them. LUNG 3 is the term
    // width the list picture is built from.
    xb::testing::build_table(dir.path + "/DICT.DBF", reference::dict_fields(), "MKDICT", [&](xb::table::WorkArea& a) {
      for (const char* term : {"UPG", "OBS", "SAR"}) {
        a.append();
        a.put(a.field_index("RUB"), Value(xb::padded("TIPNOTA", 12)));
        a.put(a.field_index("TERM"), Value(term));
        a.put(a.field_index("LUNG"), Value(3));
        a.put(a.field_index("TIP"), Value("B"));
      }
      xb::table::IndexSpec s;
      s.path = dir.path + "/DICT.NTX";
      s.key = "RUB+TERM";
      // A fatal assertion returns from this lambda only; the constructor carries on after a
      // failure.
      ASSERT_TRUE(a.create_index(s));
    });
    host.declare(dir.path + "/", {"J_"});
    set_current_file(1);
  }
  // Searches the current file's fields, so set_current_file must have run. Ids are trimmed before
  // comparing, and an unknown id gives a descriptor over NIL.
  FieldDescriptor field(const char* id) {
    for (const FieldDescriptor& d : current_fields())
      if (xb::trim(d.id()) == id) return d;
    return FieldDescriptor(Value());
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(RubricFields, TheListPictureAndTheColumnsTermList) {
  RubricFixture f;
  // Each term takes 3 characters and a comma, so two fill the field's 8: "XXX,XXX,". Without a
  // known rubric the picture is eight plain X.
  EXPECT_EQ(descriptor_picture(f.field("J_A1"), PictureUse::Input), "@x XXX,XXX,");
  EXPECT_EQ(descriptor_picture(f.field("J_A2"), PictureUse::Input), "@x XXXXXXXX");  // no such rubric

  services::TableUse use;
  ASSERT_TRUE(use.open(Value("tfl"), "R"));
  ASSERT_TRUE(use.open(Value("j_"), "R"));
  const Value columns = browse_columns("01", Value());
  // J_02C, the one field given ff and tf, supplies the single column.
  ASSERT_EQ(columns.arr().size(), 1u);
  const Value help = columns.arr().at1(1).arr().at1(ui::browse::FColumn::kF1);
  ASSERT_TRUE(help.is_block());
  std::string shown;
  try {
    // No keys are queued, so the term list runs out of input while waiting and throws; the
    // exception's dump is the screen as it stood. If the block returned normally, shown would stay
    // empty and the term checks below would fail.
    xb::eval(help, {columns.arr().at1(1)});
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  for (const char* term : {"UPG", "OBS", "SAR"}) EXPECT_NE(shown.find(term), std::string::npos) << shown;
}

}  // namespace
}  // namespace engine
