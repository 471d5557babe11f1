// Forms: record screens and dialogs as windows of kind "g" whose items are
// input fields (GETs, see xbase/term/get.h) and fixed texts (say items,
// items.h), each field carrying its GetCargo (cargo.h).
//
// The form loop moves between the fields, edits each one key by key, runs
// function and global keys itself, handles the mouse, keeps a status per
// field with its colour, validates a field when it is left, refreshes the
// fields that depend on a changed one, and ends only when no field is
// empty-required (status 1) or invalid (status 2), unless the user abandons
// it (Esc, the close mark, the Esc button), which puts back the field being
// edited and gives false. Variables of fields left earlier keep their new
// values: callers ignore them when the result is false.
//
// Keys: Shift F1 the form's help index, F1 the field's help; exit keys Esc
// (false), Enter on the last editable field (true), Ctrl W (true) and a
// double click (true). Up/Down, Ctrl Left/Right, the wheel, Enter, Home and
// End move between the fields; READEXIT lets Up and Down leave the form past
// its ends. Ctrl V types the clipboard text into the field (not in the
// utility edition).
#pragma once

#include <string>

#include "framework/ui/records.h"
#include "xbase/registry.h"
#include "xbase/term/get.h"

namespace ui::form {

// H_NEWGETWINDOW: a form window; `state` is {index of the current field}
// ({1} when not given); its result is that of the exit key that ended it.
Value H_NEWGETWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                     const Value& right, const Value& title, const Value& palette, const Value& items,
                     const Value& state);

// H_READ: the form loop of a form window (its run block).
Value H_READ(const Value& window);

// H_SETNEXTGET: the field planned as next (NIL when the plan is to end);
// with a GET of the active form, plans that field. No active window ends
// the program ("Nu exista fereastra activa !").
Value H_SETNEXTGET(const Value& get);
// Whether `g` is the field planned as next (a validation that lets the user
// move on to a field it depends on).
bool is_next_get(const xb::GetPtr& g);

// GET_MOVE_RC: shifts every GET of the form by the deltas; true.
bool GET_MOVE_RC(const Value& window, int rows, int cols);

// Registers the form layer's routines for stored expressions.
void register_form_functions(xb::Registry& r);

}  // namespace ui::form
