// Lazy word wrap: a text read with word wrap keeps its long lines whole
// ("unwrapped") until the window reaches them, so opening a large text
// costs the part shown, not the text.
//
// An unwrapped line stands for the rows word wrap gives it (cut as
// wrap_all cuts, text_wrap.h): its pieces end softly, its last piece ends
// as the line ends (always a hard end). The rows the buffer counts
// (`row`, `top`, the selection's anchor, "Lin:") are rows of the wrapped
// text: everything from the first line to two windows below the cursor and
// the window is kept wrapped (unfold_near), so there a line of the buffer
// is a row. Going out (buffer_text, line_texts) an unwrapped line gives the
// same rows and soft breaks as if it had been wrapped.
//
// A change whose line breaks still move a page past the window marks the
// rest of its paragraph unwrapped where its rows stand (fold_paragraph_rest):
// those lines "go on" into each other (kGoesOnMark), their text read as one
// and wrapped again when the window comes near, so a key in a 10 MB
// paragraph costs the rows near the window, not the paragraph, and no byte
// of the rest moves. A run of lines going on into each other starts where a
// row starts; its last line does not go on. With word wrap off nothing is
// unwrapped.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "xbase/term/text_buffer.h"

namespace xb {

// The mark of an unwrapped line in TextBuffer::soft (bit 0 is its soft end).
inline constexpr char kUnwrappedMark = 2;

// The mark of an unwrapped line whose text goes on in the next line (also
// unwrapped) with no row break of its own: its rows are cut from the text
// of both.
inline constexpr char kGoesOnMark = 4;

bool is_unwrapped(const TextBuffer& b, int row);
// Line `row` is unwrapped and goes on into the next.
bool goes_on(const TextBuffer& b, int row);

// Every row of the text as word wrap gives it, in order: its bytes are
// `carried` (the end of an unwrapped line going on into this one) then
// [at, end) of `line`; `soft` says it ends with a soft break.
using TextRowVisitor =
    std::function<void(std::string_view carried, const TextLine& line, std::size_t at, std::size_t end, bool soft)>;
void for_each_row(const TextBuffer& b, const TextRowVisitor& row);

// Marks the lines longer than the line length unwrapped (a text just read
// with word wrap whose lines all end hard; false, and nothing marked, when a
// long line ends softly: such a text is wrapped at once).
bool mark_unwrapped(TextBuffer& b);

// Where the piece of `s` starting at `at` ends when cut to `length`: after
// its last blank within the length, else at the length; the line's end
// when the rest fits.
std::size_t wrap_piece_end(const TextLine& s, std::size_t at, int length);
// Where each piece of `line` cut so starts (the first at 0).
std::vector<std::size_t> wrap_piece_starts(const TextLine& line, int length);

// The last row that must be a wrapped line of the buffer: two windows below
// the cursor or the window's top.
int rows_needed_through(const TextBuffer& b);

// Wraps the unwrapped lines up to row `through` (and a batch beyond, so
// moving down the text costs few moves of the lines after it).
void unfold_to(TextBuffer& b, int through);
void unfold_near(TextBuffer& b);
void unfold_all(TextBuffer& b);

// Line `row` cut to the line length into the rows wrapping gives it, in
// its place: they end softly, the last as the line ended. Built from the
// last piece back, so the line and its rows are never held whole together.
// Where each row started in the line.
std::vector<std::size_t> split_into_rows(TextBuffer& b, int row);

// Rows `row` to the end of their paragraph read as one text and wrapped
// again to the line length, read and cut a piece at a time (Ctrl B with
// word wrap on). The line after the paragraph.
int rewrap_paragraph_rest(TextBuffer& b, int row);

// Rows `row` to the end of their paragraph marked unwrapped, each going on
// into the next, where they stand (the paragraph must end hard): `row` must
// start a row of the wrapped text. Costs the rows marked, once: a run stops
// at the first line already unwrapped.
void fold_paragraph_rest(TextBuffer& b, int row);

}  // namespace xb
