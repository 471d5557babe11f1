// The constants screen on the headless screen: adding a progressive
// function and its first intervals, the type D rules, deleting a function
// with its intervals (and not while another station holds them),
// "CALCULE", and the listing to a disk list.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "constants_screen_fixture.h"
#include "print/job.h"
#include "print/report.h"
#include "reference/constants_list.h"
#include "reference/cf_lookups.h"
#include "reference/constants_screen.h"
#include "reference/intervals_screen.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using testing::ConstantsDir;
using xb::Value;

// Reads the record funi currently stands on, so the caller must position it first, here through
// VF_FUNI. A value that is not numeric gives -1, which differs from every number the test expects,
// 0 included.
double funi_field(const char* name) {
  xb::table::WorkArea& a = xb::table::aliased_table("funi");
  return a.get(a.field_index(name)).num_or(-1);
}

// Drives the whole path from the menu by keys alone, then reopens the tables and checks what was
// stored, so both the screen and the records are covered.
TEST(ConstantsScreen, AddingAProgressiveFunctionAsksForItsIntervals) {
  ConstantsDir d;
  // Adaugare / the sixth type (P); the function's form; its first interval
  // (0, 1000, 0, 10), then the proposal of the second one waits.
  d.keys(
      "Right\nRight\nEnter\nDown\nDown\nDown\nDown\nDown\nEnter\n"
      "\"IMP\"\nEnter\n\"Impozit test\"\nEnter\nEnter\nEnter\nEnter\n"
      "\"0\"\nEnter\n\"1000\"\nEnter\n\"0\"\nEnter\n\"10\"\nEnter\n");
  const std::string screen = d.screen_when_waiting([] { OP_CF(Value("")); });
  EXPECT_NE(screen.find("ADAUGARE FUNCTIE PE INTERVAL"), std::string::npos) << screen;
  EXPECT_NE(screen.find("1000.00"), std::string::npos) << screen;
  // 100.00 is what the first interval yields at its upper end: 0 + (1000 - 0) * 10 / 100. The text
  // "1000.00" does not contain it, so this check stands apart from the one above.
  EXPECT_NE(screen.find("100.00"), std::string::npos) << screen;
  d.with_tables([] {
    // An ASSERT that fails in the lambda returns from the lambda only; with_tables still closes
    // the tables afterwards.
    ASSERT_TRUE(VF_CF("IMP").found);
    xb::table::WorkArea& cf = xb::table::aliased_table("cf");
    EXPECT_EQ(std::string(cf.raw(cf.field_index("TIP"))), "P");
    // count() matches by prefix, so the blank after the code ends it: "IMP " leaves out a longer
    // code such as IMPOZIT.
    EXPECT_EQ(ConstantsDir::count("funi", "COD", "IMP "), 1);
    ASSERT_TRUE(VF_FUNI("IMP").found);
    EXPECT_EQ(funi_field("ARGI"), 0);
    EXPECT_EQ(funi_field("ARGS"), 1000);
    EXPECT_EQ(funi_field("CFIX"), 0);
    EXPECT_EQ(funi_field("CPRO"), 10);
  });
}

}  // namespace
}  // namespace reference

