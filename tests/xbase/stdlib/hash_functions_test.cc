/*
 * Calls the hash routines by name on hashes that HASH builds from alternating keys and values. A
 * hash Value is a handle to shared pairs, so a change made through one call is seen by the next
 * call on the same variable, even a const one. Positions count from 1 in insertion order and shift
 * when a pair is deleted. The tests that change pairs therefore depend on the order of their
 * steps.
 */
#include <gtest/gtest.h>

#include "xbase/stdlib/call_checks.h"
#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

Value hash_arr(std::vector<Value> v) { return Value(make_array(std::move(v))); }
Value hash_nil() { return Value(); }
// Lets a C++ lambda stand in for a code block; it receives the block's arguments as a span.
Value hash_block(NativeBlock::Fn fn) { return Value(make_block(std::move(fn))); }

// A hash of "b" -> 1, "a" -> 2, "c" -> 3, in that order.
Value sample() { return call("HASH", {"b", 1, "a", 2, "c", 3}); }

TEST(HashFunctions, KeysKeepInsertionOrder) {
  TestRuntime t;
  const Value h = sample();
  // The keys are deliberately not in alphabetical order: "a" is at position 2 here and would be at
  // 1 in a sorted hash. A missing key or a position past the end reads as 0.
  testing::expect_calls({
      {"HGETKEYS", {h}, hash_arr({"b", "a", "c"})},
      {"HGETVALUES", {h}, hash_arr({1, 2, 3})},
      {"HGET", {h, "a"}, 2},
      {"HHASKEY", {h, "c"}, true},
      {"HHASKEY", {h, "z"}, false},
      {"HGETPOS", {h, "a"}, 2},
      {"HGETPOS", {h, "z"}, 0},
      {"HAAGETPOS", {h, "c"}, 3},
      {"HGETKEYAT", {h, 1}, "b"},
      {"HAAGETKEYAT", {h, 3}, "c"},
      {"HGETVALUEAT", {h, 2}, 2},
      {"HAAGETVALUEAT", {h, 1}, 1},
      {"HGETPAIRAT", {h, 3}, hash_arr({"c", 3})},
      {"HGETAACOMPATIBILITY", {h}, true},
      {"HAAGETREALPOS", {h, 2}, 2},
      {"HAAGETREALPOS", {h, 9}, 0},
      {"HGETVAAPOS", {h}, hash_arr({1, 2, 3})},
      {"HGETPARTITION", {h}, false},
      {"HALLOCATE", {h, 100}, hash_nil()},
      {"LEN", {h}, 3},
      {"VALTYPE", {h}, "H"},
  });
  // The position comes back through a reference.
  auto cell = std::make_shared<Value>();
  EXPECT_TRUE(call("HHASKEY", {h, "c", make_ref(cell)}).logical());
  EXPECT_EQ(cell->num(), 3);
  // A failed search writes 0 into the reference, so the 3 from the call before does not linger.
  call("HHASKEY", {h, "zz", make_ref(cell)});
  EXPECT_EQ(cell->num(), 0);
}

