/*
 * Makes the window framework's functions callable by name through the xb::Registry. Each handler
 * unpacks its arguments from Args, calls the C++ function and wraps the result in a Value, or
 * returns NIL when the function has none. Results beyond the return value go back through
 * Args::set into the caller's argument positions, which count from 0. register_ui_functions is the
 * entry point and runs the groups here as well as those kept with the forms, lists, memos, browses
 * and pop-up tools.
 */
#include "framework/ui/register.h"

#include "framework/ui/browse/register.h"
#include "framework/ui/coords.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/form.h"
#include "framework/ui/get_param.h"
#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/list_window.h"
#include "framework/ui/memo_window.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/options.h"
#include "framework/ui/pop_up_tools.h"
#include "framework/ui/palette.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/question.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"

namespace ui {

namespace {

using xb::Args;

// Keeps the fraction of the wait, and keeps "no wait given" apart from a wait of 0. Anything but a
// number counts as not given.
std::optional<double> wait_of(const Args& a, std::size_t i) {
  return a[i].is_number() ? std::optional<double>(a[i].num()) : std::nullopt;
}

// Drops the fraction (3.9 becomes 3). An empty result tells the callee that the argument was left
// out, which 0 could not do, as 0 is also a real row or column.
std::optional<int> int_of(const Args& a, std::size_t i) {
  return a[i].is_number() ? std::optional<int>(static_cast<int>(a[i].num())) : std::nullopt;
}

// Three outcomes: true, false, or empty when the argument is not a logical. Use it where leaving
// the flag out must differ from passing false.
std::optional<bool> flag_of(const Args& a, std::size_t i) {
  return a[i].is_logical() ? std::optional<bool>(a[i].logical()) : std::nullopt;
}

// For arguments where a missing value may simply become 0; use int_of where the difference
// matters.
int code_of(const Args& a, std::size_t i) { return static_cast<int>(a[i].int_or(0)); }

// Names are what stored expressions call, so renaming one or moving its arguments breaks those
// expressions even though the C++ still compiles.
void register_windows(xb::Registry& r) {
  r.add("H_NEWWINDOW", [](Args& a) {
    return H_NEWWINDOW(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
  });
  r.add("H_CREATEWINDOW", [](Args& a) {
    H_CREATEWINDOW(a[0]);
    return Value();
  });
  r.add("H_ACTWINDOW", [](Args& a) {
    // One name serves two uses: without a window, or with NIL, it only reports the active window;
    // with a window it activates that one and returns NIL.
    if (a.count() == 0 || a[0].is_nil()) return active_window();
    H_ACTWINDOW(a[0]);
    return Value();
  });
  r.add("H_RUNWINDOW", [](Args&) { return H_RUNWINDOW(); });
  r.add("H_DEACTWINDOW", [](Args& a) { return H_DEACTWINDOW(a.logical(0), a.logical(1)); });
  r.add("H_DESTROYWINDOW", [](Args& a) {
    H_DESTROYWINDOW(a[0]);
    return Value();
  });
  r.add("H_POPUPWINDOW", [](Args& a) { return H_POPUPWINDOW(a[0], a[1]); });
  r.add("H_BEGWINDOW", [](Args& a) {
    H_BEGWINDOW(a[0], a[1]);
    return Value();
  });
  r.add("H_ENDWINDOW", [](Args& a) {
    H_ENDWINDOW(a[0], a[1]);
    return Value();
  });
  r.add("H_EXECWINDOW", [](Args& a) { return H_EXECWINDOW(a[0]); });
  r.add("H_MULTIWINDOW", [](Args& a) { return H_MULTIWINDOW(a[0], a[1], a[2], a[3]); });
  r.add("H_INMULTIWINDOWL", [](Args& a) { return Value(H_INMULTIWINDOWL(a[0])); });
  r.add("H_MOVEWINDOW", [](Args& a) { return Value(H_MOVEWINDOW(a[0], a[1])); });
  // Positions 2 and 4 are accepted but not passed on. A caller must still fill them, because the
  // later values are read from positions 3, 5, 6 and 7.
  r.add("H_NEWSCREEN", [](Args& a) { return H_NEWSCREEN(a.str(0), a[1], a[3], a[5], a[6], a[7]); });
}

void register_coordinates(xb::Registry& r) {
  r.add("H_ROW", [](Args&) { return Value(H_ROW()); });
  r.add("H_COL", [](Args&) { return Value(H_COL()); });
  // Row and column are optional separately, so an expression may give one and leave the other out.
  r.add("H_SETPOS", [](Args& a) {
    H_SETPOS(int_of(a, 0), int_of(a, 1));
    return Value();
  });
  r.add("H_MAXROW", [](Args&) { return Value(H_MAXROW()); });
  r.add("H_MAXCOL", [](Args&) { return Value(H_MAXCOL()); });
  r.add("H_SCREENROW", [](Args& a) { return Value(H_SCREENROW(code_of(a, 0))); });
  r.add("H_SCREENCOL", [](Args& a) { return Value(H_SCREENCOL(code_of(a, 0))); });
  r.add("H_SCREENOUT", [](Args& a) {
    H_SCREENOUT(a[0], a.str(1));
    return Value();
  });
  r.add("H_SETCURSOR", [](Args& a) { return Value(H_SETCURSOR(int_of(a, 0))); });
  // A handler marked Pure must stay free of side effects; drop the mark if the function behind it
  // gains one.
  r.add("H_WTOP", [](Args& a) { return Value(H_WTOP(code_of(a, 0))); }, xb::Purity::Pure);
  r.add("H_WBOTTOM", [](Args& a) { return Value(H_WBOTTOM(code_of(a, 0))); }, xb::Purity::Pure);
  r.add("H_WLEFT", [](Args& a) { return Value(H_WLEFT(code_of(a, 0))); }, xb::Purity::Pure);
  r.add("H_WRIGHT", [](Args& a) { return Value(H_WRIGHT(code_of(a, 0))); }, xb::Purity::Pure);
}

void register_palettes(xb::Registry& r) {
  r.add("H_LOADCOLORS", [](Args& a) {
    H_LOADCOLORS(a.str(0), a.str(1));
    return Value();
  });
  r.add("H_SETPALETTE", [](Args& a) {
    // The function fills a local Value, which is then stored in argument 1, while the return value
    // carries the previous palette number.
    Value copy;
    const int previous = H_SETPALETTE(a[0], &copy);
    a.set(1, copy);
    return Value(previous);
  });
  r.add("H_PALETTENUMBER", [](Args& a) { return Value(H_PALETTENUMBER(a[0])); });
  // Returns the slot in use before the call, so an expression can save it and pass it back later
  // to restore the colour.
  r.add("H_SETCOLOR", [](Args& a) { return Value(H_SETCOLOR(int_of(a, 0))); });
  r.add("H_BOXSD", [](Args&) { return Value(H_BOXSD()); });
  r.add("H_SCRISUNICODE", [](Args&) { return Value(H_SCRISUNICODE()); }, xb::Purity::Pure);
}

void register_text(xb::Registry& r) {
  const auto pure = xb::Purity::Pure;
  r.add("H_PADR", [](Args& a) { return Value(H_PADR(a[0], a.integer(1), a[2], a[3])); }, pure);
  r.add("H_PADL", [](Args& a) { return Value(H_PADL(a[0], a.integer(1), a[2])); }, pure);
  r.add("H_PADC", [](Args& a) { return Value(H_PADC(a[0], a.integer(1), a[2])); }, pure);
  r.add("H_PADM", [](Args& a) { return Value(H_PADM(a.str(0), a.str(1), a.integer(2))); }, pure);
  r.add("H_MLPOS", [](Args& a) {
    // Arguments left out take the second number given here: H_MLPOS(text, 40) runs as
    // H_MLPOS(text, 40, 1, 4, true).
    return Value(H_MLPOS(a.str(0), a.integer(1, 79), a.integer(2, 1), a.integer(3, 4), a.logical(4, true)));
  }, pure);
  r.add("H_TYPE", [](Args& a) { return Value(H_TYPE(a.str(0))); }, pure);
}

void register_keys(xb::Registry& r) {
  r.add("H_NEWKEY", [](Args& a) { return H_NEWKEY(a[0], a.str(1), a[2]); });
  r.add("H_SETEXITKEY", [](Args& a) { return H_SETEXITKEY(a[0], a[1]); });
  r.add("H_SETFUNCKEY", [](Args& a) { return H_SETFUNCKEY(a[0], a[1]); });
  r.add("H_SETGLOBALKEY", [](Args& a) { return H_SETGLOBALKEY(a[0]); });
  r.add("H_ISEXITKEY", [](Args& a) {
    // A fresh Value for each call, written back whether or not the key was found, so argument 2
    // cannot keep the key of an earlier lookup. The two lookups below work the same way.
    Value found;
    const bool is = H_ISEXITKEY(a[0], code_of(a, 1), &found);
    a.set(2, found);
    return Value(is);
  });
  r.add("H_ISFUNCKEY", [](Args& a) {
    Value found;
    const bool is = H_ISFUNCKEY(a[0], code_of(a, 1), &found);
    a.set(2, found);
    return Value(is);
  });
  // Takes no window, so the code is argument 0 and the key found goes to argument 1, one position
  // earlier than in the two lookups above.
  r.add("H_ISGLOBALKEY", [](Args& a) {
    Value found;
    const bool is = H_ISGLOBALKEY(code_of(a, 0), &found);
    a.set(1, found);
    return Value(is);
  });
  r.add("H_SWICHGLOBALKEYS", [](Args& a) { return Value(H_SWICHGLOBALKEYS(flag_of(a, 0))); });
  r.add("H_HLPEXITKEYS", [](Args& a) { return H_HLPEXITKEYS(a[0]); });
  r.add("H_HLPFUNCKEYS", [](Args& a) { return H_HLPFUNCKEYS(a[0]); });
  r.add("H_FX", [](Args& a) { return Value(H_FX(a[0])); });
}

void register_input(xb::Registry& r) {
  // An omitted wait reaches H_INKEY as empty and a wait of 0 as 0.0, the value the question loops
  // use to wait for a key.
  r.add("H_INKEY", [](Args& a) { return Value(H_INKEY(wait_of(a, 0), a.str(1))); });
  r.add("X_INKEY", [](Args& a) { return Value(X_INKEY(wait_of(a, 0), a.str(1))); });
  r.add("H_IDLE", [](Args& a) { return Value(H_IDLE(a.str(0))); });
  r.add("H_WATCHKEY", [](Args& a) { return Value(H_WATCHKEY(a.str(0))); });
  r.add("H_MLEFTDOWN", [](Args&) { return Value(H_MLEFTDOWN()); });
  r.add("H_BUILD", [](Args&) { return Value(H_BUILD()); });
}

void register_mouse(xb::Registry& r) {
  r.add("H_MSTART", [](Args&) {
    H_MSTART();
    return Value();
  });
  // Called without a flag it passes an empty option, the same as the plain H_MPRESENT() call in
  // C++.
  r.add("H_MPRESENT", [](Args& a) { return Value(H_MPRESENT(flag_of(a, 0))); });
  r.add("H_MEVENT", [](Args& a) { return Value(H_MEVENT(code_of(a, 0))); }, xb::Purity::Pure);
  r.add("H_MZONE", [](Args& a) {
    const auto hit = H_MZONE(a[0], a.str(1));
    // On a hit, arguments 2 to 7 receive the cargo, the four edges and the index. A zone from row
    // 10, column 5 to row 12, column 20 sets arguments 3 to 6 to 10, 5, 12 and 20.
    if (hit) {
      a.set(2, hit->zone.cargo());
      a.set(3, Value(hit->zone.top()));
      a.set(4, Value(hit->zone.left()));
      a.set(5, Value(hit->zone.bottom()));
      a.set(6, Value(hit->zone.right()));
      a.set(7, Value(hit->index));
    } else {
      // On a miss the same six arguments are cleared to NIL, so values from an earlier hit are not
      // taken for new ones.
      for (std::size_t i = 2; i <= 7; ++i) a.set(i, Value());
    }
    return Value(hit.has_value());
  });
  r.add("H_MOVERW", [](Args& a) { return Value(H_MOVERW(a[0])); });
  r.add("H_MSETACTIVE", [](Args& a) { return Value(H_MSETACTIVE(a[0], flag_of(a, 1), int_of(a, 2))); });
  r.add("H_MMWIN", [](Args& a) { return Value(H_MMWIN(a[0], a[1])); });
  r.add("H_MEXIT", [](Args& a) { return Value(H_MEXIT(a[0])); });
  r.add("H_ROW24MZONES", [](Args&) { return Value(H_ROW24MZONES()); });
  r.add("H_BLD24MZONES", [](Args& a) {
    H_BLD24MZONES(a[0], a[1]);
    // Hands back the window it was given, so the call can stand inside a larger expression.
    return a[0];
  });
  r.add("H_PMESSMZONE", [](Args& a) {
    H_PMESSMZONE(a[0]);
    return Value();
  });
}

// The three message calls share one shape: a text and an optional wait, where leaving the wait out
// differs from passing 0.
void register_messages(xb::Registry& r) {
  r.add("H_MESHLP", [](Args& a) { return Value(H_MESHLP(a.str(0), wait_of(a, 1))); });
  r.add("H_MESWAR", [](Args& a) { return Value(H_MESWAR(a.str(0), wait_of(a, 1))); });
  r.add("H_MESERR", [](Args& a) { return Value(H_MESERR(a.str(0), wait_of(a, 1))); });
  r.add("H_BEEPKEY", [](Args& a) { return Value(H_BEEPKEY(a.logical(0))); });
  r.add("H_BEEPWAR", [](Args& a) { return Value(H_BEEPWAR(a.logical(0))); });
  r.add("H_BEEPERR", [](Args& a) { return Value(H_BEEPERR(a.logical(0))); });
  r.add("H_MESQRY", [](Args& a) {
    // A local copy, because H_MESQRY reads its default from the string and then overwrites it.
    std::string answer = a.str(2);
    const bool answered = H_MESQRY(a.str(0), a.str(1), answer);
    // Stored after Esc as well: with default "N", Esc pressed at once returns false and leaves "N"
    // in argument 2. Only the return value tells whether the question was answered.
    a.set(2, Value(answer));
    return Value(answered);
  });
  r.add("H_GETPARAM", [](Args& a) {
    // Argument 0 is both input and output. The edited copy is stored back whether or not it was
    // accepted, so an expression must test the result before using the value.
    Value value = a[0];
    const bool accepted = H_GETPARAM(value, a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    a.set(0, value);
    return Value(accepted);
  });
  r.add("H_SETBAT", [](Args& a) { return Value(H_SETBAT(a[0], a[1], a[2])); });
  r.add("H_GETBAT", [](Args& a) {
    // All three arguments are outputs; what the caller passed in them is not read and is
    // overwritten even when the result is false.
    Value batch, stop, block;
    const bool on = H_GETBAT(&batch, &stop, &block);
    a.set(0, batch);
    a.set(1, stop);
    a.set(2, block);
    return Value(on);
  });
  r.add("H_MESBAT", [](Args& a) { return H_MESBAT(a.str(0)); });
  r.add("H_ERRBAT", [](Args&) { return Value(H_ERRBAT()); });
}

// The constructors pass their arguments on in order and return the new record, which an expression
// can then change or run.
void register_menus(xb::Registry& r) {
  r.add("H_NEWMENUBAR", [](Args& a) {
    return H_NEWMENUBAR(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  r.add("H_NEWBCMD", [](Args& a) { return H_NEWBCMD(a[0], a[1], a[2], a[3]); });
  r.add("H_NEWPULLDOWN", [](Args& a) {
    return H_NEWPULLDOWN(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  r.add("H_NEWBUTTON", [](Args& a) {
    return H_NEWBUTTON(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  r.add("H_NEWPCMD", [](Args& a) { return H_NEWPCMD(a[0], a[1], a[2], a[3]); });
  r.add("H_NEWOPTIONS", [](Args& a) {
    return H_NEWOPTIONS(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  r.add("H_NEWMESSAGE", [](Args& a) { return H_NEWMESSAGE(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7]); });
  r.add("H_HLPMENU", [](Args& a) {
    H_HLPMENU(a[0]);
    return Value();
  });
  r.add("H_MESSAGES", [](Args& a) {
    // A missing start counts as 1. start is a variable because its value after the call is written
    // back to argument 1, while the return value carries the last number.
    int start = static_cast<int>(a[1].int_or(1));
    const int last = H_MESSAGES(a[0], start);
    a.set(1, Value(start));
    return Value(last);
  });
  r.add("H_PMESSAGES", [](Args& a) {
    const int chosen = H_PMESSAGES(a[0], static_cast<int>(a[1].int_or(1)));
    // The choice is returned and also stored as the next start: beginning at 1 and choosing 3
    // leaves 3 in argument 1, so a repeated call with the same variable opens on 3.
    a.set(1, Value(chosen));
    return Value(chosen);
  });
}

}  // namespace

// A new group has to be called from here, otherwise its names never reach the registry and
// expressions cannot find them.
void register_ui_functions(xb::Registry& r) {
  register_windows(r);
  register_coordinates(r);
  register_palettes(r);
  register_text(r);
  register_keys(r);
  register_input(r);
  register_mouse(r);
  register_messages(r);
  register_menus(r);
  form::register_form_functions(r);
  register_list_window_functions(r);
  register_memo_window_functions(r);
  browse::register_browse_functions(r);
  register_pop_up_tool_functions(r);
}

}  // namespace ui
