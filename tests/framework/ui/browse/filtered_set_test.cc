// The filtered record set against a plain scan of the same table: forward
// and backward over every combination of a bounding text in the code order,
// a name filter, deleted records shown or hidden; and where HF_SKIP stops.
#include "framework/ui/browse/filtered_set.h"

#include <gtest/gtest.h>

#include "xbase/term/term.h"

#include <algorithm>
#include <random>

#include "browse_support.h"
#include "framework/ui/browse/filters.h"
#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace ui::browse {
namespace {

using xb::Value;
using xb::table::WorkArea;
using xb::testing::field;
using xb::testing::field_key;
using xb::testing::TestRuntime;

// A table in a temporary directory, opened and ordered by code, for one test. The constructor
// appends the rows in the order given, so record numbers follow the list, while the scans follow
// the code order.
struct Fixture {
  // Declared first, so the runtime exists before the constructor body opens a table in it and is
  // destroyed after the other members.
  TestRuntime t;
  xb::testing::TempDir dir;
  // Borrowed from the runtime's work areas. It is valid while the table stays open.
  WorkArea* area = nullptr;

  // CODE C4 (order 1) and NAME C10; every 7th record deleted.
  explicit Fixture(const std::vector<std::pair<std::string, std::string>>& rows, bool shared = false) {
    const std::string path = dir.file("T.DBF");
    EXPECT_TRUE(xb::table::create_table(path, {{"CODE", 'C', 4, 0}, {"NAME", 'C', 10, 0}}));
    EXPECT_TRUE(xb::testing::use(path));
    WorkArea& a = xb::table::current_table();
    int n = 0;
    for (const auto& [code, name] : rows) {
      a.append();
      xb::testing::set_field("CODE", Value(code));
      xb::testing::set_field("NAME", Value(name));
      // Counts from 1, so records 7, 14, 21 and so on are deleted; a fixture of six rows or fewer
      // has none.
      if (++n % 7 == 0) a.remove();
    }
    // The records are written out before the order is built over them and before the table may be
    // reopened.
    a.flush();
    testing::code_order(a, dir);
    if (shared) {
      // The area used for filling is closed and the file opened anew with its TCODE index, so the
      // reference a must not be used after this.
      xb::table::work_areas().close(a.number());
      EXPECT_TRUE(xb::testing::use(path, "T", true, false, {dir.file("TCODE")}));
    }
    // Fetched last, because the reopening above may have replaced the area that was filled.
    area = &xb::table::current_table();
  }
};

// The column as a value to evaluate: it gives the named field of the record the area stands on.
Value value_of(const char* name) { return Value(field_key({name})); }

// Wraps a plain filter routine as a block taking two arguments, the column's value and the filter
// text. The second must be a string.
Value predicate(bool (*fn)(const Value&, std::string_view)) {
  return Value(xb::make_block([fn](std::span<const Value> a) { return Value(fn(a[0], a[1].str())); }));
}

// The records the set must hold, in code order, by a plain scan.
std::vector<std::uint32_t> brute_force(WorkArea& a, const std::string& prefix, const std::string& part) {
  // Walks the area's active order and reads the deleted setting, so the caller sets both first. It
  // leaves the area at the end of the file, and a set must be positioned again afterwards.
  std::vector<std::uint32_t> out;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const std::string code = field("CODE").str();
    const std::string name = field("NAME").str();
    if (xb::rt().settings.deleted && a.deleted()) continue;
    // A code shorter than the prefix fails as well: the field "203 " is padded with a space, so it
    // does not match "2031".
    if (code.compare(0, prefix.size(), prefix) != 0) continue;
    if (!part.empty() && name.find(part) == std::string::npos) continue;
    out.push_back(a.recno());
  }
  return out;
}