TEST(HashFunctions, ChangingPairs) {
  TestRuntime t;
  Value h = sample();
  // Setting an existing key keeps its place, while a new key goes to the end: 1, 20, 3, 4.
  call("HSET", {h, "a", 20});
  call("HSET", {h, "d", 4});
  EXPECT_TRUE(testing::same_value(call("HGETVALUES", {h}), hash_arr({1, 20, 3, 4})));
  call("HDEL", {h, "b"});
  // Deleting a key that is not there does nothing and raises no error.
  call("HDEL", {h, "nothing"});
  EXPECT_TRUE(testing::same_value(call("HGETKEYS", {h}), hash_arr({"a", "c", "d"})));
  // With "b" gone, position 1 is "a" and position 2 is "c".
  call("HSETVALUEAT", {h, 1, "x"});
  call("HAASETVALUEAT", {h, 2, "y"});
  EXPECT_TRUE(testing::same_value(call("HGETVALUES", {h}), hash_arr({"x", "y", 4})));
  call("HDELAT", {h, 1});
  // The deletion just before moved "d" from position 3 to 2, so this call removes "d" and leaves
  // "c".
  call("HAADELAT", {h, 2});
  EXPECT_TRUE(testing::same_value(call("HGETKEYS", {h}), hash_arr({"c"})));
  // Every value is replaced, but the keys stay.
  call("HFILL", {h, 0});
  EXPECT_EQ(call("HGET", {h, "c"}).num(), 0);

  // Keys of other types, and case matching switched off.
  const Value mixed = call("HASH", {1, "one", Date::from_ymd(2025, 1, 1), "day", true, "yes", "Key", "k"});
  EXPECT_EQ(call("HGET", {mixed, 1}).str(), "one");
  EXPECT_EQ(call("HGET", {mixed, Date::from_ymd(2025, 1, 1)}).str(), "day");
  EXPECT_FALSE(call("HHASKEY", {mixed, "KEY"}).logical());
  EXPECT_TRUE(call("HGETCASEMATCH", {mixed}).logical());
  // The switch also affects keys already stored: "KEY" now finds "Key".
  call("HSETCASEMATCH", {mixed, false});
  EXPECT_FALSE(call("HGETCASEMATCH", {mixed}).logical());
  EXPECT_EQ(call("HGET", {mixed, "KEY"}).str(), "k");

  call("HSETAUTOADD", {mixed, false});
  EXPECT_FALSE(call("HGETAUTOADD", {mixed}).logical());
  // A value that is not a logical becomes the default for missing keys and turns auto-add on
  // again; the number 0 does not mean false here.
  call("HSETAUTOADD", {mixed, 0});
  EXPECT_TRUE(call("HGETAUTOADD", {mixed}).logical());
  // A missing key now reads as the default and is added with it.
  EXPECT_EQ(call("HGET", {mixed, "new"}).num(), 0);
  EXPECT_TRUE(call("HHASKEY", {mixed, "new"}).logical());
}

TEST(HashFunctions, EvalScanCopyMerge) {
  TestRuntime t;
  const Value h = sample();
  std::string trail;
  // The block gets key, value and position, in that order.
  call("HEVAL", {h, hash_block([&](std::span<const Value> a) {
         trail += a[0].str() + std::to_string(static_cast<int>(a[1].num())) + "@" +
                  std::to_string(static_cast<int>(a[2].num())) + " ";
         return Value();
       })});
  EXPECT_EQ(trail, "b1@1 a2@2 c3@3 ");
  // HSCAN searches the values and returns the position of the first match, or 0. The third
  // argument is where to start, so a search for 1 from position 2 misses it. Strings match by
  // their beginning, "AB" finding "ABC", unless the fifth argument asks for an exact match.
  testing::expect_calls({
      {"HSCAN", {h, 3}, 3},
      {"HSCAN", {h, 9}, 0},
      {"HSCAN", {h, 1, 2}, 0},
      {"HSCAN", {h, hash_block([](std::span<const Value> a) { return Value(a[0].str() == "a"); })}, 2},
      {"HSCAN", {call("HASH", {"k", "ABC"}), "AB"}, 1},
      {"HSCAN", {call("HASH", {"k", "ABC"}), "AB", hash_nil(), hash_nil(), true}, 0},
  });

  const Value target = call("HASH", {"z", 0});
  // Start 2 and count 1 copy only "a", which is added behind the target's own key.
  call("HCOPY", {h, target, 2, 1});
  EXPECT_TRUE(testing::same_value(call("HGETKEYS", {target}), hash_arr({"z", "a"})));
  // A block in place of the start position picks the pairs to copy, here the one whose value is 3.
  call("HCOPY", {h, target, hash_block([](std::span<const Value> a) { return Value(a[1].num() == 3); })});
  EXPECT_TRUE(testing::same_value(call("HGETKEYS", {target}), hash_arr({"z", "a", "c"})));

  struct MergeCase {
    int mode;
    std::vector<Value> keys;
    std::vector<Value> values;
  };
  // The target is b=1, a=2, c=3 and the source a=20, b=10, d=40. Shared keys keep the target's
  // place but take the source's value, and new keys go to the end, so mode 0 gives 10, 20, 3, 40.
  const MergeCase merges[] = {
      {0, {"b", "a", "c", "d"}, {10, 20, 3, 40}},  // union: the source wins
      {1, {"b", "a"}, {10, 20}},                    // intersection
      {2, {"c", "d"}, {3, 40}},                     // keys in only one
      {3, {"c"}, {3}},                              // removal
  };
  for (const auto& m : merges) {
    // HMERGE changes its first argument, so every mode needs a fresh target.
    const Value dest = sample();
    const Value src = call("HASH", {"a", 20, "b", 10, "d", 40});
    call("HMERGE", {dest, src, m.mode});
    EXPECT_TRUE(testing::same_value(call("HGETKEYS", {dest}), hash_arr(m.keys))) << m.mode;
    EXPECT_TRUE(testing::same_value(call("HGETVALUES", {dest}), hash_arr(m.values))) << m.mode;
  }
  const Value dest = sample();
  // A block instead of a mode number filters the source pairs: "x" is turned down and "y" is
  // added.
  call("HMERGE", {dest, call("HASH", {"x", 1, "y", 2}), hash_block([](std::span<const Value> a) {
         return Value(a[0].str() == "y");
       })});
  EXPECT_TRUE(testing::same_value(call("HGETKEYS", {dest}), hash_arr({"b", "a", "c", "y"})));
}

