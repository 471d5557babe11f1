// H_CSSAYA: the line telling how many fields a screen does not show, added
// to a form's item list and shown where the form shows its says.
#include <gtest/gtest.h>

#include "framework/ui/form/items.h"
#include "framework/ui/form/supplementary_fields.h"
#include "framework/ui/records.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "form_support.h"

namespace ui::form {
namespace {

TEST(SupplementaryFields, TheHiddenFieldsLine) {
  EXPECT_EQ(hidden_fields_text(3), "Campuri neafisate: 03");
  EXPECT_EQ(hidden_fields_text(12), "Campuri neafisate: 12");
  EXPECT_EQ(hidden_fields_text(0), "Campuri neafisate: 00");
}

TEST(SupplementaryFields, AppendsASayItemAtColumnOneAndByName) {
  testing::Console c;
  xb::Value items(xb::make_array({make_record({xb::Value(0), xb::Value(1), xb::eval_text("{|| 'Cod'}"), xb::Value("")})}));
  const xb::Value same = H_CSSAYA(4, 9, items);
  EXPECT_EQ(same.array(), items.array());
  ASSERT_EQ(item_count(items), 2);
  const xb::Value item = items.arr().at1(2);
  ASSERT_TRUE(is_say_item(item));
  EXPECT_EQ(item.arr().at1(1).num(), 9);
  EXPECT_EQ(item.arr().at1(2).num(), 1);
  show_say_item(item, 2, 0);
  EXPECT_EQ(c.bytes(11, 0, 23), " Campuri neafisate: 04 ");
  // From a stored expression, on a list of its own.
  xb::rt().vars.declare_public("X_SAYS", xb::Value(xb::make_array({})));
  xb::eval_text("H_CSSAYA(15, 3, X_SAYS)");
  const xb::Value says = xb::rt().vars.get("X_SAYS");
  ASSERT_EQ(item_count(says), 1);
  EXPECT_EQ(xb::eval(says.arr().at1(1).arr().at1(3), {}).str(), "Campuri neafisate: 15");
}

}  // namespace
}  // namespace ui::form
