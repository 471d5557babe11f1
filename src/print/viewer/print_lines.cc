/*
 * Turns a file or a text in memory into right-trimmed lines pulled one at a time. In both sources
 * next() first asks more(), which takes no line away, so a caller may ask it between lines. For a
 * file more() also fetches the next chunk, so it can read and can meet a read error.
 */
#include "print/viewer/print_lines.h"

#include <utility>

#include "framework/services/blanks.h"
#include "print/viewer/text_view.h"
#include "xbase/io/memo_lines.h"

namespace print::viewer {

namespace {

class FileLines final : public PrintLines {
 public:
  FileLines(std::unique_ptr<LineReader> reader, std::int64_t from, std::string path)
      : reader_(std::move(reader)), path_(std::move(path)) {
    chunk_ = reader_->forward(from, kJumpChunk);
    check_error();
  }

  bool more() override {
    if (at_ < chunk_.size()) return true;
    // A short chunk means the end of the file. The first read asks for 50 records, later ones for
    // 51 because their first one repeats: 120 records come as 50, 51 and 21, and 21 < 51 stops.
    if (done_ || chunk_.empty() || static_cast<int>(chunk_.size()) < kJumpChunk + (first_ ? 0 : 1)) return false;
    // The next chunk starts again at this chunk's last record.
    std::vector<LineRecord> next = reader_->forward(chunk_.back().offset, kJumpChunk + 1);
    first_ = false;
    chunk_ = std::move(next);
    // Index 0 is the repeated record. This is set before check_error() appends, so an error line
    // landing in an empty chunk is not skipped.
    at_ = chunk_.empty() ? 0 : 1;
    check_error();
    return at_ < chunk_.size();
  }

  std::optional<std::string> next() override {
    if (!more()) return std::nullopt;
    return services::rtrim(chunk_[at_++].text);
  }

 private:
  void check_error() {
    if (!reader_->failed()) return;
    // Follows the records read before the error. Its offset -1 is no file position; done_ keeps
    // more() from reading on from it.
    chunk_.push_back({-1, "Eroare citire fisier: " + path_});
    done_ = true;
  }

  std::unique_ptr<LineReader> reader_;
  std::string path_;
  std::vector<LineRecord> chunk_;
  std::size_t at_ = 0;
  bool first_ = true;
  bool done_ = false;
};

// Works in place, so the length stays. It must run before the trim of trailing line ends, whose
// set does not hold byte 141.
std::string hard_breaks(std::string text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 141 && text[i + 1] == '\n') text[i] = '\r';
  }
  return text;
}

class TextLines final : public PrintLines {
 public:
  TextLines(std::string text, int line_length, int tab_width)
      : text_(hard_breaks(std::move(text))), format_(xb::io::memo_format(line_length, tab_width, true)) {
    // Trailing empty lines are dropped: the text ends after its last
    // non-blank byte that is no line end.
    std::size_t end = text_.find_last_not_of(" \r\n\t");
    text_.resize(end == std::string::npos ? 0 : end + 1);
  }

  bool more() override { return pos_ < text_.size(); }

  std::optional<std::string> next() override {
    if (!more()) return std::nullopt;
    const xb::io::MemoSpan span = xb::io::memo_span(text_, pos_, format_);
    // A span that does not move forward ends the text instead of looping for ever.
    pos_ = span.next > pos_ ? span.next : text_.size();
    return services::rtrim(xb::io::memo_span_text(text_, span, format_));
  }

 private:
  std::string text_;
  xb::io::MemoFormat format_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<PrintLines> reader_print_lines(std::unique_ptr<LineReader> reader, std::int64_t from,
                                               std::string path) {
  return std::make_unique<FileLines>(std::move(reader), from, std::move(path));
}

std::unique_ptr<PrintLines> file_print_lines(int handle, std::int64_t from, int line_length, std::string path) {
  return reader_print_lines(std::make_unique<LineReader>(handle, line_length, true), from, std::move(path));
}

std::unique_ptr<PrintLines> text_print_lines(std::string text, int line_length, int tab_width) {
  return std::make_unique<TextLines>(std::move(text), line_length, tab_width);
}

}  // namespace print::viewer