namespace reference {
namespace {

TEST(ConstantsScreen, DeletingAFunctionDeletesItsIntervals) {
  ConstantsDir d;
  d.with_tables([] {
    ConstantsDir::impozit();
    ConstantsDir::add("cf", {{"COD", Value("COTA")}, {"DENUMIRE", Value("Cota")}, {"TIP", Value("C")}});
    // This code begins with IMPOZIT but belongs to another function. It would be lost if the
    // delete matched intervals by prefix rather than by the whole code.
    ConstantsDir::add("funi", {{"COD", Value("IMPOZITX")}, {"ARGI", Value(0)}, {"ARGS", Value(5)}});
  });
  // The answer is queued before the call because CF_DELETE asks for it while it runs.
  d.keys("\"D\"\nEnter\n");
  d.with_tables([] {
    // CF_DELETE gets no argument: the function to delete is the one VF_CF has just found, with cf
    // as the current table.
    xb::table::work_areas().select(xb::table::work_areas().number_of("cf"));
    ASSERT_TRUE(VF_CF("IMPOZIT").found);
    CF_DELETE();
    EXPECT_FALSE(VF_CF("IMPOZIT").found);
    EXPECT_TRUE(VF_CF("COTA").found);
    EXPECT_EQ(ConstantsDir::count("funi", "COD", "IMPOZIT "), 0);
    // The neighbour's interval must survive, while the count above, with its closing blank, covers
    // IMPOZIT alone.
    EXPECT_EQ(ConstantsDir::count("funi", "COD", "IMPOZITX"), 1);
  });
}

// Another station holds the intervals' file: after the lock's question is
// answered Abandon, the function's delete is abandoned with its message
// and nothing is deleted.
TEST(ConstantsScreen, AFunctionWhoseIntervalsAreLockedIsNotDeleted) {
  ConstantsDir a;
  // The records are added and the tables closed before the second station starts, so the file lock
  // below is taken on finished data.
  a.with_tables([] { ConstantsDir::impozit(); });
  testing::SecondStation b(a.dir.path);
  // Declared outside the lambda so that the table stays open, and its lock held, while station a
  // tries the delete.
  services::TableUse held;
  b.as([&] {
    ASSERT_TRUE(held.open(Value("funi")));
    ASSERT_TRUE(xb::table::aliased_table("funi").lock_file());
  });
  a.as_current([&] {
    // The first two keys answer the delete's own question; after the wait, Esc answers the one
    // about the lock.
    a.keys("\"D\"\nEnter\nwait 15\nEsc\n");
    const std::string screen = a.screen_when_waiting([] {
      ConstantsDir::with_cf([] {
        ASSERT_TRUE(VF_CF("IMPOZIT").found);
        CF_DELETE();
      });
    });
    EXPECT_NE(screen.find("Intervale blocate de alt utilizator. STERGERE ABANDONATA !"), std::string::npos) << screen;
  });
  // The lock is released under the runtime that took it, and before station a opens the tables
  // again to count.
  b.as([&] { held.close(); });
  a.as_current([&] {
    a.with_tables([] {
      EXPECT_TRUE(VF_CF("IMPOZIT").found);
      // Four is the number of intervals impozit() adds, so a partial delete would show as well.
      EXPECT_EQ(ConstantsDir::count("funi", "COD", "IMPOZIT "), 4);
    });
  });
}

// The code and the value of a dictionary-based constant.
TEST(ConstantsScreen, DictionaryConstantRules) {
  struct Case {
    const char* keys;
    const char* message;
  };
  // Each script stops at a different rule. LAT20 exists but its width of 20 exceeds 15; NUEXISTA
  // is not in the dictionary; CALIT, with width 10, is accepted, and then CONTABIL is refused as
  // its value because ADMIN is its only term.
  const Case cases[] = {
      {"\"LAT20\"\nEnter\n", "Latime termen asociat > 15 !"},
      {"\"NUEXISTA\"\nEnter\n", "Rubrica inexistenta !"},
      {"\"CALIT\"\nEnter\n\"N\"\nEnter\nEnter\nEnter\n\"CONTABIL\"\nEnter\n", "Termen inexistent !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new directory and console for each case, so no record or unread key carries over to the
    // next.
    ConstantsDir d;
    d.with_tables([] {
      const auto term = [](const char* rubric, const char* term, int width) {
        ConstantsDir::add("dict", {{"RUB", Value(rubric)}, {"TERM", Value(term)}, {"LUNG", Value(width)},
                                   {"UPPER", Value(true)}, {"TIP", Value("B")}, {"DEN", Value(term)}});
      };
      term("LAT20", "A", 20);
      term("CALIT", "ADMIN", 10);
    });
    d.keys(c.keys);
    const std::string screen = d.screen_when_waiting([] {
      // Passing the type goes straight to the form, without the menu steps the first test types.
      ConstantsDir::with_cf([] { CF_ADD("D"); });
    });
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
  }
}

TEST(ConstantsScreen, CalculeShowsTheFunctionsValue) {
  struct Case {
    const char* argument;
    const char* shown;
  };
  // 6000 falls in the interval from 3000 to 10000: 200 + (6000 - 3000) * 16 / 100 = 680. 1000000
  // lies above the last upper limit, 999999.99, so the message appears instead of a value.
  const Case cases[] = {{"6000", "680.00"}, {"1000000", "COFCT(), IMPOZIT - argument in afara limitelor !"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ConstantsDir d;
    d.with_tables([] { ConstantsDir::impozit(); });
    d.keys((std::string("\"") + c.argument + "\"\nEnter\n").c_str());
    const std::string screen = d.screen_when_waiting([] {
      ConstantsDir::with_cf([] {
        xb::PrivateFrame frame;
        // FUNI_CALC takes no arguments and finds the code and type in these private variables, so
        // the frame must outlive the call. The code is padded to 12 characters.
        frame.declare("CF_COD", Value("IMPOZIT     "));
        frame.declare("CF_TIP", Value("P"));
        FUNI_CALC();
      });
    });
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_NE(screen.find("CALCULE"), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace reference


namespace reference {
namespace {

// One C, one D and one P constant with two intervals, to a disk list.
TEST(ConstantsList, OneLinePerIntervalAndASeparatorAfterEachConstant) {
  ConstantsDir d;
  std::string text;
  d.with_tables([&] {
    ConstantsDir::add("cf", {{"COD", Value("COTA")}, {"DENUMIRE", Value("Cota TVA")}, {"TLEG", Value("Cod fiscal")},
                             {"TIP", Value("C")}, {"VALOARE", Value(19.0)}});
    ConstantsDir::add("cf", {{"COD", Value("CALIT")}, {"DENUMIRE", Value("Calitatea")}, {"TIP", Value("D")},
                             {"VALCOD", Value("EXPERT")}});
    ConstantsDir::add("cf", {{"COD", Value("PROG")}, {"DENUMIRE", Value("Progresiv")}, {"RARG", Value("venitul")},
                             {"TIP", Value("P")}});
    // The upper interval is added first, and COTA before CALIT above, so the expected order cannot
    // come from the order of entry.
    ConstantsDir::add("funi", {{"COD", Value("PROG")}, {"ARGI", Value(1000)}, {"ARGS", Value(5000)},
                               {"CFIX", Value(100)}, {"CPRO", Value(16)}});
    ConstantsDir::add("funi", {{"COD", Value("PROG")}, {"ARGI", Value(0)}, {"ARGS", Value(1000)},
                               {"CFIX", Value(0)}, {"CPRO", Value(10)}});
    xb::table::work_areas().select(xb::table::work_areas().number_of("cf"));
    // Adding records leaves the table on the last one, so it is rewound before the listing starts.
    xb::table::current_table().go_top();
    print::PrintObject o = constants_list();
    ASSERT_TRUE(print::run_job(o, [&] { print::H_REPORT(o, Value()); }));
    // Read only once run_job has returned. Binary mode keeps any carriage return, which the
    // splitting below removes.
    std::ifstream in(d.dir.path + "/LISTE/CF.LST", std::ios::binary);
    text = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  std::vector<std::string> lines;
  // Splits at line feeds; a last line without one is still taken, and then the position is set to
  // the end to stop the loop.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!xb::trim(l).empty()) lines.push_back(xb::rtrim(l));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  // The code column (a blank and 12), the name (50), four amounts of 15.
  const auto line = [](const std::string& code, const std::string& name, std::vector<std::string> amounts) {
    std::string l(" ");
    l += xb::padded(code, 12);
    l += xb::padded(name, 50);
    // Right-aligns each amount in 15 places. A longer text would make the unsigned subtraction
    // wrap, so entries must stay within 15 characters; EXPERT is padded to exactly 15 to appear
    // left-aligned.
    for (const std::string& a : amounts) l += std::string(15 - a.size(), ' ') + a;
    return xb::rtrim(l);
  };
  std::string separator;
  // The line is 13 + 50 + 60 = 123 wide; 123 / 4 gives 30 pairs, a separator of 60 characters.
  for (int i = 0; i < (13 + 50 + 4 * 15) / 4; ++i) separator += " -";
  // Constants come in code order and intervals by lower limit. PROG's first interval shares the
  // line with its name, the second the line with its argument text.
  const std::vector<std::string> expected = {
      line("CALIT", "Calitatea", {"", "", "EXPERT         "}),
      separator,
      line("COTA", "Cota TVA", {"", "", "19.00"}),
      line("", "Temei legal: Cod fiscal", {}),
      separator,
      line("PROG", "Progresiv", {"0.00", "1000.00", "0.00", "10.00"}),
      line("", "Argumentul : venitul", {"1000.00", "5000.00", "100.00", "16.00"}),
      separator,
  };
  // Skips the page heading by looking for the first constant's line.
  std::size_t first = 0;
  // Without the left margin.
  for (std::string& l : lines) l = l.size() > 10 ? l.substr(10) : std::string();
  while (first < lines.size() && lines[first].find(" CALIT") != 0) ++first;
  ASSERT_LT(first, lines.size()) << text;
  // Compares consecutive lines, so a missing or extra line in between fails; whatever follows the
  // last separator is not checked.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_LT(first + i, lines.size()) << text;
    EXPECT_EQ(lines[first + i], expected[i]) << text;
  }
}

}  // namespace
}  // namespace reference
