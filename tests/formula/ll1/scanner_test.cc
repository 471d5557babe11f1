#include "formula/ll1/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/language.h"

namespace formula::ll1 {
namespace {

// The tokens of a text as "text(class)", or "error@offset" after the tokens
// read before a lexical error.
std::vector<std::string> scan(std::string_view text, Dialect dialect = Dialect::cell_check) {
  IdentifierTable identifiers;
  std::vector<Token> tokens;
  const ScanOutcome outcome = P_SCAN(INITLEX(), text, vocabulary(dialect).words(), identifiers, tokens);
  std::vector<std::string> out;
  for (const Token& t : tokens) out.push_back(std::string(t.text) + "(" + std::to_string(t.klass) + ")");
  if (!outcome.ok) out.push_back("error@" + std::to_string(outcome.error_position));
  return out;
}

using Tokens = std::vector<std::string>;

TEST(Scanner, SplitsAndClassifiesTokens) {
  struct Case {
    std::string text;
    Tokens tokens;
  };
  const Case cases[] = {
      {"sid 411 + 412", {"sid(28)", "411(29)", "+(27)", "412(29)"}},
      {"+-", {"+-(1)"}},                       // one token, no symbol of the set: an identifier
      {"+-5", {"+-(1)", "5(29)"}},
      {"<=", {"<(27)", "=(27)"}},              // two single characters
      {"a#b", {"a#b(1)"}},                     // # is a word character
      {"#", {"#(27)"}},                        // ... and a symbol when alone
      {"a  b", {"a(1)", "b(2)"}},
      {"rd 10+20", {"rd(28)", "10(29)", "+(27)", "20(29)"}},
      {"rd 10--20", {"rd(28)", "10(29)", "-(27)", "-(27)", "20(29)"}},
      {"++-", {"+(27)", "+-(1)"}},             // longest match from the left
      {"  rd 7", {"rd(28)", "7(29)"}},         // leading blanks are skipped
      {"Zeta z9 _x 4111A", {"Zeta(26)", "z9(26)", "_x(1)", "4111A(1)"}},
      {"RD 10", {"RD(18)", "10(29)"}},         // keywords are lower case
      {"sid FERASE('X.DBF')", {"sid(28)", "FERASE('X.DBF')(6)"}},  // one token, never evaluated
      {"4111.02 .5 5. 1.2.3 1e5 .", {"4111.02(29)", ".5(29)", "5.(29)", "1.2.3(1)", "1e5(1)", ".(1)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.text;
}

TEST(Scanner, KeywordsAndSymbolsDependOnTheDialect) {
  // Words and symbols outside the set are identifiers.
  EXPECT_EQ(scan("rd 1 rep 2 , 3", Dialect::cell_check),
            (Tokens{"rd(28)", "1(29)", "rep(18)", "2(29)", ",(1)", "3(29)"}));
  EXPECT_EQ(scan("rd 1 rep 2 , 3", Dialect::correlation_check),
            (Tokens{"rd(28)", "1(29)", "rep(28)", "2(29)", ",(27)", "3(29)"}));
  EXPECT_EQ(scan("sid 4 daca # 0", Dialect::correlation_evaluation),
            (Tokens{"sid(28)", "4(29)", "daca(4)", "#(1)", "0(29)"}));
  EXPECT_EQ(scan("sid 4 daca # 0", Dialect::correlation_check),
            (Tokens{"sid(19)", "4(29)", "daca(4)", "#(1)", "0(29)"}));
}

TEST(Scanner, LexicalErrors) {
  struct Case {
    std::string text;
    Tokens tokens;
  };
  const Case cases[] = {
      {"", {"error@0"}},
      {" ", {"error@1"}},
      {"rd 10 ", {"rd(28)", "10(29)", "error@6"}},  // a trailing blank: the text must be trimmed
      {"rd 10  ", {"rd(28)", "10(29)", "error@7"}},
      {"rd\t10", {"rd(28)", "error@2"}},
      {"rd 10\n", {"rd(28)", "10(29)", "error@5"}},
      {std::string("rd\0 10", 6), {"rd(28)", "error@2"}},
      {std::string("rd\x03 10", 6), {"rd(28)", "error@2"}},  // the end-of-text byte is no separator
      {std::string("rd 10\x03", 6), {"rd(28)", "10(29)", "error@5"}},
      {"rd 10 \xB5", {"rd(28)", "10(29)", "error@6"}},  // a byte above 127
      {"\xFF", {"error@0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.text;
}

TEST(Scanner, EveryByteOutsideTheWordSetsIsAnError) {
  const std::string allowed =
      " -*/,<>=+0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`~!#@()$%^&_|\\{}[]:;'.?\"";
  int errors = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const std::string text = std::string("rd 1 ") + c + "x";
    const bool expected_ok = allowed.find(c) != std::string::npos;
    const Tokens tokens = scan(text);
    const bool ok = tokens.back().rfind("error@", 0) != 0;
    EXPECT_EQ(ok, expected_ok) << "byte " << b;
    errors += ok ? 0 : 1;
  }
  EXPECT_EQ(errors, 256 - 95);  // blank, 8 symbol characters, 86 word characters
}

TEST(IdentifierTable, FilesEachIdentifierOnce) {
  WordSet words{{"rd"}, {"+"}};
  IdentifierTable table;
  const Token a = HASH_ADDITEM("Ab", words, table);
  const Token b = HASH_ADDITEM("ax", words, table);
  const Token c = HASH_ADDITEM("AB", words, table);  // exact comparison: another identifier
  const Token again = HASH_ADDITEM("Ab", words, table);
  const Token z = HASH_ADDITEM("zz", words, table);
  EXPECT_EQ(a, (Token{1, 0, "Ab"}));  // the first of its bucket: no position
  EXPECT_EQ(b, (Token{1, 1, "ax"}));
  EXPECT_EQ(c, (Token{1, 2, "AB"}));
  EXPECT_EQ(again, a);
  EXPECT_EQ(z, (Token{26, 0, "zz"}));
  EXPECT_EQ(table.text(1, 0), "Ab");
  EXPECT_EQ(table.text(1, 2), "AB");
  EXPECT_EQ(table.text(1, 3), "");
  EXPECT_EQ(table.text(30, 0), "");

  EXPECT_EQ(HASH_ADDITEM("rd", words, table), (Token{kKeywordClass, 1, "rd"}));
  EXPECT_EQ(HASH_ADDITEM("+", words, table), (Token{kSpecialSymbolClass, 1, "+"}));
  EXPECT_EQ(HASH_ADDITEM("12", words, table), (Token{kNumberClass, 0, "12"}));
  EXPECT_EQ(HASHING("", words), kEmptyClass);

  table.clear();
  EXPECT_EQ(HASH_ADDITEM("ax", words, table).index, 0);
}

TEST(IdentifierTable, ManyDistinctIdentifiersStayFast) {
  // 50,000 identifiers of one bucket: filing must not compare each with all before it.
  std::string text;
  for (int i = 0; i < 50000; ++i) text.append(1, 'a').append(std::to_string(i)).append(1, ' ');
  text += "a0";
  IdentifierTable identifiers;
  std::vector<Token> tokens;
  ASSERT_TRUE(P_SCAN(INITLEX(), text, vocabulary(Dialect::cell_check).words(), identifiers, tokens).ok);
  ASSERT_EQ(tokens.size(), 50001u);
  EXPECT_EQ(tokens[49999].index, 49999);
  EXPECT_EQ(tokens.back(), tokens.front());
}

}  // namespace
}  // namespace formula::ll1
