// The window life cycle: new (1) -> created (3, on screen, inactive) ->
// active (2) -> created (3) -> ... -> new (1).
//
// Exactly one window is active at a time. A window that calls another
// deactivates itself first and is activated again afterwards, so nesting is
// a chain of parent links. The module keeps the active window, or the last
// one that was active (the remembered window): it becomes the parent of the
// next window created and the start of the palette rotation.
//
// Every rule of the cycle is checked here and nowhere else. Misuse is a
// program error: it ends the program through H_END with code 2 and one of
// the messages "Fereastra este deja creata !", "Fereastra nu poate fi
// activata !", "Exista deja o fereastra activa !", "Fereastra nu poate fi
// distrusa !", "Nu exista fereastra activa !".
//
// Each window kind plugs blocks into the descriptor: the frame (27), the
// first creation step that completes the rectangle (28), the second that
// paints the contents (29), activation (30), run (31), deactivation (32) and
// destroy (33). The drivers below call them with the window as argument (the
// frame block also with the box and the junction set).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/ui/records.h"

namespace ui {

// H_NEWWINDOW: a new window (life state 1) with the exit key Esc (result
// false) and the function key Shift F1 (the help index of its keys).
Value H_NEWWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                  const Value& right, const Value& title, const Value& palette, const Value& items,
                  const Value& state, const Value& run);

void H_CREATEWINDOW(const Value& w);
void H_ACTWINDOW(const Value& w);
// H_ACTWINDOW(): the active window, or NIL when none is active.
Value active_window();
// The remembered window (the active one, or the last that was).
Value remembered_window();
// H_RUNWINDOW: the active window's run block, evaluated with the window.
Value H_RUNWINDOW();
// H_DEACTWINDOW: deactivates the active window and returns it (NIL when
// none is active). `return_to_parent`: its parent becomes the remembered
// window. Unless `no_wait_message`, the help row shows "Asteptati !".
Value H_DEACTWINDOW(bool return_to_parent = false, bool no_wait_message = false);
// H_DESTROYWINDOW: takes a created window off the screen (default: the
// remembered window).
void H_DESTROYWINDOW(const Value& w = Value());
// Runs `paint` as though the created window were off the screen: its
// rectangle shows what it covers meanwhile; afterwards what `paint` left
// there is what the window covers (put back when it is destroyed), and the
// window shows on top again as it was.
void repaint_under(const Value& w, const std::function<void()>& paint);

// FRAMEWINDOW, the plain frame: the box, the title junctions, the close
// mark. Draws in the current colour.
void FRAMEWINDOW(const Value& w, std::string_view box, std::string_view junctions);

// The active window; with none, ends the program ("Nu exista fereastra
// activa !").
Window active_or_end();
bool window_is_active();

// Ends the program for a misuse of the framework: H_END(2, message).
[[noreturn]] void misuse(const char* message);

// A block of C++ code for a window slot or a key action.
Value native(std::function<Value(std::span<const Value>)> fn);
// A block that returns a fixed value (exit-key actions).
Value returning(Value v);

}  // namespace ui