// The prefix serves twice, as a test on each record and as the bound in the code order. An empty
// text adds no test, but the bound is handed over even when its text is empty.
FilteredSet make_set(WorkArea& a, const std::string& prefix, const std::string& part) {
  std::vector<FilterTest> tests;
  if (!prefix.empty()) tests.push_back({value_of("CODE"), predicate(&H_FDOT), prefix});
  if (!part.empty()) tests.push_back({value_of("NAME"), predicate(&H_FNAME), part});
  return FilteredSet(a, std::move(tests), FilterBound{value_of("CODE"), prefix});
}

std::vector<std::pair<std::string, std::string>> random_rows(int count) {
  // A fixed seed, so a failing combination can be run again over the same rows.
  std::mt19937 rng(16);
  const std::vector<std::string> words = {"BRASOV", "RESITA", "ARAD", "CLUJ", "BRESCIA", "IASI", ""};
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < count; ++i) {
    // Codes run from "100" to "393" with a last digit of 0 to 3, and about a third get a fourth
    // digit. Hundreds of rows over 120 such stems give duplicates and codes that extend one
    // another, such as "203" and "2031".
    std::string code = std::to_string(1 + rng() % 3) + std::to_string(rng() % 10) + std::to_string(rng() % 4);
    if (rng() % 3 == 0) code += std::to_string(rng() % 10);
    if (rng() % 11 == 0) code = "\xff\xff";  // above every bound
    rows.push_back({code, words[rng() % words.size()]});
  }
  return rows;
}

TEST(FilteredSet, MatchesAPlainScan) {
  for (bool shared : {false, true}) {
    Fixture f(random_rows(300), shared);
    WorkArea& a = *f.area;
    a.set_order(1);
    for (bool hide_deleted : {false, true}) {
      // Set before both scans, since the plain scan and the set must work under the same setting.
      xb::rt().settings.deleted = hide_deleted;
      // "0" and "4" lie below and above the digit codes and give empty sets. "\xff" and "\xff\xff"
      // have no next text of their own, so their range has no upper end.
      for (const std::string prefix : {"", "1", "2", "20", "203", "2031", "3", "39", "4", "0", "\xff", "\xff\xff"}) {
        for (const std::string part : {"", "RES", "ZZZ", "A"}) {
          SCOPED_TRACE("shared " + std::to_string(shared) + " deleted hidden " + std::to_string(hide_deleted) +
                       " prefix \"" + prefix + "\" part \"" + part + "\"");
          const std::vector<std::uint32_t> expected = brute_force(a, prefix, part);
          FilteredSet set = make_set(a, prefix, part);

          std::vector<std::uint32_t> forward;
          set.go_top();
          // An empty set has no record to start from, so the loop is entered on a member only. The
          // comparison after it stands outside the condition and so covers empty sets too.
          if (set.member()) {
            // Takes the current record before stepping. A skip that returns 0 ends the loop
            // without the last record being taken twice.
            do forward.push_back(a.recno());
            while (set.skip(1) == 1);
            EXPECT_TRUE(set.member());  // stays on the last record that counted
            EXPECT_EQ(a.recno(), expected.back());
          }
          EXPECT_EQ(forward, expected);

          std::vector<std::uint32_t> backward;
          set.go_bottom();
          if (set.member()) {
            do backward.push_back(a.recno());
            while (set.skip(-1) == -1);
            EXPECT_EQ(a.recno(), expected.front());
          }
          // The walk from the bottom yields the records in reverse. Turned round, they must equal
          // the same list, duplicates in the same order.
          std::reverse(backward.begin(), backward.end());
          EXPECT_EQ(backward, expected);
        }
      }
    }
  }
}

