/*
 * Checks the array routines by calling them by name, mostly through tables given to expect_calls
 * and expect_errors. Copies of an array Value share one set of items, so a test can keep a handle,
 * pass it to a routine and see the changes afterwards. The tests with blocks go further and
 * record, or even alter, the array while a routine is still working on it. Positions passed to the
 * routines count from 1, whereas items in C++ count from 0.
 */
#include <gtest/gtest.h>

#include "xbase/runtime.h"
#include "xbase/stdlib/call_checks.h"
#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

// Lets the tables nest arrays in braces, since numbers, strings and dates convert to Value by
// themselves.
Value arr(std::vector<Value> v) { return Value(make_array(std::move(v))); }
Value nil() { return Value(); }
Value block(NativeBlock::Fn fn) { return Value(make_block(std::move(fn))); }

TEST(ArrayFunctions, CreateAndResize) {
  TestRuntime t;
  // AINS and ADEL keep the length: inserting at 2 in 1, 2, 3 drops the 3, and deleting leaves a
  // NIL at the end. A position outside the array changes nothing. ACOPY takes start, count and
  // target position, so 1, 2, 2 puts elements 1 and 2 at places 2 and 3 of the target, which never
  // grows.
  testing::expect_calls({
      {"ARRAY", {2, 3}, arr({arr({nil(), nil(), nil()}), arr({nil(), nil(), nil()})})},
      {"ARRAY", {0}, arr({})},
      {"ARRAY", {2, 0}, arr({arr({}), arr({})})},
      {"ARRAY", {}, nil()},
      {"ATAIL", {arr({1, 2})}, 2},
      {"ATAIL", {arr({})}, nil()},
      {"AINS", {arr({1, 2, 3}), 2}, arr({1, nil(), 2})},
      {"AINS", {arr({1, 2, 3}), 1, "x"}, arr({"x", 1, 2})},
      {"AINS", {arr({1, 2, 3}), 4}, arr({1, 2, 3})},
      {"ADEL", {arr({1, 2, 3}), 1}, arr({2, 3, nil()})},
      {"ADEL", {arr({1, 2, 3}), 3}, arr({1, 2, nil()})},
      {"ADEL", {arr({1, 2, 3}), 0}, arr({1, 2, 3})},
      {"ASIZE", {arr({1, 2, 3}), 1}, arr({1})},
      {"ASIZE", {arr({1}), 3}, arr({1, nil(), nil()})},
      {"ASIZE", {arr({1}), -2}, arr({})},
      {"AFILL", {arr({1, 2, 3}), 0}, arr({0, 0, 0})},
      {"AFILL", {arr({1, 2, 3, 4}), "x", 2, 2}, arr({1, "x", "x", 4})},
      {"AFILL", {arr({1, 2}), "x", 5}, arr({1, 2})},
      {"ACOPY", {arr({1, 2, 3}), arr({0, 0}), 2}, arr({2, 3})},
      {"ACOPY", {arr({1, 2, 3}), arr({0, 0, 0}), 1, 2, 2}, arr({0, 1, 2})},
      {"ACOPY", {arr({1, 2, 3}), arr({0}), 1, 3, 5}, arr({0})},
  });
  // AADD changes the array every holder sees and returns the value added.
  const Value a = arr({});
  // A second handle on the same array, not a copy of its items.
  const Value same = a;
  EXPECT_EQ(call("AADD", {a, "x"}).str(), "x");
  EXPECT_EQ(same.arr().size(), 1u);
}

