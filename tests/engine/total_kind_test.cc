// The total kind of a list column, every row of its rule.
#include "engine/total_kind.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TotalKind, EveryRowOfTheRule) {
  struct Case {
    char list, mark, type;
    TotalKind want;
  };
  // Type N sums under mark U or T, but under X the list letter decides: C, X, N is Shared while L,
  // X, N is None. Mark U turns types C and T into SharedNonEmpty, yet leaves D at Shared.
  const Case cases[] = {
      {'L', 'U', 'C', TotalKind::SharedNonEmpty}, {'C', 'U', 'T', TotalKind::SharedNonEmpty},
      {'L', 'U', 'N', TotalKind::Sum},            {'L', 'U', 'D', TotalKind::Shared},
      {'C', 'X', 'C', TotalKind::Shared},         {'C', 'X', 'D', TotalKind::Shared},
      {'C', 'T', 'T', TotalKind::Shared},         {'C', 'X', 'N', TotalKind::Shared},
      {'C', 'T', 'N', TotalKind::Sum},            {'L', 'T', 'C', TotalKind::Shared},
      {'E', 'T', 'D', TotalKind::Shared},         {'L', 'T', 'N', TotalKind::Sum},
      {'L', 'X', 'N', TotalKind::None},           {'L', 'X', 'C', TotalKind::None},
      {'C', '1', 'N', TotalKind::None},           {'L', 'T', 'L', TotalKind::None},
      {'C', 'X', 'M', TotalKind::None},           {'L', 'U', 'L', TotalKind::None},
  };
  // The three letters are streamed so that a failure names its row, as the loop runs on after one.
  for (const Case& c : cases)
    EXPECT_EQ(total_kind(c.list, c.mark, c.type), c.want) << c.list << c.mark << c.type;
}

TEST(TotalKind, TheAccumulatorsStartingValues) {
  EXPECT_TRUE(total_kind_value(TotalKind::None).is_nil());
  EXPECT_EQ(total_kind_value(TotalKind::Sum).num(), 0);
  EXPECT_EQ(total_kind_value(TotalKind::Shared).str(), "");
  // Unlike Shared, this kind starts from the letter U, the same mark that selects it in the rows
  // above.
  EXPECT_EQ(total_kind_value(TotalKind::SharedNonEmpty).str(), "U");
}

}  // namespace
}  // namespace engine
