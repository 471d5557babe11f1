/*
 * Cuts delimited text into lines and fields and hands them to scripts as arrays. parse_file reads
 * the whole file, has text_lines cut it, and passes each line to the splitter it was given, so
 * FPARSE and FPARSEEX differ only in that function. FPARSELINE uses the quoting splitter on a
 * single text without touching a file.
 */
#include "xbase/io/text_parse.h"

#include "xbase/io/families.h"
#include "xbase/io/files.h"
#include "xbase/value.h"

namespace xb::io {

// For example, "a,b"x,c gives the fields a,bx and c: the quoted part may hold the delimiter, and
// the text behind the closing quote is joined to it.
Fields parse_delimited_line(std::string_view line, std::string_view delimiter) {
  const char delim = delimiter.empty() ? ',' : delimiter.front();
  Fields out;
  if (line.empty()) return out;
  std::size_t i = 0;
  for (;;) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        // A doubled quote adds one quote and stays inside the field; a single one ends the quoted
        // part. With no closing quote the field runs to the end of the line.
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
    }
    while (i < line.size() && line[i] != delim) field += line[i++];
    out.push_back(std::move(field));
    // Tested after the push and before stepping over the delimiter, so "a," gives two fields, the
    // second one empty.
    if (i >= line.size()) break;
    ++i;  // the delimiter; one after the last gives a last empty field
  }
  return out;
}

Fields split_fields(std::string_view line, std::string_view delimiters) {
  if (delimiters.empty()) delimiters = ",";
  Fields out;
  if (line.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    // Neighbouring delimiters are not merged: "a;,b" split at ";," gives a, an empty field and b.
    const std::size_t at = line.find_first_of(delimiters, start);
    out.emplace_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// The views point into the caller's text, which has to outlive them.
std::vector<std::string_view> text_lines(std::string_view text) {
  if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise give an extra empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Nothing is added after a closing line end: "a\n" is one line, "a\nb" two.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// ---- Registered routines ---------------------------------------------------

namespace {

Value fields_array(const Fields& fields) {
  auto row = make_array();
  row->items.reserve(fields.size());
  for (const std::string& f : fields) row->items.emplace_back(f);
  return Value(row);
}

template <class Split>
Value parse_file(const Args& a, Split split) {
  auto rows = make_array();
  const auto text = memo_read(a.str(0));
  if (!text) return Value(rows);
  const std::string delimiter = a.str(1, ",");
  // `text` stays alive through the loop because the lines are views into it. An empty line becomes
  // an empty row, so row numbers match line numbers.
  for (std::string_view line : text_lines(*text)) rows->items.push_back(fields_array(split(line, delimiter)));
  return Value(rows);
}

}  // namespace

void register_parse_functions(Registry& r) {
  // FPARSE(file, delimiter): rows of quoted fields; {} when the file cannot be read.
  r.add("FPARSE", [](Args& a) { return parse_file(a, parse_delimited_line); });
  // FPARSEEX(file, delimiters): rows split at any of the delimiters.
  r.add("FPARSEEX", [](Args& a) { return parse_file(a, split_fields); });
  r.add("FPARSELINE", [](Args& a) { return fields_array(parse_delimited_line(a.str(0), a.str(1, ","))); },
        Purity::Pure);
}

}  // namespace xb::io
