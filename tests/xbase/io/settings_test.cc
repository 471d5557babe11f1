/*
 * Checks SET and the routines for single settings, both through the values they return and through
 * the runtime settings they change. A call with a value stores it and returns the one before; a
 * call without a value just reads. That lets the tests chain calls, each confirming what the last
 * one stored. Values of the wrong kind must leave a setting as it was.
 */
#include "xbase/io/settings.h"

#include <vector>

#include "io_fixture.h"

namespace xb::io {
namespace {

using testing::IoTest;

using SetRoutines = IoTest;

struct RoundTrip {
  int number;
  Value first;   // set, then read back as such
  Value second;  // set next; SET returns `first`
};

TEST_F(SetRoutines, SetReturnsThePreviousValue) {
  // The two values of a row differ, so a SET that ignored its argument would be caught. Settings
  // keep their second value while later rows run.
  const std::vector<RoundTrip> cases = {
      {kSetExact, Value(true), Value(false)},       {kSetFixed, Value(true), Value(false)},
      {kSetDecimals, Value(4), Value(2)},           {kSetDateFormat, Value("mm/dd/yy"), Value("dd.mm.yyyy")},
      {kSetEpoch, Value(1980), Value(1950)},        {kSetPath, Value("/a;/b"), Value("")},
      {kSetDefault, Value("/data/"), Value("")},    {kSetExclusive, Value(true), Value(false)},
      {kSetSoftseek, Value(true), Value(false)},    {kSetUnique, Value(true), Value(false)},
      {kSetDeleted, Value(true), Value(false)},     {kSetCancel, Value(false), Value(true)},
      {kSetTypeahead, Value(50), Value(256)},       {kSetColor, Value("W+/B,N/W"), Value("W/N")},
      {kSetCursor, Value(0), Value(1)},             {kSetConsole, Value(false), Value(true)},
      {kSetDevice, Value("PRINTER"), Value("SCREEN")}, {kSetPrinter, Value(true), Value(false)},
      {kSetPrintfile, Value(path("out.prn")), Value("")}, {kSetMargin, Value(5), Value(0)},
      {kSetBell, Value(true), Value(false)},        {kSetConfirm, Value(true), Value(false)},
      {kSetEscape, Value(false), Value(true)},      {kSetInsert, Value(true), Value(false)},
      {kSetExit, Value(true), Value(false)},        {kSetScoreboard, Value(false), Value(true)},
      {kSetWrap, Value(true), Value(false)},        {kSetAlternate, Value(true), Value(false)},
      {kSetDelimchars, Value("[]"), Value("::")},   {kSetMessage, Value(24), Value(0)},
  };
  // Three calls per row. For the decimals, the first stores 4, the next stores 2 and returns 4,
  // and the last has no value and reads 2 back.
  for (const RoundTrip& c : cases) {
    run("SET", {Value(c.number), c.first});
    const Value back = run("SET", {Value(c.number), c.second});
    EXPECT_TRUE(exactly_equal(back, c.first)) << "SET " << c.number;
    EXPECT_TRUE(exactly_equal(run("SET", {Value(c.number)}), c.second)) << "SET " << c.number;
  }
  // The print file set above lands in the test's own directory.
  EXPECT_TRUE(exists("out.prn"));
}

TEST_F(SetRoutines, SetReachesTheRuntimeSettings) {
  // A logical setting also takes the words on and off, in either case and with blanks around them.
  run("SET", {Value(kSetDeleted), Value("on")});
  EXPECT_TRUE(rt().settings.deleted);
  run("SET", {Value(kSetDeleted), Value(" OFF ")});
  EXPECT_FALSE(rt().settings.deleted);
  run("SET", {Value(kSetDeleted), Value("maybe")});  // neither: nothing changes
  // A number is not taken for a logical either, so deleted stays false.
  run("SET", {Value(kSetDeleted), Value(1)});
  EXPECT_FALSE(rt().settings.deleted);
  run("SET", {Value(kSetDecimals), Value("4")});  // a number setting takes only numbers
  // Still 2, the value before the call: the text "4" is not converted.
  EXPECT_EQ(rt().settings.decimals, 2);
  run("SET", {Value(kSetDevice), Value("printer")});
  // The device name is stored in upper case, whatever case it was given in.
  EXPECT_EQ(rt().settings.device, "PRINTER");
  run("SET", {Value(kSetExit), Value(true)});
  EXPECT_TRUE(rt().settings.exit_keys);
  // A NIL value, or an unknown number, changes nothing.
  EXPECT_TRUE(run("SET", {Value(kSetExit), Value()}).logical());
  EXPECT_TRUE(rt().settings.exit_keys);
  // An unknown number gives NIL rather than an error.
  EXPECT_TRUE(run("SET", {Value(99), Value(true)}).is_nil());
  EXPECT_TRUE(run("SET", {Value(0)}).is_nil());
}

TEST_F(SetRoutines, CenturyFollowsTheDateFormat) {
  // The result is the state before the call: the century was on, and this turns it off and cuts
  // the year in the date format from four digits to two.
  EXPECT_TRUE(run("__SETCENTURY", {Value(false)}).logical());
  EXPECT_EQ(rt().settings.date_format, "dd/mm/yy");
  EXPECT_FALSE(rt().settings.century);
  EXPECT_FALSE(run("__SETCENTURY", {Value("ON")}).logical());
  EXPECT_EQ(rt().settings.date_format, "dd/mm/yyyy");
  run("SET", {Value(kSetDateFormat), Value("MM-DD-YY")});
  // It works the other way round as well: a format with a two-digit year switches the century off,
  // though nothing asked for that directly.
  EXPECT_FALSE(rt().settings.century);
  EXPECT_FALSE(run("__SETCENTURY", {Value(true)}).logical());
  // Only the year part grows; the order, the separators and the capitals of the format set above
  // are kept.
  EXPECT_EQ(rt().settings.date_format, "MM-DD-YYYY");
  EXPECT_TRUE(run("__SETCENTURY", {}).logical());  // a question only
}

TEST_F(SetRoutines, SingleSettingRoutines) {
  // Returns the old value, false, while storing the new one; the call without arguments below
  // reads it and leaves it alone.
  EXPECT_FALSE(run("READEXIT", {Value(true)}).logical());
  EXPECT_TRUE(rt().settings.exit_keys);
  EXPECT_TRUE(run("READEXIT", {}).logical());
  EXPECT_FALSE(run("READINSERT", {Value(true)}).logical());
  EXPECT_TRUE(rt().settings.insert);
  EXPECT_TRUE(run("READINSERT", {Value(false)}).logical());
  EXPECT_FALSE(rt().settings.insert);
  // Cancelling is on to begin with, so the first call returns true.
  EXPECT_TRUE(run("SETCANCEL", {Value(false)}).logical());
  EXPECT_FALSE(rt().settings.cancel);
}

TEST_F(SetRoutines, VersionAndSystem) {
  // rfind from position 0 can match just at the start, so this is a prefix test and the rest of
  // the version text may change freely.
  EXPECT_EQ(run("VERSION", {}).str().rfind("VARMOLT xBase runtime ", 0), 0u);
  EXPECT_EQ(run("OS", {}).str(), "Linux");
}

}  // namespace
}  // namespace xb::io
