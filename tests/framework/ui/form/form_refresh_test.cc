// Dependent refresh (chains, failures, cycles) and forms run from inside a
// form.
#include <gtest/gtest.h>

#include "framework/ui/form/form_support.h"
#include "framework/ui/form/state.h"

namespace ui::form {
namespace {

using namespace testing;

// A dependant block giving the GET (held weakly: two fields depending on
// each other would otherwise keep each other alive).
Value returning_get(const xb::GetPtr& g) {
  return native([weak = std::weak_ptr<xb::Get>(g)](std::span<const Value>) {
    // The locked pointer keeps the GET alive while the Value is made; a GET already gone gives
    // nil.
    const xb::GetPtr strong = weak.lock();
    return strong ? Value(std::static_pointer_cast<xb::Object>(strong)) : Value();
  });
}

// Makes `field` follow `on`: the block goes into the cargo of `on`, so depends_on(f, 1, 0)
// refreshes the second field when the first changes.
void depends_on(Form& f, std::size_t field, std::size_t on) {
  GetCargo::of(*f.gets[on]).dependants().arr().items.push_back(returning_get(f.gets[field]));
}

Value n(double v) { return Value::number(v, 0, 4); }

TEST(FormRefresh, AChangeRipplesThroughTheChain) {
  Console c;
  Form f({{"A", n(0), "9999", kValid, ""}, {"B", n(0), "9999", kValid, ""}, {"D", n(0), "9999", kValid, ""}});
  // The expression reads the PUBLIC variable A, so the refresh can work only once the typed value
  // has been stored there.
  GetCargo::of(*f.gets[1]).set_initial(testing::compiled("A*2"));
  GetCargo::of(*f.gets[2]).set_initial(testing::compiled("B+1"));
  depends_on(f, 1, 0);
  depends_on(f, 2, 1);
  c.script().keys("7").key("Enter").key("Ctrl+W");
  EXPECT_TRUE(f.run().logical_or(false));
  // 7 typed in A gives B = 7 * 2 = 14, and the change of B in turn gives D = 14 + 1 = 15.
  EXPECT_EQ(var("B").num(), 14);
  EXPECT_EQ(var("D").num(), 15);
}

TEST(FormRefresh, AFailingDependantMakesTheChangedFieldInvalid) {
  Console c;
  Probe probe(c);
  Form f({{"A", n(0), "9999", kValid, ""}, {"B", n(0), "9999", kValid, "H_VALRANGE(0,100)"}});
  GetCargo::of(*f.gets[1]).set_initial(testing::compiled("A*2"));
  depends_on(f, 1, 0);
  c.script().keys("70").key("Enter").key(kF10).key("Esc");
  // B becomes 70 * 2 = 140, outside 0 - 100. A was valid by itself, but it takes over the status
  // and the error text of the dependant it broke, and the cursor stays in A.
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(f.cargo(0).status(), kInvalid);
  EXPECT_EQ(f.cargo(1).status(), kInvalid);
  EXPECT_EQ(f.cargo(0).error(), "Eroare interval: 0 - 100,  ESC - abandon");
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.field(0), "A");  // Enter on an invalid field is refused
}

TEST(FormRefresh, ACycleRefreshesEachFieldOnce) {
  Console c;
  int a_runs = 0, b_runs = 0;
  Form f({{"A", n(0), "9999", kValid, ""}, {"B", n(0), "9999", kValid, ""}});
  // Gives A back unchanged, so what is tested is how often it is asked. The counters are captured
  // by reference and have to outlive the form.
  GetCargo::of(*f.gets[0]).set_initial(native([&](std::span<const Value>) {
    ++a_runs;
    return var("A");
  }));
  GetCargo::of(*f.gets[1]).set_initial(native([&](std::span<const Value>) {
    ++b_runs;
    return Value(var("A").num() + 1);
  }));
  depends_on(f, 1, 0);
  // Closes the circle: A refreshes B, and B refreshes A. The refresh has to remember the fields it
  // has done, or it would go round without end.
  depends_on(f, 0, 1);
  c.script().keys("5").key("Enter").key("Ctrl+W");
  EXPECT_TRUE(f.run().logical_or(false));
  // 5 typed in A, plus 1.
  EXPECT_EQ(var("B").num(), 6);
  EXPECT_EQ(a_runs, 2);  // at creation and once by the refresh
  EXPECT_EQ(b_runs, 2);
}

TEST(FormRefresh, AFormOpenedByAValidationLeavesTheOuterFormAsItWas) {
  Console c;
  Probe probe(c);
  Form outer({{"A", Value("abc  "), "", kValid, ""}, {"B", Value("xyz  "), "", kNotFilled, ""}});
  Form inner({{"I", Value("in   "), "", kValid, ""}});
  Value inner_result;
  // Runs a whole second form while the outer one is still validating A, so both share the
  // runtime's form state at that moment.
  outer.gets[0]->post_block = native([&](std::span<const Value>) {
    inner_result = inner.run();
    return Value(true);
  });
  // A is changed and left: the inner form runs (Enter ends it); then the
  // outer form goes on in B.
  c.script().keys("Q").key("Enter").keys("J").key("Enter").key(kF10).key("Esc");
  EXPECT_FALSE(outer.run().logical_or(true));
  EXPECT_TRUE(inner_result.logical_or(false));
  EXPECT_EQ(var("I").str(), "Jn   ");
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.field(0), "B");
  EXPECT_EQ(outer.cargo(0).status(), kValid);
  // Ending the inner form leaves the status of a field the outer form has only entered as it was.
  EXPECT_EQ(outer.cargo(1).status(), kNotFilled);
  EXPECT_TRUE(form_state().active_get.is_nil());  // back as before the outer form
}

TEST(FormRefresh, ABreakOutOfAnInnerFormPutsTheOuterFormsStateBack) {
  Console c;
  Probe probe(c);
  Form outer({{"A", Value("abc  "), "", kValid, ""}, {"B", Value("xyz  "), "", kValid, ""}});
  Form inner({{"I", Value("in   "), "", kValid, ""}});
  // The return type is written out because a body that only throws would be deduced as void.
  inner.gets[0]->post_block = native([](std::span<const Value>) -> Value { throw xb::Break{Value(1)}; });
  Value active_after;
  outer.gets[0]->post_block = native([&](std::span<const Value>) {
    // The window is created and read by hand, so that the Break can be caught around H_READ alone.
    const Value w = inner.window();
    H_CREATEWINDOW(w);
    try {
      H_READ(w);
    } catch (const xb::Break&) {
    }
    active_after = xb::call("GETACTIVE", {});
    return Value(true);
  });
  c.script().keys("Q").key("Enter").key("Enter").key(kF10).key("Esc");
  EXPECT_FALSE(outer.run().logical_or(true));
  EXPECT_EQ(xb::get_of(active_after), outer.gets[0].get());
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.field(0), "B");
}

}  // namespace
}  // namespace ui::form
