// What the window-type editor does to the catalogs beside its own row.
//
// mark_string_op: one field's mark string after a copy ('C'), move ('M')
// or emptying ('G') of definition `from` (to `to`): a move puts the source
// position's character at the destination and a blank at the source, a
// copy only the destination, an emptying blanks the source. A position
// beyond the string's width (lists above 15) changes nothing; the string
// never grows.
//
// CMPS_OPER(op, kind, from, to): that change in the marks of every field of
// the current file (FF for browse windows '2', FG for record screens '3',
// LL for lists '5'; other kinds nothing) in the open "cmps" catalog, which
// the caller holds locked, between the event log's entries; the file's
// descriptor list reset. Answers the fields changed.
//
// refresh_definition_counts (TFL_REFR): under the file lock of the open
// "tfl" catalog (without it nothing is done: false), NCOL and LAT of every
// definition of the current file recomputed from its open fields (the
// counters are not raised); both catalogs' positions put back.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string mark_string_op(std::string_view marks, char op, int from, int to);
int CMPS_OPER(char op, char kind, int from, int to);
bool refresh_definition_counts();

}  // namespace engine
