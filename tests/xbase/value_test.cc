/*
 * Checks what a copy of a value means for each kind of content. Texts behave as independent values
 * even while copies share storage, whereas arrays and hashes stay one object behind several
 * holders, and a reference writes through to a cell or an array slot. The comparison, emptiness
 * and date tests then fix rules that depend on argument order, trailing blanks or the calendar.
 * The last test lays a record view over a shared array, so it rests on the same sharing. Each test
 * builds its own values.
 */
#include "xbase/value.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace xb {
namespace {

TEST(Value, TypesAndLetters) {
  struct Case {
    Value v;
    char letter;
  };
  // Integers and fractions share the letter N, and a date without a day is still a D, not an unset
  // value.
  const Case cases[] = {
      {Value(), 'U'},          {Value(true), 'L'},         {Value(3), 'N'},
      {Value(2.5), 'N'},       {Value(Date{}), 'D'},       {Value("abc"), 'C'},
      {Value(make_array()), 'A'}, {Value(make_hash()), 'H'},
      {Value(make_block([](std::span<const Value>) { return Value(); })), 'B'},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.type_letter(), c.letter);
}

TEST(Value, StringsAreBinarySafe) {
  // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
  // would end after "a".
  std::string bytes("a\0b\xff", 4);
  Value v(bytes);
  ASSERT_TRUE(v.is_string());
  EXPECT_EQ(v.str().size(), 4u);
  EXPECT_EQ(v.str()[3], '\xff');
}

// Strings are values whatever their length: a copy never sees a change of
// the original, nor the original one of the copy. A long text is kept once
// until one holder changes it.
TEST(Value, StringsAreValuesShortOrLong) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{63}, std::size_t{64}, std::size_t{5000}}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    Value a(text);
    Value b = a;
    // Three holders exist before the first change. At length 5, a must stay at 5 characters while
    // b grows to 7 and c to 6.
    Value c = b;
    b.append("yz");
    c.str_mut() += "w";
    EXPECT_EQ(a.str(), text);
    EXPECT_EQ(a.str_or("none"), text);
    EXPECT_EQ(b.str(), text + "yz");
    EXPECT_EQ(c.str(), text + "w");
    EXPECT_FALSE(a.same_shared(b));
    Value d = a;
    // The argument may lie in the very buffer that append has to grow or replace, so it must be
    // read correctly despite that.
    d.append(d.str());  // a text appended to itself
    EXPECT_EQ(d.str(), text + text);
    EXPECT_EQ(a.str(), text);
    EXPECT_TRUE(exactly_equal(Value(text + "yz"), b));
  }
  const Value long_text(std::string(1000, 'l'));
  const Value copy = long_text;
  EXPECT_EQ(copy.str().data(), long_text.str().data());  // not copied
  EXPECT_TRUE(copy.same_text(long_text));
  // same_text asks whether two values share one stored text, not whether the characters match.
  EXPECT_FALSE(Value("short").same_text(Value("short")));
}

TEST(Value, AppendingToAnUnsharedTextGrowsInPlace) {
  Value s("");
  int moves = 0;
  const char* at = s.str().data();
  for (int i = 0; i < 100000; ++i) {
    s.append("q");
    if (s.str().data() != at) ++moves;
    at = s.str().data();
  }
  EXPECT_EQ(s.str(), std::string(100000, 'q'));
  // Growth has to be geometric: doubling from one byte passes 100000 after 17 moves, while steps
  // of 1000 bytes would need about 100.
  EXPECT_LT(moves, 40);
}

TEST(Value, ArraysAndHashesShareByReference) {
  Value a(make_array({Value(1), Value(make_array({Value("x")}))}));
  Value b = a;  // same array
  b.arr().items[0] = Value(99);
  EXPECT_EQ(a.arr().items[0].num(), 99);
  // The nested array is shared too.
  Value inner = a.arr().items[1];
  inner.arr().items.push_back(Value("y"));
  EXPECT_EQ(b.arr().items[1].arr().size(), 2u);

  Value h(make_hash());
  Value h2 = h;
  h2.hsh().set(Value("K"), Value(1));
  EXPECT_EQ(h.hsh().size(), 1u);
}

TEST(Value, HashKeepsInsertionOrderAndCaseRule) {
  Hash h;
  h.set(Value("b"), Value(1));
  h.set(Value("a"), Value(2));
  // Setting a key again replaces the value in its old position, so "b" stays first and the size
  // stays 2.
  h.set(Value("b"), Value(3));
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h.entries[0].key.str(), "b");
  EXPECT_EQ(h.entries[0].value.num(), 3);
  EXPECT_EQ(h.find(Value("B")), -1);
  // The switch is flipped with the keys already stored, and the next find must follow it.
  h.case_match = false;
  EXPECT_EQ(h.find(Value("B")), 0);
}

