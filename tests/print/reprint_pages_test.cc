// The pages of a disk list chosen for a re-print, over byte fixtures: page
// n begins after the (n-1)th form feed, the range ends with the form feed
// of its last page or with the file.
#include "print/reprint_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace print {
namespace {

struct PageCase {
  const char* name;
  std::string body;
  int first, last;
  std::string want;  // the selected bytes
  bool by_form_feed;
  bool empty;
};

TEST(ReprintPages, SelectPages) {
  const std::string five = "p1\r\n\fp2\r\n\fp3\r\n\fp4\r\n\fp5\r\n";
  const std::string lf = "a\n\fb\n\fc\n";
  const std::vector<PageCase> cases = {
      {"middle pages", five, 2, 3, "p2\r\n\fp3\r\n\f", true, false},
      {"last pages, the file ends first", five, 4, 5, "p4\r\n\fp5\r\n", false, false},
      {"the whole list", five, 1, 5, five, false, false},
      {"one page", five, 3, 3, "p3\r\n\f", true, false},
      {"a last page past the file", five, 5, 9, "p5\r\n", false, false},
      {"a first page past the file", five, 7, 9, "", false, true},
      {"first above last", five, 3, 2, "", false, true},
      {"first below 1 counts as 1", lf, 0, 1, "a\n\f", true, false},
      {"line feeds alone", lf, 2, 2, "b\n\f", true, false},
      {"no form feed at all", "x\r\ny\r\n", 1, 3, "x\r\ny\r\n", false, false},
      {"no form feed, page 2 wanted", "x\r\ny\r\n", 2, 2, "", false, true},
      {"byte 26 and NUL are data", std::string("a\x1a\0b\f", 5) + "c", 1, 1, std::string("a\x1a\0b\f", 5), true, false},
      {"an empty body", "", 1, 1, "", false, true},
      {"a list ending in a form feed has no page after it", "a\f", 2, 2, "", false, true},
  };
  for (const PageCase& c : cases) {
    const PageSpan s = select_pages(c.body, c.first, c.last);
    EXPECT_EQ(s.empty, c.empty) << c.name;
    if (c.empty) continue;
    EXPECT_EQ(c.body.substr(s.begin, s.end - s.begin), c.want) << c.name;
    EXPECT_EQ(s.ended_by_form_feed, c.by_form_feed) << c.name;
  }
}

TEST(ReprintPages, LinesAndTheirEnds) {
  const std::string body = "a\r\nb\n\rc\rd\ne\ff";
  std::vector<std::pair<std::string, LineEnd>> got;
  for (std::size_t pos = 0; pos < body.size();) {
    const ListLine l = next_list_line(body, pos, body.size());
    got.emplace_back(std::string(l.text), l.end);
    ASSERT_GT(l.next, pos);
    pos = l.next;
  }
  const std::vector<std::pair<std::string, LineEnd>> want = {
      {"a", LineEnd::kCrLf}, {"b", LineEnd::kLfCr}, {"c", LineEnd::kCr},
      {"d", LineEnd::kLf},   {"e", LineEnd::kFormFeed}, {"f", LineEnd::kNone}};
  EXPECT_EQ(got, want);
  // A range that cuts a CR LF in two: the CR is a line end of its own.
  const ListLine cut = next_list_line(body, 0, 2);
  EXPECT_EQ(cut.end, LineEnd::kCr);
  EXPECT_EQ(cut.next, 2u);
  std::string joined;
  for (LineEnd e : {LineEnd::kCrLf, LineEnd::kLfCr, LineEnd::kCr, LineEnd::kLf, LineEnd::kFormFeed, LineEnd::kNone}) {
    joined.append(line_end_bytes(e));
  }
  EXPECT_EQ(joined, "\r\n\n\r\r\n\f");
}

}  // namespace
}  // namespace print
