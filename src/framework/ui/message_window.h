// The message window (kind "m"): lines of text in a frame, ended by Enter or
// Esc (both with result false); also every help page. H_MESSAGES shows a
// series of them with paging: PgDn and PgUp (or the ">>" and "<<" buttons)
// move to the next and previous page, wrapping.
#pragma once

#include "framework/ui/records.h"

namespace ui {

// H_NEWMESSAGE: centred by default; `lines` is a list of texts.
Value H_NEWMESSAGE(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& lines);

// H_MESSAGES: shows the pages (NIL entries are skipped) from page `start`
// and returns the index of the last page shown (0 when there is none);
// `start` receives it too. A page that is not a message window ends the
// program ("Nu este fereastra de tip: MESSAGE !", code 2).
int H_MESSAGES(const Value& pages, int& start);

}  // namespace ui
