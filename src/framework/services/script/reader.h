// The script line reader: a script text read as logical lines, each matched
// against the keyword table.
//
// Physical lines are the text's lines wrapped at 254 columns (tab width 4),
// each trimmed of blanks. A line ending in ";" loses it and the next line is
// appended directly (so ";;" separates two expressions across lines); a line
// beginning with "//" ends the logical line with what was collected before
// it and adds nothing. The first keyword of the table that the logical line
// begins with (case-sensitive) is its keyword, and the rest of the line,
// untrimmed, its argument; a line that begins with none is #EXECUTA with the
// whole line. At the end of the text, with nothing collected, the reader
// gives #EOMODEL for a top-level text and #RETURN for a called one.
//
// A Reader keeps the byte position of its next line, so going back to a
// remembered place (a loop head) costs nothing. It shares its text; the text
// stays alive as long as a Reader holds it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::script {

enum class Keyword {
  Do,
  Sdo,
  Return,
  While,
  Exit,
  Loop,
  EndDo,
  If,
  ElseIf,
  Else,
  EndIf,
  Execute,
  Declare,
  EoModel,  // the end of a top-level text
};

// The keyword as written in scripts ("#DO", ..., "#EOMODEL").
std::string_view keyword_text(Keyword k);

struct Reader {
  explicit Reader(std::shared_ptr<const std::string> t) : text(std::move(t)) {}
  std::shared_ptr<const std::string> text;
  long long line = 0;     // number of the last physical line read
  std::size_t next = 0;   // byte position of the next physical line

  struct Place {
    long long line;
    std::size_t next;
  };
  Place place() const { return {line, next}; }
  void go_back(Place p) {
    line = p.line;
    next = p.next;
  }
  bool at_end() const { return next >= text->size(); }
};

struct LogicalLine {
  Keyword keyword = Keyword::Execute;
  std::string argument;
};

// Reads the next logical line. `called`: the text was called by #DO or #SDO,
// so its end reads as #RETURN.
LogicalLine read_logical_line(Reader& reader, bool called);

// Matches a collected logical line against the keyword table.
LogicalLine match_keyword(std::string text);

// The fields of an argument: cut at every ";" (no quoting).
std::vector<std::string_view> split_fields(std::string_view argument);
// The first field (conditions, #DO names, #SDO expressions).
std::string_view first_field(std::string_view argument);

}  // namespace services::script
