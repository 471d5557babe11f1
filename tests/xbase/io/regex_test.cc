/*
 * Checks the regular expression routines by calling them by name and comparing their results as
 * text. shape() flattens a returned array, so one table can cover matches, positions, replacements
 * and splits. Separate tests cover compiled patterns, which carry their own flags, and bad
 * patterns, which raise an error that an error block may answer with a substitute value.
 */
#include "xbase/io/regex.h"

#include <vector>

#include "io_fixture.h"
#include "xbase/error.h"

namespace xb::io {
namespace {

using testing::IoTest;

using Regexes = IoTest;

// An array value as nested text: {"a", {"b", 2}} -> "{a|{b|2}}".
std::string shape(const Value& v) {
  // Arrays are written recursively, with a bar between items. Strings get no quotes, so an array
  // holding one empty string reads "{}", just like an empty array.
  if (v.is_array()) {
    std::string out = "{";
    for (std::size_t i = 0; i < v.arr().size(); ++i) {
      if (i) out += '|';
      out += shape(v.arr().items[i]);
    }
    return out + "}";
  }
  // Positions are whole numbers; the cast drops the decimals that to_string would print for a
  // double.
  if (v.is_number()) return std::to_string(static_cast<long long>(v.num()));
  if (v.is_logical()) return v.logical() ? ".T." : ".F.";
  return v.str_or("?");
}

struct Case {
  const char* routine;
  std::vector<Value> args;
  std::string result;
};

TEST_F(Regexes, RoutinesOverTables) {
  const Value T(true);
  const Value F(false);
  const Value N;
  // After pattern and text come the case flag, the newline flag, the count limit and the group,
  // with N leaving a default. HB_REGEXREPLACE has its replacement third, which moves these one
  // place on. Group 1 is the whole match, so group 3 of "(\w)(\d)" is the digit. Positions count
  // from 1 and include the end: in "tel 021-555" the match is 5 to 11. A group not taken has 0 and
  // 0. After an empty match the search still advances: "x*" in "axb" matches empty at a, then x,
  // then empty at b and at the end.
  const std::vector<Case> cases = {
      {"HB_REGEX", {Value("(\\d+)-(\\d+)"), Value("tel 021-555 x")}, "{021-555|021|555}"},
      {"HB_REGEX", {Value("abc"), Value("xyz")}, "{}"},
      {"HB_REGEX", {Value("A(B)?C"), Value("ac"), F}, "{ac|}"},  // a group not taken is ""
      {"HB_REGEX", {Value("A(B)?C"), Value("ac")}, "{}"},        // case counts by default
      {"HB_REGEX", {Value("^b"), Value("a\nb")}, "{}"},
      {"HB_REGEX", {Value("^b"), Value("a\nb"), T, T}, "{b}"},  // newline: ^ after each line end
      {"HB_REGEX", {Value("\\xA5."), Value("x\xA5\xA4y")}, "{\xA5\xA4}"},  // bytes, not UTF-8
      {"HB_REGEX", {Value("b"), Value(std::string("a\0b", 3))}, "{b}"},
      {"HB_REGEXMATCH", {Value("\\d"), Value("ab3")}, ".T."},
      {"HB_REGEXMATCH", {Value("^\\d$"), Value("ab3")}, ".F."},
      {"HB_REGEXMATCH", {Value("AB"), Value("xaby"), F}, ".T."},
      {"HB_REGEXATX", {Value("(\\d+)-(\\d+)"), Value("tel 021-555")}, "{{021-555|5|11}|{021|5|7}|{555|9|11}}"},
      {"HB_REGEXATX", {Value("a(x)?"), Value("ba")}, "{{a|2|2}|{|0|0}}"},
      {"HB_REGEXATX", {Value("z"), Value("ba")}, "{}"},
      {"HB_REGEXALL", {Value("\\d+"), Value("a1b22c333")}, "{{1}|{22}|{333}}"},
      {"HB_REGEXALL", {Value("\\d+"), Value("a1b22c333"), N, N, Value(2)}, "{{1}|{22}}"},
      {"HB_REGEXALL", {Value("(\\w)(\\d)"), Value("a1 b2"), N, N, N, Value(1)}, "{a1|b2}"},
      {"HB_REGEXALL", {Value("(\\w)(\\d)"), Value("a1 b2"), N, N, N, Value(3)}, "{1|2}"},
      {"HB_REGEXALL", {Value("\\d+"), Value("a1b22"), N, N, N, N, F}, "{{{1|2|2}}|{{22|4|5}}}"},
      {"HB_REGEXALL", {Value("x*"), Value("axb")}, "{{}|{x}|{}|{}}"},  // empty matches move on
      {"HB_REGEXALL", {Value("|b"), Value("ab")}, "{{}|{}|{b}|{}}"},  // empty, then non-empty at one place
      {"HB_REGEXALL", {Value("q"), Value("abc")}, "{}"},
      {"HB_REGEXREPLACE", {Value("\\d"), Value("a1b2c3"), Value("#")}, "a#b#c#"},
      {"HB_REGEXREPLACE", {Value("\\d"), Value("a1b2c3"), Value("#"), N, N, Value(2)}, "a#b#c3"},
      {"HB_REGEXREPLACE", {Value("B"), Value("abAB"), Value("-"), F}, "a-A-"},
      {"HB_REGEXREPLACE", {Value("(\\w)=(\\d)"), Value("x=1,y=2"), Value("?"), N, N, N, Value(3)}, "x=?,y=?"},
      {"HB_REGEXREPLACE", {Value("o"), Value("foo"), Value("$1\\0")}, "f$1\\0$1\\0"},  // taken literally
      {"HB_REGEXREPLACE", {Value("x*"), Value("ab"), Value("-")}, "-a-b-"},
      {"HB_REGEXSPLIT", {Value(",\\s*"), Value("a, b,c")}, "{a|b|c}"},
      {"HB_REGEXSPLIT", {Value(",\\s*"), Value("a, b,c"), N, N, Value(1)}, "{a|b,c}"},
      {"HB_REGEXSPLIT", {Value(";"), Value("abc")}, "{abc}"},
      {"HB_REGEXSPLIT", {Value(";"), Value(";a;")}, "{|a|}"},
  };
  // The failure message reads the first two arguments, so a row needs at least two.
  for (const Case& c : cases) {
    EXPECT_EQ(shape(xb::call(c.routine, std::span<const Value>(c.args))), c.result)
        << c.routine << " " << c.args[0].str_or("") << " / " << c.args[1].str_or("");
  }
}

TEST_F(Regexes, CompiledPatternKeepsItsOwnFlags) {
  // False here means that case is ignored.
  const Value compiled = run("HB_REGEXCOMP", {Value("a+"), Value(false)});
  ASSERT_TRUE(compiled.is_object());
  EXPECT_EQ(compiled.object()->class_name(), "REGEX");
  // The true passed with the call asks for case to count, yet "AaA" is found whole: the flags
  // given at compile time win.
  EXPECT_EQ(shape(run("HB_REGEX", {compiled, Value("xAaAy"), Value(true)})), "{AaA}");
  EXPECT_EQ(shape(run("HB_REGEXSPLIT", {compiled, Value("1a2AA3")})), "{1|2|3}");
  // Compiling a compiled pattern hands back the same shared object, not a new one.
  EXPECT_TRUE(run("HB_REGEXCOMP", {compiled}).same_shared(compiled));
}

TEST_F(Regexes, BadPatternsRaiseSubstitutableArgumentErrors) {
  for (const char* routine : {"HB_REGEXCOMP", "HB_REGEX", "HB_REGEXMATCH", "HB_REGEXALL", "HB_REGEXATX",
                              "HB_REGEXREPLACE", "HB_REGEXSPLIT"}) {
    // No error block has been set yet at this point, so the error arrives as an exception. The
    // block set further down changes that.
    try {
      // The third argument is there for HB_REGEXREPLACE, which needs a replacement; the bad
      // pattern must be reported whatever the routine makes of it.
      run(routine, {Value("(unclosed"), Value("text"), Value("x")});
      ADD_FAILURE() << routine << " did not raise";
    } catch (const ErrorException& e) {
      EXPECT_EQ(e.error.gen_code, ErrorCode::Arg) << routine;
      // The error names the routine that was called, not a shared helper behind it.
      EXPECT_EQ(e.error.operation, routine);
      EXPECT_NE(e.error.description.find("offset"), std::string::npos) << e.error.description;
    }
  }
  std::vector<Error> seen;
  // What the block returns becomes the result of the failed call, so the caller goes on with
  // "substitute".
  rt().error_block = Value(make_block([&](std::span<const Value> args) {
    seen.push_back(*error_of(args[0]));
    return Value("substitute");
  }));
  EXPECT_EQ(run("HB_REGEX", {Value("[z-a]"), Value("text")}).str(), "substitute");
  EXPECT_EQ(run("HB_REGEXMATCH", {Value(42), Value("text")}).str(), "substitute");  // not a pattern at all
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].can_substitute);
  ASSERT_TRUE(seen[0].args);
  // The error carries the call's arguments, counted from 1, so the first is the pattern.
  EXPECT_EQ(seen[0].args->at1(1).str(), "[z-a]");
}

}  // namespace
}  // namespace xb::io
