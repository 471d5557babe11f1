// The stored form of an export formula: lists written and read back, the
// empty first list, gaps written "{}", and malformed texts refused.
#include "engine/export_formula_text.h"

#include <gtest/gtest.h>

#include "xbase/blanks.h"

namespace engine {
namespace {

// Reads list 1 or 2 of a stored text into a form that compares with a short literal list. Each
// operand must arrive padded to kExportOperandWidth; the padding and the trailing empty operands
// are then dropped, while gaps in the middle stay. A refused text fails the expectation and
// returns an empty list.
std::vector<std::string> eft_read(std::string_view text, int list) {
  const std::optional<ExportOperands> ops = read_export_operands(text, list);
  EXPECT_TRUE(ops.has_value()) << text;
  std::vector<std::string> out;
  if (!ops) return out;
  for (const std::string& s : *ops) {
    EXPECT_EQ(s.size(), kExportOperandWidth);
    out.push_back(xb::rtrim(s));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST(ExportFormulaText, WrittenForms) {
  using V = std::vector<std::string>;
  struct Case {
    V first, second;
    std::string text;
  };
  // Trailing gaps are not written: {"a", "", ""} gives "{a}", but the leading gap of {"", "b"}
  // must stay as "{}" to keep b second.
  const Case cases[] = {
      {{"P_01", "", "P_03*2  "}, {}, "{P_01}{}{P_03*2}"},
      {{}, {"'x'"}, ";{'x'}"},
      {{"a", "", ""}, {"", "b"}, "{a};{}{b}"},
      {{"", ""}, {"", ""}, ""},
      {{"x}"}, {"{y"}, "{x}};{{y}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_export_formula(c.first, c.second), c.text);
    // The text carries neither trailing blanks nor trailing gaps, so the expected lists lose them
    // too before the comparison.
    V first = c.first, second = c.second;
    for (V* v : {&first, &second}) {
      for (std::string& s : *v) s = xb::rtrim(s);
      while (!v->empty() && v->back().empty()) v->pop_back();
    }
    EXPECT_EQ(eft_read(c.text, 1), first) << c.text;
    EXPECT_EQ(eft_read(c.text, 2), second) << c.text;
  }
}

TEST(ExportFormulaText, ReadingStoredTexts) {
  using V = std::vector<std::string>;
  EXPECT_EQ(eft_read("  {a}{b}  ", 1), (V{"a", "b"}));  // trimmed around
  EXPECT_EQ(eft_read("{a}{b}", 2), V{});
  EXPECT_EQ(eft_read("{ a }", 1), V{" a"});  // inside kept, right-trimmed
  // The sixteenth operand is dropped without the text being refused.
  const std::string sixteen = "{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}{11}{12}{13}{14}{15}{16}";
  EXPECT_EQ(eft_read(sixteen, 1).size(), 15u);
  EXPECT_EQ(eft_read("{" + std::string(120, 'x') + "}", 1)[0].size(), 100u);  // cut to the width
}

TEST(ExportFormulaText, MalformedListsAreRefused) {
  struct Case {
    const char* text;
    int list;
    bool sound;
  };
  // An unclosed second list in "{a};{b" spoils list 2 only, yet "{a};x" is refused even for list
  // 1.
  const Case cases[] = {{"abc", 1, false},   {"{a", 1, false},     {"x}", 1, false},
                        {"{a};x", 1, false}, {"{a};{b", 2, false}, {"{a};{b", 1, true},
                        {"}a}", 1, true},    {"", 2, true}};
  for (const Case& c : cases) EXPECT_EQ(read_export_operands(c.text, c.list).has_value(), c.sound) << c.text;
}

}  // namespace
}  // namespace engine
