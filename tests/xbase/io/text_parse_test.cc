/*
 * Checks how lines and whole files of delimited text are cut into fields. One parser honours
 * double quotes and the other cuts at plain delimiters; both are tried on single lines first, then
 * through the routines that read a file into an array of rows.
 */
#include "xbase/io/text_parse.h"

#include <vector>

#include "io_fixture.h"

namespace xb::io {
namespace {

using testing::IoTest;

using TextParse = IoTest;

struct ParseLineCase {
  std::string line;
  std::string delimiter;
  Fields fields;
};

TEST_F(TextParse, QuotedFields) {
  // An empty line has no fields, while a lone "," has two empty ones. Inside quotes, a doubled
  // quote stands for one.
  const std::vector<ParseLineCase> cases = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a,,c,", ",", {"a", "", "c", ""}},
      {"", ",", {}},
      {",", ",", {"", ""}},
      {"\"x,y\",z", ",", {"x,y", "z"}},
      {"\"say \"\"hi\"\"\",2", ",", {"say \"hi\"", "2"}},
      {"\"open,quote", ",", {"open,quote"}},   // an unclosed quote runs to the end
      {"\"q\"tail,x", ",", {"qtail", "x"}},    // text after the closing quote is kept
      {" a ; b ", ";", {" a ", " b "}},       // blanks are data
      {"a;b,c", ";,", {"a", "b,c"}},          // only the first delimiter character counts
      {"a,b", "", {"a", "b"}},
      {"mid\"dle,x", ",", {"mid\"dle", "x"}},  // a quote inside a field is a character
  };
  for (const ParseLineCase& c : cases) {
    EXPECT_EQ(parse_delimited_line(c.line, c.delimiter), c.fields) << c.line;
  }
}

TEST_F(TextParse, PlainSplit) {
  // Here each character of the delimiter text cuts, and quotes are ordinary characters, so "x,y"
  // in quotes falls into two pieces.
  const std::vector<ParseLineCase> cases = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a;b,c", ";,", {"a", "b", "c"}},
      {"\"x,y\"", ",", {"\"x", "y\""}},
      {"", ",", {}},
      {"a,", "", {"a", ""}},
  };
  for (const ParseLineCase& c : cases) {
    EXPECT_EQ(split_fields(c.line, c.delimiter), c.fields) << c.line;
  }
}

std::vector<std::vector<std::string>> rows_of(const Value& v) {
  std::vector<std::vector<std::string>> out;
  for (const Value& row : v.arr().items) {
    // The row is added before its fields are read, so an empty line still shows up as an empty
    // row.
    out.emplace_back();
    for (const Value& f : row.arr().items) out.back().push_back(f.str());
  }
  return out;
}

TEST_F(TextParse, WholeFiles) {
  // The text mixes CR LF, LF and lone CR line ends. The two CRs after HUF enclose an empty line,
  // and the final \x1A is not part of "last".
  make_file("rates.csv", "EUR,\"4,97\"\r\nUSD;x,4.5\nHUF\r\rlast\x1A");
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(rows_of(run("FPARSE", {Value(path("rates.csv")), Value(",")})),
            (Rows{{"EUR", "4,97"}, {"USD;x", "4.5"}, {"HUF"}, {}, {"last"}}));
  // The comma inside the quotes cuts too, giving three fields in the first row where FPARSE gives
  // two.
  EXPECT_EQ(rows_of(run("FPARSEEX", {Value(path("rates.csv")), Value(",;")})),
            (Rows{{"EUR", "\"4", "97\""}, {"USD", "x", "4.5"}, {"HUF"}, {}, {"last"}}));
  const Value line = run("FPARSELINE", {Value("a,\"b\"")});
  ASSERT_EQ(line.arr().size(), 2u);
  EXPECT_EQ(line.arr().at1(2).str(), "b");
  // A missing file gives an empty array instead of raising, and the reason is left for ferror().
  EXPECT_EQ(run("FPARSE", {Value(path("missing.csv")), Value(",")}).arr().size(), 0u);
  EXPECT_EQ(ferror(), 2);
}

}  // namespace
}  // namespace xb::io
