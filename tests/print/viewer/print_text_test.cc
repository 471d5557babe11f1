/*
 * Prints numbered lines through H_PRINTTEXT and H_PRINTMEMO inside run_job and checks the disk
 * list that comes out. text_list sets up a print object with a small fixed layout, the job writes
 * its list under the object's code, and pages_of splits that list into pages and rows, so that an
 * index in a test is the row on the paper. Page ranges, open handles, refused sources and the line
 * length each have a test of their own.
 */
#include "print/viewer/print_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../print_fixture.h"
#include "framework/ui/text.h"
#include "xbase/stdlib/dates.h"
#include "xbase/io/handles.h"
#include "xbase/term/key_script.h"

namespace print::viewer {
namespace {

using testing::PrintDir;
using xb::Value;

std::string numbered(int n, const char* end) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "rind " + std::to_string(i) + end;
  return out;
}

// A disk list: page length 66, bottom margin 3, top row 0, margins 0, a
// one-line header, no titles, width 40.
PrintObject text_list(const std::string& code, const Value& header = Value("Firma")) {
  NewPrint p;
  p.destination = Value("D");
  p.code = Value(code);
  p.header = header;
  p.page_length = Value(66);
  p.top_row = Value(0);
  p.bottom_margin = Value(3);
  p.left_odd = Value(0);
  p.left_even = Value(0);
  PrintObject o = H_NEWPRINT(p);
  o.set_eject_mode(Value(true));
  o.set_width(40);
  return o;
}

// The pages of a disk list, each as its rows (an empty text for a row
// skipped).
std::vector<std::vector<std::string>> pages_of(const std::string& list) {
  // There is at least one page, even for an empty list. A form feed closes both the row and the
  // page, so a list that ended in one would count a further page without rows.
  std::vector<std::vector<std::string>> pages(1);
  std::string row;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\f') {
      pages.back().push_back(row);
      row.clear();
      pages.emplace_back();
    } else if (list.compare(i, 2, "\r\n") == 0) {
      // The CR LF pair is one row end, so the LF is stepped over; a CR or LF alone stays in the
      // row as data.
      pages.back().push_back(row);
      row.clear();
      ++i;
    } else {
      row += list[i];
    }
  }
  // The last row of a list need not have a row end, so what is left over is added here.
  pages.back().push_back(row);
  // A form feed right after a row end leaves an empty row: drop it.
  for (auto& p : pages) {
    while (!p.empty() && p.back().empty()) p.pop_back();
  }
  return pages;
}

// Centred in the width of 40: the footer text has 6 characters, which leaves (40 - 6) / 2 = 17
// blanks before it.
const std::string kFooter1 = std::string(17, ' ') + "- 1. -";
const std::string kFooter2 = std::string(17, ' ') + "- 2. -";

TEST(PrintText, AHundredLinesMakeTwoPagesWithFooters) {
  PrintDir d;
  const std::string path = d.data + "cent.txt";
  std::ofstream(path, std::ios::binary) << numbered(100, "\r\n");
  for (const bool memo : {false, true}) {
    PrintObject o = text_list(memo ? "MEMO" : "FILE");
    std::string date;
    ASSERT_TRUE(run_job(o, [&] {
      // Taken from the print object, not from the clock, so the expected header has the date the
      // job itself holds.
      date = xb::dtoc(o.date().date());
      if (memo) {
        EXPECT_TRUE(H_PRINTMEMO(o, Value(numbered(100, "\r\n") + "\r\n\r\n"), Value(4), false, Value()));
      } else {
        EXPECT_TRUE(H_PRINTTEXT(o, Value("file:" + path), Value(4), false, Value()));
      }
    }));
    const auto pages = pages_of(d.contents(d.lists + (memo ? "MEMO.LST" : "FILE.LST")));
    // The header is on row 0 and the lines on rows 1 to 62, with row 63 empty and the footer on
    // row 64. So page 1 takes 62 lines and page 2 the other 38, on rows 1 to 38.
    ASSERT_EQ(pages.size(), 2u) << memo;
    for (std::size_t p = 0; p < 2; ++p) {
      const auto& rows = pages[p];
      ASSERT_EQ(rows.size(), 65u) << memo << p;  // header, lines, an empty row, the footer on row 64
      const std::string page = std::string(memo ? "MEMO " : "FILE ").append(date);
      EXPECT_EQ(rows[0], ui::H_PADM("Firma", page + " Pag.  " + std::to_string(p + 1), 40));
      EXPECT_EQ(rows[64], p == 0 ? kFooter1 : kFooter2);
      EXPECT_EQ(rows[63], "");
    }
    EXPECT_EQ(pages[0][1], "rind 1");
    EXPECT_EQ(pages[0][62], "rind 62");
    EXPECT_EQ(pages[1][1], "rind 63");
    EXPECT_EQ(pages[1][38], "rind 100");
    EXPECT_EQ(pages[1][39], "");
  }
}