// A column shown with dots over an undotted key (a date "aaaa.ll.zz" over
// DTOS): its text seeks before its records; both ends are still found.
TEST(FilteredSet, ABoundTextSoughtBeforeItsRecordsFindsBothEnds) {
  // Six rows, one short of the first deletion, so deleted records play no part.
  Fixture f({{"2312", "a"}, {"2401", "b"}, {"2402", "c"}, {"2405", "d"}, {"2410", "e"}, {"2501", "f"}});
  WorkArea& a = *f.area;
  a.set_order(1);
  // Shows "2401" as "24.01". The dot sorts below the digits, so "24.0" lies before "2401" in the
  // key order, and so does its next text, "24.1": neither marks the end of the records that match.
  const Value dotted = Value(xb::make_block([](std::span<const Value>) {
    const std::string code = field("CODE").str();
    return Value(code.substr(0, 2) + "." + code.substr(2));
  }));
  struct Case {
    const char* text;
    const char* first;
    const char* last;  // "" an empty set
  };
  // "24.03" falls in the gap between 2402 and 2405, and "26" lies past the last code.
  const Case cases[] = {{"24.0", "2401", "2405"}, {"24.", "2401", "2410"}, {"23.12", "2312", "2312"},
                        {"24.03", "", ""},        {"26", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FilteredSet set(a, {{dotted, predicate(&H_FDOT), c.text}}, FilterBound{dotted, c.text});
    // The bottom is asked for first, so it must be found without a go_top having placed the set.
    set.go_bottom();
    EXPECT_EQ(set.member(), *c.last != 0);
    if (*c.last) {
      EXPECT_EQ(field("CODE").str(), c.last);
    }
    set.go_top();
    EXPECT_EQ(set.member(), *c.first != 0);
    if (*c.first) {
      EXPECT_EQ(field("CODE").str(), c.first);
    }
  }
}

// The same column with a seek block (the dots dropped, as its key holds
// it): the text is sought exactly, so each end reads only the records at
// it, however many lie before them; the ends are the same.
TEST(FilteredSet, ASeekBlockSeeksTheTextAsTheKeysHoldIt) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const char* m : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}) {
    rows.push_back({std::string("23") + m, "a"});
  }
  for (const char* code : {"2401", "2402", "2405", "2410", "2501"}) rows.push_back({code, "b"});
  // Records 7 and 14, codes 2307 and 2402, are deleted. Neither is an expected end, so the cases
  // hold whether deleted records are shown or hidden.
  Fixture f(rows);
  WorkArea& a = *f.area;
  a.set_order(1);
  int reads = 0;
  const Value dotted = Value(xb::make_block([&reads](std::span<const Value>) {
    // Counts evaluations of the column, not distinct records: the test and the bound share this
    // block, so one record may count more than once.
    ++reads;
    const std::string code = field("CODE").str();
    return Value(code.substr(0, 2) + "." + code.substr(2));
  }));
  // Turns a filter text into the form of the keys: "24.0" becomes "240", which sorts just before
  // "2401" and after all the 23xx codes.
  const Value undotted = Value(xb::make_block([](std::span<const Value> args) {
    std::string text = args.empty() ? std::string() : args[0].str_or();
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return Value(text);
  }));
  struct Case {
    const char* text;
    const char* first;
    const char* last;  // "" an empty set
  };
  const Case cases[] = {{"24.0", "2401", "2405"}, {"24.", "2401", "2410"}, {"23.12", "2312", "2312"},
                        {"24.03", "", ""},        {"26", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FilteredSet set(a, {{dotted, predicate(&H_FDOT), c.text}}, FilterBound{dotted, c.text, undotted});
    // Reset for each case, so the limit below covers both ends and the member checks together.
    reads = 0;
    set.go_bottom();
    EXPECT_EQ(set.member(), *c.last != 0);
    if (*c.last) {
      EXPECT_EQ(field("CODE").str(), c.last);
    }
    set.go_top();
    EXPECT_EQ(set.member(), *c.first != 0);
    if (*c.first) {
      EXPECT_EQ(field("CODE").str(), c.first);
    }
    EXPECT_LE(reads, 12);  // a walk from the table's top reads 13 and more
  }
}

