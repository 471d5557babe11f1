#include "formula/accounts/code_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formula::accounts {
namespace {

// A key of `width` bytes from a text (16 readable bytes are needed).
CodeKey key_of(const std::string& text, std::size_t field_length, std::size_t width) {
  std::string bytes = text;
  bytes.resize(32, '#');
  return KeyShape(field_length, width).key(bytes.data());
}

// Field bytes become keys padded with blanks to the key width and cut at
// it; what lies past the field is never part of the key.
TEST(CodeTable, KeysArePaddedAndCutToTheWidth) {
  CodeTable t(16);
  const std::uint32_t short_field = t.number(key_of("411", 3, 16));
  EXPECT_EQ(t.code(short_field), "411             ");
  EXPECT_EQ(t.number(key_of("411ZZZ", 3, 16)), short_field);
  const std::uint32_t long_field = t.number(key_of("12345678901234567890", 20, 16));
  EXPECT_EQ(t.code(long_field), "1234567890123456");
  EXPECT_EQ(t.number(key_of("1234567890123456XYZ", 18, 16)), long_field);
  CodeTable narrow(5);
  EXPECT_EQ(narrow.code(narrow.number(key_of("401", 3, 5))), "401  ");
}

// Codes are numbered in order of first appearance through many growths of
// the table, codes alike in their first 12 bytes stay apart, and a table
// emptied for the next archive numbers from 0 again.
TEST(CodeTable, NumbersInOrderOfFirstAppearance) {
  std::vector<std::string> codes;
  for (int i = 0; i < 40000; ++i) {
    std::string c = "411.00.00" + std::to_string(i % 7) + "..";  // 12 bytes shared by many
    c += std::to_string(1000 + i / 7).substr(0, 4);
    codes.push_back(c);
  }
  for (std::size_t width : {std::size_t{12}, std::size_t{16}}) {
    CodeTable t(width);
    for (int round = 0; round < 2; ++round) {
      std::vector<CodeKey> keys;
      for (const std::string& c : codes) keys.push_back(key_of(c, c.size(), width));
      std::vector<std::uint32_t> numbers(keys.size());
      t.numbers(keys.data(), numbers.data(), keys.size());
      // Again, in reverse: the numbers given first hold.
      for (std::size_t i = keys.size(); i-- > 0;) ASSERT_EQ(t.number(keys[i]), numbers[i]) << codes[i];
      std::size_t distinct = 0;
      for (std::size_t i = 0; i < codes.size(); ++i) {
        if (numbers[i] == distinct) ++distinct;
        ASSERT_LE(numbers[i], distinct) << codes[i];
        ASSERT_EQ(t.code(numbers[i]), (codes[i] + std::string(16, ' ')).substr(0, width)) << codes[i];
      }
      EXPECT_EQ(t.size(), width == 12 ? 7u : codes.size());
      t.reset(width);
      EXPECT_EQ(t.size(), 0u);
    }
  }
}

}  // namespace
}  // namespace formula::accounts