TEST(HashFunctions, CloneIsDeep) {
  TestRuntime t;
  const Value inner = hash_arr({1});
  const Value h = call("HASH", {"k", inner});
  call("HSETCASEMATCH", {h, false});
  const Value c = call("HCLONE", {h});
  // If the clone shared the inner array, it would now read 2. Finding "K" also shows that the
  // clone took over the switched-off case matching.
  inner.arr().items[0] = 2;
  EXPECT_EQ(call("HGET", {c, "K"}).arr().items[0].num(), 1);
  EXPECT_FALSE(c.same_shared(h));
}

TEST(HashFunctions, MissingKeysAndBadArguments) {
  TestRuntime t;
  const Value h = sample();
  // A missing key, or a position that is NIL or outside 1 to 3, is a Bound error. A wrong type of
  // hash, key or block is an Arg error; NIL and arrays cannot be keys.
  testing::expect_errors({
      {"HGET", {h, "zz"}, ErrorCode::Bound, 1132},
      {"HGETKEYAT", {h, 4}, ErrorCode::Bound, 1132},
      {"HGETVALUEAT", {h, 0}, ErrorCode::Bound, 1132},
      {"HSETVALUEAT", {h, hash_nil(), 1}, ErrorCode::Bound, 1132},
      {"HDELAT", {h, -1}, ErrorCode::Bound, 1132},
      {"HGET", {hash_nil(), "a"}, ErrorCode::Arg, 1140},
      {"HGET", {h, hash_arr({})}, ErrorCode::Arg, 1140},
      {"HSET", {h, hash_nil(), 1}, ErrorCode::Arg, 1140},
      {"HASH", {hash_arr({}), 1}, ErrorCode::Arg, 1140},
      {"HGETKEYS", {hash_arr({})}, ErrorCode::Arg, 1140},
      {"HEVAL", {h, 1}, ErrorCode::Arg, 1140},
      {"HMERGE", {h, 1}, ErrorCode::Arg, 1140},
  });
  // What the error block returns becomes the result of the failed call.
  rt().error_block = Value(make_block([](std::span<const Value>) { return Value("none"); }));
  EXPECT_EQ(call("HGET", {h, "zz"}).str(), "none");
  EXPECT_EQ(h.hsh().size(), 3u);  // reading a missing key adds nothing
}

}  // namespace
}  // namespace xb
