// The lines text printing prints, one after another, from a file or from a
// text held in memory; the page layout around them is the printer's.
//
// A file is read in chunks of 50 records through the line reader in fit
// mode at the line length, each chunk starting again at the previous
// chunk's last record (repositioning: no line comes twice), so a file line
// longer than the line length goes on over the following printed lines and
// no text is lost. TABs read as one blank. A read error gives the line
// "Eroare citire fisier: " + path and ends the lines.
//
// A text has its soft line breaks taken as hard ones and is wrapped at the
// line length by words with the tab width, walked once span after span;
// its trailing empty lines are dropped.
//
// Lines come right-trimmed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "print/viewer/line_reader.h"

namespace print::viewer {

class PrintLines {
 public:
  virtual ~PrintLines() = default;
  // The next line; none after the last.
  virtual std::optional<std::string> next() = 0;
  // Whether `next()` would give a line (for the footer of a one-page text).
  virtual bool more() = 0;
};

// From an open handle, reading from `from`; `path` names it in the error
// line.
std::unique_ptr<PrintLines> file_print_lines(int handle, std::int64_t from, int line_length, std::string path);
// Over a reader given by the caller (tests, other sources).
std::unique_ptr<PrintLines> reader_print_lines(std::unique_ptr<LineReader> reader, std::int64_t from,
                                               std::string path);
std::unique_ptr<PrintLines> text_print_lines(std::string text, int line_length, int tab_width);

}  // namespace print::viewer
