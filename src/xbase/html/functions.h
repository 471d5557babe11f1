// HTML offered to stored expressions.
//
// HTMLTOANSI(cPage) -> the readable text of a page in windows-1250;
// HTMLTOOEM(cPage) -> the same in code page 852 (the runtime's own text).
// A non-text argument gives "". The conversion rules are in text.h.
//
// THTMLDOCUMENT() -> a page reader; :New([cPage]) -> self, :ToString() ->
// the page as given, :Text() -> its readable text (852), :Title() -> the
// text of its <title> (852).
#pragma once

#include "xbase/registry.h"

namespace xb::html {

void register_html_functions(Registry& r);

}  // namespace xb::html