TEST(FilteredSet, SkipPastTheEndsCountsWhatItMoved) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 1; i <= 6; ++i) rows.push_back({"10" + std::to_string(i), "X"});
  rows.push_back({"200", "X"});  // the seventh is deleted anyway
  rows.push_back({"300", "X"});
  Fixture f(rows);
  WorkArea& a = *f.area;
  a.set_order(1);
  xb::rt().settings.deleted = true;
  FilteredSet set = make_set(a, "10", "");  // six records, 101..106
  set.go_top();
  // From 101 to 103. The next call asks for ten but finds 104, 105 and 106, returns 3 and stays on
  // 106 instead of entering 200, which is outside the bound.
  ASSERT_EQ(set.skip(2), 2);
  EXPECT_EQ(field("CODE").str(), "103 ");
  EXPECT_EQ(set.skip(10), 3);
  EXPECT_EQ(field("CODE").str(), "106 ");
  // A skip cut short leaves the set on a record, not past it, so the next skip of -1 really moves,
  // to 105.
  EXPECT_FALSE(set.at_end());
  EXPECT_EQ(set.skip(-1), -1);
  // From 105 back to 101 are four moves. At the first record a further step returns 0 and the
  // position holds.
  EXPECT_EQ(set.skip(-10), -4);
  EXPECT_EQ(field("CODE").str(), "101 ");
  EXPECT_EQ(set.skip(-1), 0);
  EXPECT_TRUE(set.member());
}

TEST(FilteredSet, EveryTestedRecordIsPolledAndAThrowingPollStopsTheScan) {
  Fixture f(random_rows(50));
  WorkArea& a = *f.area;
  a.set_order(1);
  FilteredSet set = make_set(a, "", "ZZZ");  // nothing passes: the scan tests every record
  int polls = 0;
  set.set_poll([&] {
    // Stands for a key pressed during a long scan: the exception must come out of go_top, and the
    // count of exactly 10 shows that no record was polled after it.
    if (++polls == 10) throw std::runtime_error("key");
  });
  EXPECT_THROW(set.go_top(), std::runtime_error);
  EXPECT_EQ(polls, 10);
}

TEST(FilteredSet, AWaitIsShownFromTheTenthSkippedRecordAndTheRowGivenBack) {
  Fixture f(random_rows(50));
  WorkArea& a = *f.area;
  a.set_order(1);
  xb::Screen& s = xb::screen();
  // Reads the bottom row cell by cell; max_col is itself a column, hence the <=.
  auto bottom = [&s] {
    std::string row;
    for (int c = 0; c <= s.max_col(); ++c) row += static_cast<char>(s.cell(s.max_row(), c).ch);
    return row;
  };
  // Gives the row a known text, so the last check can tell a restored row from one merely cleared.
  s.put(s.max_row(), 0, "rindul de ajutor", s.attr());
  const std::string before = bottom();
  for (bool backward : {false, true}) {
    // A new set for each direction, so each scan starts its count of skipped records afresh.
    FilteredSet set = make_set(a, "", "ZZZ");  // nothing passes: every record is skipped
    std::vector<bool> waiting;                 // at each record tested
    // The poll runs while the scan does, so it sees the screen as it is then. Entry i is taken
    // with i records already skipped.
    set.set_poll([&] { waiting.push_back(bottom().find("Asteptati !") != std::string::npos); });
    backward ? set.go_bottom() : set.go_top();
    // An ASSERT, because entries 9 and 10 are read next.
    ASSERT_GE(waiting.size(), 12u);
    EXPECT_FALSE(waiting[9]);  // 9 skipped
    EXPECT_TRUE(waiting[10]);  // 10 skipped
    EXPECT_EQ(bottom(), before);
  }
}

TEST(FilteredSet, ANonTextOrderColumnIsFilteredByItsPredicateAlone) {
  Fixture f({{"1", "A"}, {"2", "B"}});
  WorkArea& a = *f.area;
  // Yields the number 7 whatever the record, so the bound text "1" has nothing textual to be
  // matched with. With no tests given either, both records belong to the set.
  const Value number(xb::make_block([](std::span<const Value>) { return Value(7.0); }));
  FilteredSet set(a, {}, FilterBound{number, "1"});
  set.go_top();
  EXPECT_TRUE(set.member());
  EXPECT_EQ(set.skip(1), 1);
}

}  // namespace
}  // namespace ui::browse
