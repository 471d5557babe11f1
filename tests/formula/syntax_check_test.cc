#include "formula/syntax_check.h"

#include <gtest/gtest.h>

#include <string>

#include "formula/language.h"
#include "formula/ll1/compile.h"

namespace formula {
namespace {

// A check result as the editor words it: "ok", "word n" or "lexical".
std::string outcome(const ll1::CompileResult& r) {
  if (r.accepted()) return "ok";
  if (r.lexical_error()) return "lexical";
  return "word " + std::to_string(r.matched_tokens + 1);
}

std::string cell_check(std::string_view text) {
  char derived = '?';
  return outcome(VERSYNTSIT(text, derived));
}

std::string correlation_check(std::string_view text) {
  char derived = '?';
  return outcome(VERSYNTCOR(text, derived));
}

// Parsed with every word of cell evaluation, without translating.
std::string evaluation_parse(std::string_view text) {
  return outcome(ll1::COMPILE(text, formula_language(), vocabulary(Dialect::cell_evaluation)));
}

TEST(SyntaxCheck, CellFormulas) {
  struct Case {
    const char* text;
    const char* cell;
    const char* correlation;
    const char* evaluation;
  };
  const Case cases[] = {
      {"rd 10", "ok", "ok", "ok"},
      {"RD 10", "word 1", "word 1", "word 1"},          // keywords are lower case
      {"rd 10 rep 12", "word 3", "ok", "ok"},
      {"rd 10 si 12 , 14", "word 3", "ok", "ok"},
      {"rd 10 si 12 daca > 0", "word 3", "word 5", "ok"},  // empty list continuation on "daca"
      {"sid 411 daca > 0", "word 3", "word 1", "word 3"},  // no condition after accounts
      {"rul 411 = 401 daca # 0", "ok", "word 1", "ok"},
      {"rul 411 = 401 + 4111 = 5121 daca > 0", "ok", "word 1", "ok"},
      {"- rul 411 = 401", "ok", "word 2", "ok"},
      {"sid 411 + 412 - sic 401", "ok", "word 1", "ok"},
      {"sid 411 + sic", "word 5", "word 1", "word 5"},
      {"nr 5 + rd 10", "ok", "ok", "ok"},
      {"rd 10 * nr 100", "ok", "ok", "ok"},
      {"rd 10 * 100", "word 4", "word 4", "word 4"},    // * and / start a new term
      {"rd 10 daca = 0", "word 4", "word 3", "word 4"}, // no "=" condition
      {"rd 10 daca > -1", "word 5", "word 3", "word 5"},  // no negative threshold
      {"rd 10 daca > 1.5", "ok", "word 3", "ok"},
      {"rd 10 +", "word 4", "word 4", "word 4"},
      {"rd 1 rd 2", "word 3", "word 3", "word 3"},      // tokens left over fail at the first
      {"st A002 rd 7 col 3 la 5 + 7", "ok", "ok", "ok"},
      {"rd 10 + 20 col 3 la 5 - st A002 rd 7 * nr 2", "ok", "ok", "ok"},
      {"st A002 rd 7 col 3 # 2", "word 7", "word 7", "word 7"},
      {"rd 10 col", "word 4", "word 4", "word 4"},
      {"nr x", "word 2", "word 2", "word 2"},           // nr takes a number only
      {"rd x", "ok", "ok", "ok"},                       // a code may be an identifier
      {"rd 10 ", "lexical", "lexical", "lexical"},
      {"", "lexical", "lexical", "lexical"},
      {"rd\t10", "lexical", "lexical", "lexical"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell_check(c.text), c.cell) << c.text;
    EXPECT_EQ(correlation_check(c.text), c.correlation) << c.text;
    EXPECT_EQ(evaluation_parse(c.text), c.evaluation) << c.text;
  }
}

TEST(SyntaxCheck, TriStateResult) {
  char derived = ' ';
  const ll1::CompileResult zero = VERSYNTSIT("RD 10", derived);
  EXPECT_TRUE(zero.syntax_error());
  EXPECT_EQ(zero.matched_tokens, 0);
  EXPECT_TRUE(zero.to_value().is_number());  // a count of 0, not false
  EXPECT_EQ(zero.to_value().num(), 0);
  EXPECT_EQ(VERSYNTSIT("rd 10 * 100", derived).to_value().num(), 3);
  EXPECT_TRUE(VERSYNTSIT("rd 10", derived).to_value().logical());
  const xb::Value lexical = VERSYNTSIT(" ", derived).to_value();
  ASSERT_TRUE(lexical.is_logical());
  EXPECT_FALSE(lexical.logical());
}

TEST(SyntaxCheck, DerivedWhenTheTokensHoldRd) {
  struct Case {
    const char* text;
    char derived;
  };
  const Case cases[] = {
      {"st A001 rd 5", '1'},
      {"rd 7", '1'},
      {"nr 5", '0'},
      {"sid 411", '0'},
      {"rul 4 = 5", '0'},
      {"rd 10 daca = 0", '1'},  // set although the check fails
      {"RD 10", '0'},
      {"rd 10 ", '1'},          // ... and on a lexical error, from the tokens read before it
      {"sid 4rd + 5", '0'},     // an account code ending in "rd" is no row reference
      {"sid rd + 5", '1'},
      {"nr 5 + st A rd 1", '1'},
  };
  for (const Case& c : cases) {
    char derived = '?';
    VERSYNTSIT(c.text, derived);
    EXPECT_EQ(derived, c.derived) << c.text;
    derived = '?';
    VERSYNTCOR(c.text, derived);
    EXPECT_EQ(derived, c.derived) << c.text;
  }
}

TEST(SyntaxCheck, EditorMessages) {
  char derived;
  EXPECT_EQ(syntax_check_message(VERSYNTSIT("rd 10", derived)), "");
  EXPECT_EQ(syntax_check_message(VERSYNTSIT("RD 10", derived)), "Eroare de sintaxa la cuvintul 1 !");
  EXPECT_EQ(syntax_check_message(VERSYNTSIT("rd 10 daca > -1", derived)), "Eroare de sintaxa la cuvintul 5 !");
  EXPECT_EQ(syntax_check_message(VERSYNTCOR("rd\t1", derived)), "Caracter necunoscut in expresie !");
}

}  // namespace
}  // namespace formula