TEST(PrintText, OnePageHasNoFooterAndPagesBeforeTheRangeGoNowhere) {
  PrintDir d;
  PrintObject one = text_list("ONE", Value());  // no header: the first line on the top row
  run_job(one, [&] { H_PRINTMEMO(one, Value(numbered(3, "\n")), Value(4), false, Value()); });
  EXPECT_EQ(d.contents(d.lists + "ONE.LST"), "rind 1\r\nrind 2\r\nrind 3");

  // From page 2: page 1 went to the null device.
  PrintObject two = text_list("TWO", Value());
  two.set_first_page(2);
  run_job(two, [&] { H_PRINTMEMO(two, Value(numbered(70, "\n")), Value(4), false, Value()); });
  const auto pages = pages_of(d.contents(d.lists + "TWO.LST"));
  // Only page 2 is in the list, yet its footer keeps the number 2: pages count from the start of
  // the print, not from the first one kept.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0][0], "rind 64");  // 63 lines on page 1 (rows 0-62)
  EXPECT_EQ(pages[0].back(), kFooter2);

  // Up to page 1 only: the second page is never begun.
  PrintObject first = text_list("FIRST", Value());
  first.set_last_page(1);
  run_job(first, [&] { H_PRINTMEMO(first, Value(numbered(70, "\n")), Value(4), true, Value()); });
  const auto only = pages_of(d.contents(d.lists + "FIRST.LST"));
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].back(), "rind 63");  // footer switched off
}

TEST(PrintText, AHandleKeepsItsPositionAndLongLinesGoOn) {
  PrintDir d;
  const std::string path = d.data + "lung.txt";
  std::ofstream(path, std::ios::binary) << std::string(25, 'a') + "\nzz\n";
  const int h = xb::io::file_open(path, xb::io::kOpenRead);
  // The number has to be above 0, since "handle:0" is refused as a source.
  ASSERT_GT(h, 0);
  xb::io::file_seek(h, 5, 0);
  PrintObject o = text_list("HND", Value());
  run_job(o, [&] {
    EXPECT_TRUE(H_PRINTTEXT(o, Value("handle:" + std::to_string(h)), Value(), false, Value(10)));
  });
  EXPECT_EQ(xb::io::file_seek(h, 0, 1), 5);
  xb::io::file_close(h);
  // All 25 letters are there, cut at 10 as 10 + 10 + 5, so printing starts at the top of the file
  // and not at position 5, where the handle stood.
  EXPECT_EQ(d.contents(d.lists + "HND.LST"), "aaaaaaaaaa\r\naaaaaaaaaa\r\naaaaa\r\nzz");
}

// The message a refused source shows, and nothing printed.
TEST(PrintText, RefusedSourcesShowTheirMessage) {
  PrintDir d;
  // A directory exists but cannot be read as a file, so it gets the message for a failed open and
  // not the one for a missing file.
  std::filesystem::create_directories(d.data + "dir");
  const struct {
    std::string source;
    std::string message;
  } cases[] = {
      {"file:" + d.data + "lipsa.txt", "Fisier inexistent: " + d.data + "lipsa.txt !"},
      {"file:" + d.data + "dir", "Eroare deschidere fisier: " + d.data + "dir"},
      {"handle:0", "Eroare numar handle !"},
      {"handle:-3", "Eroare numar handle !"},
      {"handle:4711", "Eroare numar handle !"},
      {"cale.txt", "Eroare parametru h_PrintText(): nu s-a transmis un nume de fisier !"},
  };
  for (const auto& c : cases) {
    PrintObject o = text_list("ERR", Value());
    // Stays empty if the call ends without ScriptExhausted, and then the search for the message
    // fails. The exception is caught inside the job, so run_job ends normally and the list can be
    // read afterwards.
    std::string shown;
    run_job(o, [&] {
      try {
        H_PRINTTEXT(o, Value(c.source), Value(), false, Value());
      } catch (const xb::ScriptExhausted& e) {
        shown = e.dump;
      }
    });
    // The dump can hold more than the message, so it is searched and not compared as a whole.
    EXPECT_NE(shown.find(c.message), std::string::npos) << c.source << "\n" << shown;
    EXPECT_EQ(d.contents(d.lists + "ERR.LST"), "") << c.source;
  }
}

TEST(PrintText, LineLengthsOutsideTheRangeTakeTheDefault) {
  // Lengths from 1 to 2048 are taken as given. Outside that, with no value, or with a text such as
  // "80", which is not converted, the length is 254.
  for (const Value& v : {Value(), Value(-1), Value(0), Value(2049), Value("80")}) {
    EXPECT_EQ(print_line_length(v), 254);
  }
  EXPECT_EQ(print_line_length(Value(2048)), 2048);
  EXPECT_EQ(print_line_length(Value(1)), 1);
}

}  // namespace
}  // namespace print::viewer
