// H_EDITFILE's read and write back over any file bytes: the editor holds
// every byte of every line (CR LF, a lone LF and a lone CR end a line), a
// text saved as it opened writes nothing, and a text with bytes typed into
// one line writes exactly the file's lines with that change, joined by the
// file's own line end (a lone LF or a lone CR when every end was one, else
// CR LF), checked against a plain model of the lines.
//
// Bytes: the number of bytes to type (0-15), the line and the column they
// go to, those bytes, then the file.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "print/edit_file.h"
#include "xbase/term/text_buffer.h"

namespace {

struct EditFileModel {
  std::vector<std::string> lines{std::string()};
  bool crlf = false, lf = false, cr = false;
};

EditFileModel edit_file_model(const std::string& bytes) {
  EditFileModel m;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      m.crlf = true;
      ++i;
    } else if (c == '\r') {
      m.cr = true;
    } else if (c == '\n') {
      m.lf = true;
    } else {
      m.lines.back() += c;
      continue;
    }
    m.lines.emplace_back();
  }
  return m;
}

std::string edit_file_join(const EditFileModel& m) {
  const char* end = m.lf && !m.cr && !m.crlf ? "\n" : m.cr && !m.lf && !m.crlf ? "\r" : "\r\n";
  std::string out;
  for (std::size_t i = 0; i < m.lines.size(); ++i) {
    if (i > 0) out += end;
    out += m.lines[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t typed_count = data[0] % 16;
  if (size < 3 + typed_count) return 0;
  std::string typed;
  for (std::size_t i = 0; i < typed_count; ++i) {
    const char c = static_cast<char>(data[3 + i]);
    typed += c == '\r' || c == '\n' ? 'x' : c;  // a line end typed is Enter, not a byte
  }
  const std::string original(reinterpret_cast<const char*>(data) + 3 + typed_count, size - 3 - typed_count);

  // As H_EDITFILE opens it: TABs kept, no word wrap.
  xb::TextBuffer b = xb::make_text_buffer(original, 0, 1);
  EditFileModel model = edit_file_model(original);
  if (xb::line_texts(b) != model.lines) std::abort();
  if (print::edited_file_bytes(original, xb::buffer_text(b))) std::abort();

  if (typed.empty()) return 0;
  const std::size_t row = data[1] % model.lines.size();
  const std::size_t col = data[2] % (model.lines[row].size() + 1);
  b.rows = 5;
  b.cols = 80;
  b.row = static_cast<int>(row);
  b.col = static_cast<int>(col);
  b.insert = true;
  for (char c : typed) xb::type_character(b, c);
  model.lines[row].insert(col, typed);
  const std::optional<std::string> written = print::edited_file_bytes(original, xb::buffer_text(b));
  if (!written || *written != edit_file_join(model)) std::abort();
  return 0;
}
