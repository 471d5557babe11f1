// The screen, keyboard and mouse routines offered to stored expressions.
#include "xbase/functions.h"

#include "xbase/runtime.h"
#include "xbase/term/alert.h"
#include "xbase/term/get.h"
#include "xbase/term/image_value.h"
#include "xbase/term/keys.h"
#include "xbase/term/memoedit.h"
#include "xbase/term/output.h"
#include "xbase/term/term.h"

namespace xb {

namespace {

int int_arg(const Args& a, std::size_t i, int fallback) { return static_cast<int>(a[i].int_or(fallback)); }

// INKEY's wait: NIL (or anything not a number) no wait, 0 for ever.
std::optional<double> wait_arg(const Args& a, std::size_t i) {
  if (!a[i].is_number()) return std::nullopt;
  const double w = a[i].num();
  // A negative wait is treated as no wait, while 0 has to pass through because it means waiting
  // for ever.
  if (w < 0) return std::nullopt;
  return w;
}

// Without a number the mask is -1, which has every bit set and stays distinct from an explicit 0.
int mask_arg(const Args& a, std::size_t i) { return a[i].is_number() ? static_cast<int>(a[i].num()) : -1; }

// A box frame argument: 1 single, 2 double, a text of its own; else single.
std::string frame_arg(const Value& v) {
  if (v.is_string()) return v.str();
  if (v.is_number() && v.num() == 2) return std::string(kFrameDouble);
  return std::string(kFrameSingle);
}

// Each routine fetches the screen when it is called, so nothing is bound to a screen at
// registration. Those marked Pure only report state; routines that change something are registered
// without the mark.
void register_screen(Registry& r) {
  r.add("MAXROW", [](Args&) { return Value(screen().max_row()); }, Purity::Pure);
  r.add("MAXCOL", [](Args&) { return Value(screen().max_col()); }, Purity::Pure);
  r.add("ROW", [](Args&) { return Value(screen().row()); }, Purity::Pure);
  r.add("COL", [](Args&) { return Value(screen().col()); }, Purity::Pure);
  r.add("SETPOS", [](Args& a) {
    Screen& s = screen();
    // A missing coordinate keeps its present value: from row 2, column 10, SETPOS(5) goes to row
    // 5, column 10.
    s.set_pos(int_arg(a, 0, s.row()), int_arg(a, 1, s.col()));
    return Value();
  });
  r.add("SETCURSOR", [](Args& a) {
    Screen& s = screen();
    // Read before the change, because the routine returns the old shape whether or not a new one
    // is given.
    const int previous = s.cursor();
    if (a[0].is_number()) {
      s.set_cursor(int_arg(a, 0, previous));
      // The setting is taken from the screen after the change, not from the argument, so both
      // agree on the shape in force.
      rt().settings.cursor = s.cursor();  // SET(_SET_CURSOR) reads it back
    }
    return Value(previous);
  });
  r.add("SETCOLOR", [](Args& a) {
    Screen& s = screen();
    const std::string previous = s.colors().to_string();
    if (a[0].is_string()) {
      // The text is applied to a copy of the current colours, which then replaces the set as a
      // whole. The standard colour is selected afterwards, so an earlier COLORSELECT does not
      // outlast a new SETCOLOR.
      ColorSet c = s.colors();
      c.apply(a[0].str());
      s.set_colors(c);
      s.select_color(kStandard);
      rt().settings.color = c.to_string();  // SET(_SET_COLOR) reads it back
    }
    return Value(previous);
  });
  r.add("COLORSELECT", [](Args& a) {
    screen().select_color(int_arg(a, 0, kStandard));
    return Value();
  });
  r.add("DEVPOS", [](Args& a) {
    dev_pos(int_arg(a, 0, 0), int_arg(a, 1, 0));
    return Value();
  });
  r.add("DEVOUT", [](Args& a) {
    dev_out(a[0], a.str(1));
    return Value();
  });
  r.add("DEVOUTPICT", [](Args& a) {
    dev_out_picture(a[0], a.str(1), a.str(2));
    return Value();
  });
  r.add("DISPOUT", [](Args& a) {
    disp_out(a[0], a.str(1));
    return Value();
  });
  r.add("DISPBOX", [](Args& a) {
    Screen& s = screen();
    const int top = int_arg(a, 0, 0), left = int_arg(a, 1, 0);
    // A missing bottom or right edge falls back to the top or left one, not to the edge of the
    // screen.
    s.box(top, left, int_arg(a, 2, top), int_arg(a, 3, left), frame_arg(a[4]), output_attr(a.str(5)));
    // Leaves the cursor just inside the frame: a box at row 2, column 5 puts it at row 3, column
    // 6.
    s.set_pos(top + 1, left + 1);
    return Value();
  });
  r.add("SCROLL", [](Args& a) {
    Screen& s = screen();
    // Without corners the region is the whole screen, and without amounts both shifts are 0.
    s.scroll(int_arg(a, 0, 0), int_arg(a, 1, 0), int_arg(a, 2, s.max_row()), int_arg(a, 3, s.max_col()),
             int_arg(a, 4, 0), int_arg(a, 5, 0), s.attr(kStandard));
    return Value();
  });
  r.add("DISPBEGIN", [](Args&) {
    screen().disp_begin();
    return Value();
  });
  r.add("DISPEND", [](Args&) {
    // The count has to be lowered before the flush, so that the flush runs with this DISPBEGIN
    // already closed.
    screen().disp_end();
    term().flush();
    return Value();
  });
  r.add("DISPCOUNT", [](Args&) { return Value(screen().disp_count()); }, Purity::Pure);
  r.add("SAVESCREEN", [](Args& a) {
    Screen& s = screen();
    return image_value(s.save(int_arg(a, 0, 0), int_arg(a, 1, 0), int_arg(a, 2, s.max_row()), int_arg(a, 3, s.max_col())));
  });
  r.add("RESTSCREEN", [](Args& a) {
    Screen& s = screen();
    // A fifth argument that is not a saved image leaves the screen untouched.
    if (const ScreenImage* image = image_of(a[4])) {
      const int top = int_arg(a, 0, 0), left = int_arg(a, 1, 0);
      // Missing edges come from the size of the image: 3 rows restored at row 10 end at row 12.
      // The edges are inclusive, hence the + 1 when they are turned back into a height and width.
      const int bottom = int_arg(a, 2, top + image->rows() - 1), right = int_arg(a, 3, left + image->cols() - 1);
      s.restore(top, left, *image, bottom - top + 1, right - left + 1);
    }
    return Value();
  });
  r.add("TONE", [](Args& a) {
    term().tone(a.num(0, 440), a.num(1, 1));
    return Value();
  });
}

void register_keyboard(Registry& r) {
  r.add("INKEY", [](Args& a) { return Value(keyboard().inkey(wait_arg(a, 0), mask_arg(a, 1))); });
  r.add("NEXTKEY", [](Args& a) { return Value(keyboard().next_key(mask_arg(a, 0))); });
  r.add("LASTKEY", [](Args&) { return Value(keyboard().last_key()); }, Purity::Pure);
  r.add("HB_SETLASTKEY", [](Args& a) {
    Keyboard& k = keyboard();
    const int previous = k.last_key();
    // Anything but a number leaves the last key alone, so the call can be used just to read it.
    if (a[0].is_number()) k.set_last_key(int_arg(a, 0, previous));
    return Value(previous);
  });
  auto stuff = [](Args& a) {
    keyboard().stuff(a[0]);
    return Value();
  };
  r.add("KEYBOARD", stuff);
  r.add("__KEYBOARD", stuff);
  r.add("HB_KEYPUT", [](Args& a) {
    Keyboard& k = keyboard();
    const Value& v = a[0];
    if (v.is_array()) {
      // Items are queued in array order, numbers as key codes and strings as text. Other items,
      // nested arrays among them, are skipped.
      for (const Value& item : v.arr().items) {
        if (item.is_number()) k.put(static_cast<int>(item.num()));
        if (item.is_string()) k.put_text(item.str());
      }
    } else if (v.is_number()) {
      k.put(static_cast<int>(v.num()));
    } else if (v.is_string()) {
      k.put_text(v.str());
    }
    return Value();
  });
  auto clear = [](Args&) {
    keyboard().clear();
    return Value();
  };
  r.add("HB_KEYCLEAR", clear);
  r.add("__CLEARTYPEAHEAD", clear);
  r.add("SETKEY", [](Args& a) {
    const int code = int_arg(a, 0, 0);
    // Tests the number of arguments and not for NIL, so that an explicit NIL as second argument
    // still reaches set_key instead of turning the call into a query.
    if (a.count() < 2) return keyboard().key_block(code);
    return keyboard().set_key(code, a[1]);
  });
  r.add("SETEVENTMASK", [](Args& a) {
    int& mask = rt().settings.event_mask;
    // A copy is needed here, since mask is a reference to the setting and is overwritten below.
    const int previous = mask;
    if (a[0].is_number()) mask = int_arg(a, 0, previous) & key::kMaskAll;
    return Value(previous);
  });
}

void register_mouse(Registry& r) {
  r.add("MPRESENT", [](Args&) { return Value(term().terminal().has_mouse()); }, Purity::Pure);
  r.add("MROW", [](Args&) { return Value(keyboard().mouse_row()); }, Purity::Pure);
  r.add("MCOL", [](Args&) { return Value(keyboard().mouse_col()); }, Purity::Pure);
  r.add("MLEFTDOWN", [](Args&) { return Value(keyboard().left_down()); }, Purity::Pure);
  r.add("MRIGHTDOWN", [](Args&) { return Value(keyboard().right_down()); }, Purity::Pure);
  r.add("MSETCURSOR", [](Args& a) {
    Keyboard& k = keyboard();
    const bool previous = k.mouse_visible();
    // Only a logical changes the visibility; any other argument makes this a plain query.
    if (a[0].is_logical()) k.set_mouse_visible(a[0].logical());
    return Value(previous);
  });
  r.add("MSHOW", [](Args&) {
    keyboard().set_mouse_visible(true);
    return Value();
  });
  r.add("MHIDE", [](Args&) {
    keyboard().set_mouse_visible(false);
    return Value();
  });
  r.add("MSETPOS", [](Args& a) {
    Keyboard& k = keyboard();
    // As with SETPOS, a missing coordinate keeps the present one.
    k.set_mouse_pos(int_arg(a, 0, k.mouse_row()), int_arg(a, 1, k.mouse_col()));
    return Value();
  });
}

void register_dialogs(Registry& r) {
  r.add("ALERT", [](Args& a) {
    std::vector<std::string> buttons;
    // If the second argument is not an array, alert receives an empty list of buttons.
    if (a[1].is_array()) {
      for (const Value& v : a[1].arr().items) buttons.push_back(display_text(v));
    }
    std::optional<double> wait;
    // Zero and negative times are passed on as no time limit at all.
    if (a[3].is_number() && a[3].num() > 0) wait = a[3].num();
    return Value(alert(display_text(a[0]), std::move(buttons), a.str(2), wait));
  });
  r.add("GETNEW", [](Args& a) {
    // Row and column default to the cursor; the other arguments are the block, the name, the
    // picture and the colour, in that order.
    return Value(std::static_pointer_cast<Object>(make_get(static_cast<int>(a[0].int_or(screen().row())),
                                                           static_cast<int>(a[1].int_or(screen().col())), a[2],
                                                           a.str(3), a.str(4), a.str(5))));
  });
}

}  // namespace

void register_terminal_functions(Registry& r) {
  register_screen(r);
  register_keyboard(r);
  register_mouse(r);
  register_dialogs(r);
  register_memoedit(r);
}

}  // namespace xb
