// Word wrap of the text buffer: which lines end softly, and keeping the
// lines of a paragraph within the line length as the text changes.
//
// A paragraph is a run of lines each ending with a soft break (the wrap put
// it there) and closed by a hard line end (the user's). In the text a soft
// break is chr(141) LF; the buffer keeps it as a mark on the line
// (`TextBuffer::soft`), not as bytes. A line is cut after its last blank
// within the line length, the blank staying on the line; a word longer than
// the line length is cut at it.
//
// rewrap_from works from one line on and stops where a line's end falls
// where it fell before, or at a line not wrapped yet, so a key costs the
// lines it moves, not the text; a page past the rows kept wrapped it folds
// the rest of a paragraph whose breaks still move (text_unfold.h). The
// cursor stays on the character it was on. Nothing moves with wrap off.
#pragma once

#include <string>

#include "xbase/term/text_buffer.h"

namespace xb {

// The soft break as the text holds it.
inline constexpr char kSoftBreak[] = "\x8d\n";

bool is_soft(const TextBuffer& b, int row);
void set_soft(TextBuffer& b, int row, bool soft);
// Lines inserted or erased with their soft marks kept in step.
void insert_line(TextBuffer& b, int at, TextLine text, bool soft);
void erase_lines(TextBuffer& b, int from, int to);  // [from, to)

// The first line to look at after a change in `row`: the line before when
// its soft end joins the two (a shorter line may take words back).
int wrap_start(const TextBuffer& b, int row);
// Rewraps from `from`; lines up to `through` are always looked at.
void rewrap_from(TextBuffer& b, int from, int through);
// Wraps every line longer than the line length (a text just read).
void wrap_all(TextBuffer& b);

// Ctrl B: the paragraph from the cursor's line to its next hard line end
// joined and wrapped again to the line length (with wrap off too); the
// cursor goes to the start of the line after it.
bool reformat_paragraph(TextBuffer& b);

}  // namespace xb