TEST(ArrayFunctions, AbsurdSizesAndWrongArguments) {
  TestRuntime t;
  // Sizes that are negative or too large give a Bound error, wrong types an Arg error. For several
  // dimensions the product matters: 5000 by 5000 would be 25 million elements.
  testing::expect_errors({
      {"ARRAY", {-1}, ErrorCode::Bound, 1131},
      {"ARRAY", {1e8}, ErrorCode::Bound, 1131},
      {"ARRAY", {5000, 5000}, ErrorCode::Bound, 1131},
      {"ARRAY", {"x"}, ErrorCode::Arg, 1123},
      {"ASIZE", {arr({}), 1e12}, ErrorCode::Bound, 1131},
      {"ASIZE", {nil(), 1}, ErrorCode::Arg, 1123},
      {"AADD", {"x", 1}, ErrorCode::Arg, 1123},
      {"AEVAL", {arr({1}), 5}, ErrorCode::Arg, 1123},
  });
}

TEST(ArrayFunctions, ScanByValueOrBlock) {
  TestRuntime t;
  const Value names = arr({"ABC", "X", 1, "1"});
  // The third argument is the start and the fourth the count. The position found counts from the
  // beginning of the array, so scanning 1, 2, 1 from 2 gives 3; with a count of 1 only the 2 is
  // looked at and the answer is 0.
  testing::expect_calls({
      {"ASCAN", {names, "AB"}, 1},  // the `=` rule: "ABC" = "AB"
      {"ASCAN", {names, "1"}, 4},   // types must match
      {"ASCAN", {names, 1}, 3},
      {"ASCAN", {names, "Q"}, 0},
      {"ASCAN", {arr({1, 2, 1}), 1, 2}, 3},
      {"ASCAN", {arr({1, 2, 1}), 1, 2, 1}, 0},
      {"ASCAN", {arr({nil(), 5}), nil()}, 1},
      {"ASCAN", {nil(), 1}, 0},
  });
  // With exact on, "AB" no longer matches the beginning of "ABC", but trailing spaces still do not
  // count.
  rt().settings.exact = true;
  EXPECT_EQ(call("ASCAN", {names, "AB"}).num(), 0);
  EXPECT_EQ(call("ASCAN", {arr({"AB  "}), "AB"}).num(), 1);
  // A block receives the element and its position.
  std::vector<double> positions;
  const Value found = call("ASCAN", {arr({10, 20, 30}), block([&](std::span<const Value> a) {
                                       positions.push_back(a[1].num());
                                       return Value(a[0].num() > 15);
                                     })});
  EXPECT_EQ(found.num(), 2);
  // The scan stops at the first true answer, so the block never sees 30.
  EXPECT_EQ(positions, (std::vector<double>{1, 2}));
}

TEST(ArrayFunctions, SortDefaultOrderAndBlocks) {
  TestRuntime t;
  const Date d = Date::from_ymd(2025, 1, 1);
  // Mixed types sort in groups: logicals, numbers, dates, strings. With start 2 and count 3, only
  // places 2 to 4 of 5, 4, 3, 2, 1 are sorted. A block answers whether its first argument goes
  // before the second, so "greater than" sorts downwards.
  testing::expect_calls({
      {"ASORT", {arr({3, 1, 2})}, arr({1, 2, 3})},
      {"ASORT", {arr({"b", "a", "ab", "B", "a "})}, arr({"B", "a", "a ", "ab", "b"})},
      {"ASORT", {arr({"\xC7", "z"})}, arr({"z", "\xC7"})},  // bytes, not signed chars
      {"ASORT", {arr({3, "b", 1, d, true, "a"})}, arr({true, 1, 3, d, "a", "b"})},
      {"ASORT", {arr({5, 4, 3, 2, 1}), 2, 3}, arr({5, 2, 3, 4, 1})},
      {"ASORT", {arr({3, 1, 2}), nil(), nil(), block([](std::span<const Value> a) {
                   return Value(a[0].num() > a[1].num());
                 })},
       arr({3, 2, 1})},
  });
  // Stable: equal keys keep their order.
  std::vector<Value> pairs;
  // The key is i % 3 and the second item is the original place, which the block below ignores; it
  // only serves to check the order among equal keys.
  for (int i = 0; i < 40; ++i) pairs.push_back(arr({i % 3, i}));
  const Value a = arr(pairs);
  call("ASORT", {a, nil(), nil(), block([](std::span<const Value> x) {
         return Value(x[0].arr().items[0].num() < x[1].arr().items[0].num());
       })});
  for (std::size_t i = 1; i < 40; ++i) {
    const auto& prev = a.arr().items[i - 1].arr().items;
    const auto& cur = a.arr().items[i].arr().items;
    ASSERT_TRUE(prev[0].num() < cur[0].num() || (prev[0].num() == cur[0].num() && prev[1].num() < cur[1].num()));
  }
}

