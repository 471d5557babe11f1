// Which import sources are taken as pieces of the line without their
// formulas: only a plain TFLD, VAL or STOD of it, with literal arguments;
// anything more is left to the formula.
#include "engine/piece_pairs.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PiecePairs, OnlyAPlainPieceIsTakenWithoutItsFormula) {
  struct Case {
    const char* source;
    bool piece;
    PiecePair::Kind kind;
  };
  const Case cases[] = {
      {"TFLD(\";\", 2)", true, PiecePair::Kind::Text},
      {" tfld ( ';' ) ", true, PiecePair::Kind::Text},
      {"TFLD(\";\", 2, \"'\")", true, PiecePair::Kind::Text},
      {"TFLD(3, 12)", true, PiecePair::Kind::Text},
      {"VAL(TFLD(\";\", 2))", true, PiecePair::Kind::Number},
      {"Stod(TFLD('|', 7))", true, PiecePair::Kind::Date},
      {"TFLD(\";\", 2) + \"x\"", false, {}},
      {"VAL(TFLD(\";\", 2)) * 100", false, {}},
      {"(TFLD(\";\", 2))", false, {}},
      {"TFLD(\";\", N)", false, {}},
      {"TFLD(\";\", 2.5)", false, {}},
      {"TFLD(\";\", -1)", false, {}},
      {"TFLD(\";\", , '\"')", false, {}},
      {"TFLD(\";\", 2, CHR(34))", false, {}},
      {"TFLD([;], 2)", false, {}},
      {"TFLDX(\";\", 2)", false, {}},
      {"VAL(TFLD(\";\", 2)", false, {}},
      {"UPPER(TFLD(\";\", 2))", false, {}},
      {"TFLD(\";\", 2) .AND. .T.", false, {}},
      {"TFLD(\";, 2)", false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<PiecePair> p = piece_pair(c.source);
    EXPECT_EQ(p.has_value(), c.piece) << c.source;
    if (p && c.piece) {
      EXPECT_EQ(p->kind, c.kind) << c.source;
    }
  }
  const std::optional<PiecePair> p = piece_pair("TFLD(\";;\", 12, \"'\")");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->separator, ";;");
  EXPECT_EQ(p->n, 12);
  EXPECT_EQ(p->quote, "'");
  EXPECT_FALSE(p->by_length);
}

}  // namespace
}  // namespace engine
