/*
 * Cuts a script into physical lines, joins them into logical ones and splits off the keyword. The
 * Reader holds all the progress, and its byte position and line number advance together, which
 * lets a loop return to an earlier place with correct numbering. The field functions return views,
 * so the argument must outlive them.
 */
#include "framework/services/script/reader.h"

#include <array>
#include <utility>

#include "framework/services/blanks.h"
#include "xbase/io/memo_lines.h"

namespace services::script {

namespace {

constexpr int kLineWidth = 254;
constexpr int kTabWidth = 4;

// In the order lines are matched: "#ELSEIF" before "#ELSE", "#DO" first.
constexpr std::array<std::pair<std::string_view, Keyword>, 13> kKeywords{{
    {"#DO", Keyword::Do},
    {"#SDO", Keyword::Sdo},
    {"#RETURN", Keyword::Return},
    {"#WHILE", Keyword::While},
    {"#EXIT", Keyword::Exit},
    {"#LOOP", Keyword::Loop},
    {"#ENDDO", Keyword::EndDo},
    {"#IF", Keyword::If},
    {"#ELSEIF", Keyword::ElseIf},
    {"#ELSE", Keyword::Else},
    {"#ENDIF", Keyword::EndIf},
    {"#EXECUTA", Keyword::Execute},
    {"#DECLARE", Keyword::Declare},
}};

const xb::io::MemoFormat& line_format() {
  static const xb::io::MemoFormat f = xb::io::memo_format(kLineWidth, kTabWidth, true);
  return f;
}

// Appends the next physical line, trimmed, to `out`.
void append_physical_line(Reader& r, std::string& out) {
  const std::string_view text = *r.text;
  const xb::io::MemoSpan span = xb::io::memo_span(text, r.next, line_format());
  r.next = span.next;
  ++r.line;
  std::string_view shown = text.substr(span.start, span.end - span.start);
  std::string expanded;
  // Only lines with a tab or the byte 0x8D need a converted copy; others are viewed in place. The
  // copy is declared outside this block because shown points into it until the append.
  if (shown.find_first_of("\t\x8D") != std::string_view::npos) {
    expanded = xb::io::memo_span_text(text, span, line_format());
    shown = expanded;
  }
  out.append(trimmed(shown));
}

}  // namespace

std::string_view keyword_text(Keyword k) {
  for (const auto& [text, keyword] : kKeywords) {
    if (keyword == k) return text;
  }
  // This word is not in the table, so a script line that begins with it is read as #EXECUTA.
  return "#EOMODEL";
}

LogicalLine match_keyword(std::string text) {
  for (const auto& [word, keyword] : kKeywords) {
    // Nothing has to separate keyword and argument: "#IFx>1" gives #IF with "x>1", and "#DOCUMENT"
    // gives #DO with "CUMENT".
    if (std::string_view(text).substr(0, word.size()) == word) {
      text.erase(0, word.size());
      return {keyword, std::move(text)};
    }
  }
  return {Keyword::Execute, std::move(text)};
}

LogicalLine read_logical_line(Reader& r, bool called) {
  if (r.at_end()) return {called ? Keyword::Return : Keyword::EoModel, {}};
  std::string collected;
  while (!r.at_end()) {
    const std::size_t from = collected.size();
    append_physical_line(r, collected);
    // Looks at the newest physical line only. "a;" followed by "// note" leaves "a", and a comment
    // line alone gives #EXECUTA with an empty argument.
    if (std::string_view(collected).substr(from, 2) == "//") {
      collected.resize(from);
      break;
    }
    // The size test lets a blank line end the logical line. Without it, "a;;" before a blank line
    // would lose its second semicolon too, and back() could meet an empty string.
    if (collected.size() == from || collected.back() != ';') break;
    collected.pop_back();
  }
  return match_keyword(std::move(collected));
}

// There is at least one field: "" gives one empty field, and "a;" gives "a" and "".
std::vector<std::string_view> split_fields(std::string_view argument) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t semi = argument.find(';');
    fields.push_back(argument.substr(0, semi));
    if (semi == std::string_view::npos) return fields;
    argument.remove_prefix(semi + 1);
  }
}

std::string_view first_field(std::string_view argument) { return argument.substr(0, argument.find(';')); }

}  // namespace services::script