TEST(Value, ReferencesWriteThrough) {
  auto cell = std::make_shared<Value>(Value(1));
  Value r = make_ref(cell);
  EXPECT_EQ(r.deref().num(), 1);
  r.ref()->set(Value("new"));
  EXPECT_EQ(cell->str(), "new");

  auto arr = make_array({Value(1), Value(2)});
  // The index counts from zero: 1 is the second element.
  Value er(std::make_shared<Ref>(arr, 1));
  er.ref()->set(Value(20));
  EXPECT_EQ(arr->items[1].num(), 20);
}

TEST(Value, StringComparisonFollowsExact) {
  struct Case {
    const char* a;
    const char* b;
    bool exact;
    bool equal;
  };
  // Without exact the test is not symmetric: "AB" equals "A", but "A" does not equal "AB".
  // Swapping the operands changes the answer.
  const Case cases[] = {
      {"AB", "A", false, true},    // left begins with right
      {"AB", "A", true, false},    //
      {"A", "AB", false, false},   // shorter left is never equal
      {"A", "", false, true},      // empty right matches everything
      {"A  ", "A", true, true},    // EXACT ignores trailing blanks
      {"A", "A  ", true, true},    //
      {"A", "A  ", false, false},  //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal(Value(c.a), Value(c.b), c.exact), c.equal) << c.a << " = " << c.b << " exact " << c.exact;
  }
  EXPECT_FALSE(exactly_equal(Value("AB"), Value("A")));
  // Unlike equal with exact set, exactly_equal counts trailing blanks.
  EXPECT_FALSE(exactly_equal(Value("A "), Value("A")));
  EXPECT_TRUE(exactly_equal(Value("A"), Value("A")));
}

TEST(Value, Ordering) {
  EXPECT_LT(compare(Value("A"), Value("B"), false), 0);
  EXPECT_LT(compare(Value("A"), Value("AB"), false), 0);
  // Without exact, the comparison ends with the right operand, so a longer left text beginning
  // with it gives 0.
  EXPECT_EQ(compare(Value("ABC"), Value("AB"), false), 0);
  EXPECT_GT(compare(Value("ABC"), Value("AB"), true), 0);
  EXPECT_LT(compare(Value("\x7f"), Value("\x80"), false), 0);  // bytes are unsigned
  EXPECT_LT(compare(Value(false), Value(true), false), 0);
  EXPECT_LT(compare(Value(Date::from_ymd(2024, 1, 1)), Value(Date::from_ymd(2024, 1, 2)), false), 0);
  EXPECT_LT(compare(Value(-1.5), Value(1), false), 0);
}

TEST(Value, Emptiness) {
  EXPECT_TRUE(is_empty(Value()));
  EXPECT_TRUE(is_empty(Value("  \t")));
  EXPECT_FALSE(is_empty(Value(" x")));
  EXPECT_TRUE(is_empty(Value(0)));
  EXPECT_TRUE(is_empty(Value(Date{})));
  EXPECT_TRUE(is_empty(Value(false)));
  EXPECT_TRUE(is_empty(Value(make_array())));
  EXPECT_EQ(empty_of('N').type_letter(), 'N');
  EXPECT_TRUE(empty_of('D').date().empty());
}

TEST(Date, RoundTripAndWeekday) {
  Date d = Date::from_ymd(2025, 12, 31);
  int y, m, dd;
  d.ymd(y, m, dd);
  EXPECT_EQ(y, 2025);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(dd, 31);
  EXPECT_EQ(Date::from_ymd(2000, 1, 1).dow(), 7);  // Saturday
  EXPECT_EQ(Date::from_ymd(2026, 12, 13).dow(), 1);  // Sunday
  // An impossible day gives the empty date instead of rolling over into March.
  EXPECT_TRUE(Date::from_ymd(2023, 2, 29).empty());
  EXPECT_FALSE(Date::from_ymd(2024, 2, 29).empty());
  // day is a running day number, so subtracting counts days: 28 to 29 February to 1 March is 2.
  EXPECT_EQ(Date::from_ymd(2024, 3, 1).day - Date::from_ymd(2024, 2, 28).day, 2);
  EXPECT_EQ(Date{}.year(), 0);
}

}  // namespace
}  // namespace xb

#include "xbase/record_view.h"

namespace xb {
namespace {

TEST(RecordView, ChangesThroughTheViewAreSeenByEveryHolder) {
  FieldStruct f = FieldStruct::create("DENUM", 'C', 60, 0);
  Value shared = f.value();  // as a stored expression or dialog would hold it
  FieldStruct other(shared);
  other.set_length(80);
  EXPECT_EQ(f.length(), 80);
  EXPECT_EQ(shared.arr().items[2].num(), 80);  // slot 3, as the record counts
  EXPECT_EQ(f.name(), "DENUM");
  EXPECT_EQ(f.type(), 'C');

  // A view over something that is no array reads as blank and takes writes without effect, so
  // callers can test valid() after building it.
  FieldStruct nothing(Value("not a record"));
  EXPECT_FALSE(nothing.valid());
  EXPECT_EQ(nothing.name(), "");
  nothing.set_name("ignored");
}

}  // namespace
}  // namespace xb
