/*
 * Checks how script text is cut into logical lines and fields. Reader holds the text and the
 * current position, and each read_logical_line call moves it on: it trims, joins continued lines,
 * splits off the keyword and leaves the rest as the argument. A saved place lets reading resume
 * from an earlier line, and split_fields and first_field then divide an argument at its
 * semicolons.
 */
#include "framework/services/script/reader.h"

#include <gtest/gtest.h>

namespace services::script {
namespace {

// The logical lines of a text as "KEYWORD|argument".
std::vector<std::string> logical_lines(const std::string& text, bool called = false) {
  Reader r(std::make_shared<const std::string>(text));
  std::vector<std::string> out;
  // The bound keeps a reader that never reports the end from hanging the test.
  for (int guard = 0; guard < 1000; ++guard) {
    const LogicalLine l = read_logical_line(r, called);
    out.push_back(std::string(keyword_text(l.keyword)) + "|" + l.argument);
    // A called text ends with #RETURN and not #EOMODEL. Since the script may also contain that
    // keyword itself, it counts as the end only when no text is left.
    if (l.keyword == Keyword::EoModel || (called && l.keyword == Keyword::Return && r.at_end())) break;
  }
  return out;
}

using Lines = std::vector<std::string>;

// A line without a known keyword becomes #EXECUTA with the whole line as its argument. After a
// keyword the blank stays in the argument, so "#ELSEIF Y" gives " Y", while "#IFX > 1" needs no
// blank at all.
TEST(ScriptReader, LogicalLines) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {"#EOMODEL|"}},
      {"A := 1", {"#EXECUTA|A := 1", "#EOMODEL|"}},
      {"   A := 1   \r\n", {"#EXECUTA|A := 1", "#EOMODEL|"}},  // trimmed; the line end belongs to its line
      {"#IFX > 1\r\n#ELSEIF Y\r\n#ELSE\r\n#ENDIF", {"#IF|X > 1", "#ELSEIF| Y", "#ELSE|", "#ENDIF|", "#EOMODEL|"}},
      {"#DOSUB\r\n#SDO S", {"#DO|SUB", "#SDO| S", "#EOMODEL|"}},
      {"#do x", {"#EXECUTA|#do x", "#EOMODEL|"}},               // case-sensitive
      {"#EXECUTA A;B\r\n#DECLARE V", {"#EXECUTA| A;B", "#DECLARE| V", "#EOMODEL|"}},
      {"#WHILE C\r\n#EXIT\r\n#LOOP\r\n#ENDDO\r\n#RETURN",
       {"#WHILE| C", "#EXIT|", "#LOOP|", "#ENDDO|", "#RETURN|", "#EOMODEL|"}},
      // Continuation: the ";" goes, the next line follows directly.
      {"A := 1;;\r\nB := 2", {"#EXECUTA|A := 1;B := 2", "#EOMODEL|"}},
      {"A := 1;\r\nB := 2", {"#EXECUTA|A := 1B := 2", "#EOMODEL|"}},
      // A comment line ends the logical line and adds nothing.
      {"A := 1;\r\n// note\r\nB := 2", {"#EXECUTA|A := 1", "#EXECUTA|B := 2", "#EOMODEL|"}},
      {"// only", {"#EXECUTA|", "#EOMODEL|"}},
      {"A;", {"#EXECUTA|A", "#EOMODEL|"}},                    // continued past the end
      {"A\nB", {"#EXECUTA|A", "#EXECUTA|B", "#EOMODEL|"}},      // a lone LF ends a line
      {"A\rB", {"#EXECUTA|A\rB", "#EOMODEL|"}},                 // a lone CR does not
      {"\tA", {"#EXECUTA|A", "#EOMODEL|"}},                     // tabs are blanks
      {std::string("A\0B", 3), {std::string("#EXECUTA|A\0B", 12), "#EOMODEL|"}},
  };
  for (const Case& c : cases) EXPECT_EQ(logical_lines(c.text), c.lines) << c.text;
}

TEST(ScriptReader, LongLinesAreCutAt254Columns) {
  const std::string text = std::string(300, 'x');
  const Lines lines = logical_lines(text);
  // Two pieces, 254 + 46 columns, and the closing #EOMODEL. The cut works like a line end, not
  // like a continuation, so the pieces are separate #EXECUTA lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "#EXECUTA|" + std::string(254, 'x'));
  EXPECT_EQ(lines[1], "#EXECUTA|" + std::string(46, 'x'));
}

TEST(ScriptReader, ACalledTextEndsWithReturn) {
  EXPECT_EQ(logical_lines("A", true), (Lines{"#EXECUTA|A", "#RETURN|"}));
}

TEST(ScriptReader, GoingBackRereadsFromTheRememberedLine) {
  Reader r(std::make_shared<const std::string>("A\r\nB\r\nC"));
  read_logical_line(r, false);
  const Reader::Place head = r.place();
  EXPECT_EQ(read_logical_line(r, false).argument, "B");
  EXPECT_EQ(read_logical_line(r, false).argument, "C");
  EXPECT_EQ(r.line, 3);
  r.go_back(head);
  EXPECT_EQ(r.line, 1);
  EXPECT_EQ(read_logical_line(r, false).argument, "B");
}

// Empty fields are kept, so a text with n semicolons gives n + 1 fields and an empty text gives
// one empty field. Field numbers in fault messages rely on this.
TEST(ScriptReader, FieldsSplitAtEverySemicolon) {
  using Fields = std::vector<std::string_view>;
  EXPECT_EQ(split_fields("a;b;;c"), (Fields{"a", "b", "", "c"}));
  EXPECT_EQ(split_fields("x := 'a;b'"), (Fields{"x := 'a", "b'"}));  // no quoting
  EXPECT_EQ(split_fields(""), (Fields{""}));
  // Blanks around the field are not trimmed.
  EXPECT_EQ(first_field(" c ; d"), " c ");
}

}  // namespace
}  // namespace services::script