TEST(ArrayFunctions, SortSurvivesBadBlocks) {
  TestRuntime t;
  std::vector<Value> items;
  // 37 and 100 share no factor, so the items are the numbers 0 to 99, each once, with the sum 4950
  // checked below.
  for (int i = 0; i < 100; ++i) items.push_back((i * 37) % 100);
  // A block that always answers true, and one that shrinks the array.
  const Value a = arr(items);
  // Always true is no valid order, since it puts a before b and b before a. The sort must still
  // end and lose no element, which the sum shows.
  call("ASORT", {a, nil(), nil(), block([](std::span<const Value>) { return Value(true); })});
  double sum = 0;
  for (const Value& v : a.arr().items) sum += v.num();
  EXPECT_EQ(sum, 4950);
  const Value b = arr(items);
  call("ASORT", {b, nil(), nil(), block([&](std::span<const Value> x) {
         // Shrinks the array under sort from within the comparison; the sort must neither read
         // items that are gone nor bring back the old length.
         b.arr().items.resize(10);
         return Value(x[0].num() < x[1].num());
       })});
  EXPECT_EQ(b.arr().size(), 10u);
}

TEST(ArrayFunctions, EvalVisitsTheRangeEvenWhenTheArrayGrows) {
  TestRuntime t;
  const Value a = arr({1, 2, 3, 4});
  std::vector<double> seen;
  call("AEVAL", {a, block([&](std::span<const Value> x) {
         // Packs element and position into one number: 22 is element 2 at position 2.
         seen.push_back(x[0].num() * 10 + x[1].num());
         a.arr().items.push_back(0);
         return Value();
       }),
                 2, 2});
  EXPECT_EQ(seen, (std::vector<double>{22, 33}));
  // AEVAL returns the array itself: 4 elements plus one added by each of the two visits makes 6.
  EXPECT_EQ(call("AEVAL", {a, block([](std::span<const Value>) { return Value(); })}).arr().size(), 6u);
}

TEST(ArrayFunctions, CloneIsDeep) {
  TestRuntime t;
  HashPtr h = make_hash();
  h->set(Value("k"), arr({1}));
  const Value inner = arr({1, 2});
  const Value a = arr({inner, Value(h), "s"});
  const Value c = call("ACLONE", {a});
  // Both the nested array and the one inside the hash are changed after the copy, so any items
  // still shared would show up as 99.
  inner.arr().items[0] = 99;
  h->get(Value("k"))->arr().items[0] = 99;
  EXPECT_TRUE(testing::same_value(c.arr().items[0], arr({1, 2})));
  EXPECT_EQ(c.arr().items[1].hsh().get(Value("k"))->arr().items[0].num(), 1);
  EXPECT_TRUE(call("ACLONE", {5}).is_nil());

  // An array that holds itself is copied with the same shape.
  const Value self = arr({1});
  self.arr().items.push_back(self);
  const Value copy = call("ACLONE", {self});
  EXPECT_FALSE(copy.same_shared(self));
  // The inner reference must lead to the copy, not back to the original array.
  EXPECT_TRUE(copy.arr().items[1].same_shared(copy));
  self.arr().items.clear();  // break the cycles so nothing leaks
  copy.arr().items.clear();
}

}  // namespace
}  // namespace xb
