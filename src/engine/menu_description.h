// Menu bars described by stored data (BLDMENU): a list whose elements are
//   {"M", title, lShow, action}  a bar command running `action` (lShow .T.);
//                                with lShow .F. it is dropped together with
//                                the items that follow it;
//   {"M", title}                 a bar command with a pull-down of the
//                                items that follow, up to the next "M"
//                                (dropped when it gets none);
//   {"2", code}                  an item: the engine file's plural name,
//                                running PullDwnOp of its entry (declared
//                                codes only);
//   {"C", title, lShow, action}  an item when lShow is .T.
// Anything else, or a first element that is not "M", ends the program
// with "in structura de meniu !".
//
// engine_level (SAL_READNIVC): the highest level (slot 10) among the
// entries with a code whose catalog variable is not empty; at least 1.
#pragma once

#include "xbase/value.h"

namespace engine {

xb::Value menu_from_description(const xb::Value& description);
int engine_level();

}  // namespace engine
