/*
 * Carries a window through its life: H_NEWWINDOW builds the record, H_CREATEWINDOW saves the
 * screen beneath and paints it, H_ACTWINDOW makes it the one active window, H_RUNWINDOW evaluates
 * its run block, H_DEACTWINDOW returns it to the created state and H_DESTROYWINDOW puts the screen
 * back. Each step checks the life state or the active flag first. The window's slots hold what one
 * step leaves for the next, and UiState holds the active or remembered window. Blocks stored in
 * the slots let window kinds add their own painting at fixed points.
 */
#include "framework/ui/window.h"

#include "framework/services/end.h"
#include "framework/ui/guards.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "framework/ui/text.h"
#include "framework/ui/texts.h"
#include "xbase/runtime.h"
#include "xbase/term/image_value.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr const char* kEscHelp = "Esc        - Abandonare";
constexpr const char* kShiftF1Help = "Shift F1   - Ajutor documentatie si taste";

// The saved area's extent: the rectangle, with one more row and column for
// flag "O" when the right edge is before the last column.
struct Extent {
  int top, left, bottom, right;
};

// Saving and restoring both compute the rectangle here, so they agree only while the window's
// bounds and flags stay unchanged. With shadow room, rows 5 to 10 and columns 10 to 40 become 5 to
// 11 and 10 to 41.
Extent saved_extent(const Window& w) {
  const int extra = w.with_shadow_room(xb::screen().max_col()) ? 1 : 0;
  return {w.top(), w.left(), w.bottom() + extra, w.right() + extra};
}

// A slot that holds no block is skipped, so a window kind fills only those it needs.
void run_slot(const Window& w, Window::Slot s) {
  if (w.at(s).is_block()) xb::eval(w.at(s), {w.value()});
}

// Evaluates the frame block without testing it, so callers check framed() first.
void run_frame(const Window& w, std::string_view junctions) {
  xb::eval(w.at(Window::kFrameBlock), {w.value(), Value(std::string(kBox)), Value(std::string(junctions)),
                                       Value(std::string(kPlainJunctions))});
}

// The help row when the window is activated: the bottom bar when a mouse is
// usable and the window has an active bar button, else what deactivation
// saved (a row image) or the window's help text.
void show_help_row(const Window& w) {
  if (H_MPRESENT() && has_active_bar_button(w)) {
    H_PMESSMZONE(w.zones());
    return;
  }
  const Value& help = w.at(Window::kHelpRow);
  if (const xb::ScreenImage* image = xb::image_of(help)) {
    xb::Screen& s = xb::screen();
    s.restore(s.max_row(), 0, *image);
  } else if (help.is_string() && !help.str().empty()) {
    H_MESHLP(help.str());
  }
}

void set_cursor_shape(int shape) {
  xb::Screen& s = xb::screen();
  s.set_cursor(shape);
  bool& insert = xb::rt().settings.insert;
  // Keeps the insert setting in step with the cursor: the insert shape turns it on, the normal
  // shape turns it off, and other shapes leave it alone.
  if ((shape == xb::kCursorInsert && !insert) || (shape == xb::kCursorNormal && insert)) insert = !insert;
}

}  // namespace

// Callers put no return after this call, so their checks rely on H_END not coming back.
void misuse(const char* message) { services::H_END(2, std::string(message)); }

Value native(std::function<Value(std::span<const Value>)> fn) { return Value(xb::make_block(std::move(fn))); }

Value returning(Value v) {
  return native([v](std::span<const Value>) { return v; });
}

// Only builds the record; nothing is drawn until H_CREATEWINDOW.
Value H_NEWWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                  const Value& right, const Value& title, const Value& palette, const Value& items,
                  const Value& state, const Value& run) {
  Window w = Window::make();
  w.put(Window::kType, Value(type));
  w.put(Window::kTop, top);
  w.put(Window::kLeft, left);
  w.put(Window::kBottom, bottom);
  w.put(Window::kRight, right);
  w.put(Window::kTitle, title);
  Value palette_id = palette;
  if (palette_id.is_nil() || (palette_id.is_string() && palette_id.str().empty())) {
    // Without a palette, the type's flags choose one and the first match wins: a type with both
    // "H" and "W" gets HELP. With none of the three letters the palette stays as given.
    for (auto [letter, name] : {std::pair{'H', "HELP"}, std::pair{'W', "WARNING"}, std::pair{'E', "ERROR"}}) {
      if (w.has(letter)) {
        palette_id = Value(name);
        break;
      }
    }
  }
  w.put(Window::kPalette, palette_id);
  w.put(Window::kColorSlot, Value(static_cast<int>(kNormal)));
  w.put(Window::kCursorShape, Value(0));
  w.put(Window::kExitKeys, Value(xb::make_array({Key::make(Value(27), kEscHelp, returning(Value(false))).value()})));
  w.put(Window::kFuncKeys,
        Value(xb::make_array({Key::make(Value(-10), kShiftF1Help, window_help_action()).value()})));
  w.put(Window::kItems, items);
  w.put(Window::kState, state);
  w.set_life(kNew);
  // Missing arguments get the standard box and junctions, so the block can also be evaluated with
  // the window alone.
  w.put(Window::kFrameBlock, native([](std::span<const Value> a) {
          FRAMEWINDOW(a[0], a.size() > 1 ? a[1].str() : std::string(kBox),
                      a.size() > 2 ? a[2].str() : std::string(kPlainJunctions));
          return Value();
        }));
  w.put(Window::kRun, run);
  w.put(Window::kHandOver, Value(""));
  return w.value();
}

// Draws in whatever colour is current, so the caller selects the border colour first.
void FRAMEWINDOW(const Value& value, std::string_view box, std::string_view junctions) {
  Window w(value);
  xb::Screen& s = xb::screen();
  const xb::Attr attr = s.attr();
  s.box(w.top(), w.left(), w.bottom(), w.right(), box, attr);
  // The title takes the row below the top edge and its rule the next one, so the side junctions
  // belong at top + 2. They are taken from positions 3 (left) and 1 (right) of the text, which
  // must therefore have at least four characters.
  if (!w.title().empty() && w.kind() != 's' && junctions.size() >= 4) {
    s.put(w.top() + 2, w.left(), static_cast<unsigned char>(junctions[3]), attr);
    s.put(w.top() + 2, w.right(), static_cast<unsigned char>(junctions[1]), attr);
  }
  // The mark covers the three columns before the corner: 37 to 39 when the right edge is 40.
  if (H_MEXIT(value)) s.put(w.top(), w.right() - 3, " X ", attr);
}

namespace {

// The parent a window takes on creation: the remembered window, unless that
// is the window itself or has it among its own parents (a window created
// again after it ran); then the parent it had, or none. A window never
// holds itself through its parents.
Value parent_for(const Window& w, const Value& remembered) {
  const auto leads_back = [&w](Value p) {
    // The depth limit ends the walk even if the parents form a ring that does not include this
    // window.
    for (int depth = 0; p.is_array() && depth < 1000; ++depth) {
      if (p.same_shared(w.value())) return true;
      p = Window(p).at(Window::kParent);
    }
    return false;
  };
  // If B was created while A was remembered, B's parent is A. Creating A again while B is
  // remembered would close a ring, so A keeps the parent it had.
  if (!leads_back(remembered)) return remembered;
  const Value& had = w.at(Window::kParent);
  return leads_back(had) ? Value() : had;
}

}  // namespace

void H_CREATEWINDOW(const Value& value) {
  xb::CallFrame frame("H_CREATEWINDOW");
  Window w(value);
  if (w.life() != kNew) misuse("Fereastra este deja creata !");
  UiState& st = ui_state();
  xb::Screen& s = xb::screen();
  ScreenDevice device;
  const int shape = s.cursor(), row = s.row(), col = s.col();
  s.set_cursor(xb::kCursorNone);

  w.put(Window::kParent, parent_for(w, st.window));
  w.put(Window::kLastKey, Value());
  w.put(Window::kFuncKeysAllowed, Value());
  w.put(Window::kSavedDevice, Value());

  const Value& id = w.at(Window::kPalette);
  int palette = id.is_number() ? static_cast<int>(id.num()) : H_PALETTENUMBER(id);
  // Numbers are brought into the loaded range: with 8 palettes, 12 becomes 8 and 0 becomes 1. With
  // none loaded the number is 0.
  if (id.is_number()) palette = palette_count() == 0 ? 0 : std::clamp(palette, 1, palette_count());
  w.put(Window::kPaletteNumber, Value(palette));
  // Kept so that creating a window leaves the colours of the one now active as they were.
  const int previous_palette = st.palette, previous_slot = st.color_slot;
  select_palette_and_slot(palette, kNormal);

  // Runs before the extent is computed, so bounds this block changes still count; whatever it
  // draws there becomes part of the saved area.
  run_slot(w, Window::kCreate1);

  const Extent e = saved_extent(w);
  // Must come before the first painting, because this image is what H_DESTROYWINDOW puts back.
  w.put(Window::kSavedArea, xb::image_value(s.save(e.top, e.left, e.bottom, e.right)));
  if (w.kind() != 's') {
    s.fill(w.top(), w.left(), w.bottom(), w.right(), ' ', s.attr());
    s.set_pos(w.top(), w.left());
  }
  if (w.framed()) {
    H_SETCOLOR(kBorder);
    run_frame(w, creating_junctions());
  }
  // Finds where the content begins. A framed, titled window with top 5, left 10 and right 40 has
  // its title on row 6, 29 columns wide, the rule on row 7, and its origin at row 8, column 11.
  int origin_row = w.framed() ? w.top() + 1 : w.top();
  const int origin_col = w.framed() ? w.left() + 1 : w.left();
  const int width = w.framed() ? w.right() - w.left() - 1 : w.right() - w.left() + 1;
  if (!w.title().empty()) {
    H_SETCOLOR(kTitleColor);
    s.put(origin_row, origin_col, H_PADC(Value(w.title()), width), s.attr());
    if (w.framed()) {
      H_SETCOLOR(kBorder);
      s.fill(origin_row + 1, origin_col, origin_row + 1, origin_col + width - 1, kLine, s.attr());
      origin_row += 2;
    } else {
      origin_row += 1;
    }
  }
  H_SETCOLOR(w.num(Window::kColorSlot));
  s.set_pos(origin_row, origin_col);
  // The position is stored twice: deactivation overwrites the saved one with the cursor's place,
  // while the origin stays.
  w.put(Window::kSavedRow, Value(origin_row));
  w.put(Window::kSavedCol, Value(origin_col));
  w.put(Window::kOriginRow, Value(origin_row));
  w.put(Window::kOriginCol, Value(origin_col));

  // By now the frame, the title and the origin are in place and the content colour is selected, so
  // the block can paint the contents directly.
  run_slot(w, Window::kCreate2);

  select_palette_and_slot(previous_palette, previous_slot);
  s.set_cursor(shape);
  // A hidden cursor is not moved back; its position stays where the painting left it.
  if (shape != xb::kCursorNone) s.set_pos(row, col);
  w.set_life(kCreated);
}

void H_ACTWINDOW(const Value& value) {
  xb::CallFrame frame("H_ACTWINDOW");
  Window w(value);
  UiState& st = ui_state();
  if (w.life() != kCreated) misuse("Fereastra nu poate fi activata !");
  if (st.active) misuse("Exista deja o fereastra activa !");
  // The window is marked active before any of its blocks run, so a block that asks for
  // active_window() gets this one.
  w.set_life(kActive);
  st.window = w.value();
  st.active = true;
  xb::Runtime& r = xb::rt();
  const std::string old_device = r.settings.device;
  r.settings.device = "SCREEN";
  select_palette_and_slot(w.num(Window::kPaletteNumber), w.num(Window::kColorSlot));
  if (w.framed() && !w.has('-')) {
    H_SETCOLOR(kActiveBorder);
    run_frame(w, kPlainJunctions);
    H_SETCOLOR(w.num(Window::kColorSlot));
  }
  show_help_row(w);
  run_slot(w, Window::kActivate);
  const int shape = w.num(Window::kCursorShape);
  set_cursor_shape(shape);
  // The first activation lands on the origin, later ones where deactivation left the cursor. A
  // window with a hidden cursor is not positioned.
  if (shape != xb::kCursorNone && w.at(Window::kSavedRow).is_number() && w.at(Window::kSavedCol).is_number()) {
    xb::screen().set_pos(w.num(Window::kSavedRow), w.num(Window::kSavedCol));
  }
  if (w.has('W')) {
    H_BEEPWAR(false);
  } else if (w.has('E')) {
    H_BEEPERR(false);
  }
  // An empty slot marks the first activation since creation or since a return to the parent: the
  // caller's device is remembered and SCREEN stays on. On later activations the slot keeps that
  // first device, and the current setting is put back.
  if (w.at(Window::kSavedDevice).is_nil()) {
    w.put(Window::kSavedDevice, Value(old_device));
  } else {
    r.settings.device = old_device;
  }
}

Value active_window() {
  const UiState& st = ui_state();
  return st.active ? st.window : Value();
}

Value remembered_window() { return ui_state().window; }

bool window_is_active() { return ui_state().active; }

Window active_or_end() {
  if (!ui_state().active) misuse("Nu exista fereastra activa !");
  return Window(ui_state().window);
}

Value H_RUNWINDOW() {
  xb::CallFrame frame("H_RUNWINDOW");
  const Window w = active_or_end();
  const Value& run = w.at(Window::kRun);
  return run.is_block() ? xb::eval(run, {w.value()}) : Value();
}

Value H_DEACTWINDOW(bool return_to_parent, bool no_wait_message) {
  xb::CallFrame frame("H_DEACTWINDOW");
  UiState& st = ui_state();
  // With no active window this answers NIL quietly, unlike active_or_end.
  if (!st.active) return Value();
  Window w(st.window);
  xb::Runtime& r = xb::rt();
  std::string device = r.settings.device;
  r.settings.device = "SCREEN";
  // Runs first, so the colour slot, cursor and help row saved below include what the block
  // changed.
  run_slot(w, Window::kDeactivate);
  xb::Screen& s = xb::screen();
  w.put(Window::kColorSlot, Value(st.color_slot));
  w.put(Window::kCursorShape, Value(s.cursor()));
  w.put(Window::kSavedRow, Value(s.row()));
  w.put(Window::kSavedCol, Value(s.col()));
  if (w.framed() && !w.has('-')) {
    H_SETCOLOR(kBorder);
    run_frame(w, creating_junctions());
  }
  // Taken before the wait message overwrites the row; show_help_row brings the image back at the
  // next activation.
  w.put(Window::kHelpRow, xb::image_value(s.save(s.max_row(), 0, s.max_row(), s.max_col())));
  if (!no_wait_message) H_MESHLP(text_of("H_MESWAIT"));
  w.set_life(kCreated);
  st.active = false;
  // Returning makes the parent the remembered window and gives back the device from before the
  // first activation. Otherwise this window stays remembered and becomes the parent of the next
  // one created.
  if (return_to_parent) {
    const Value& saved = w.at(Window::kSavedDevice);
    if (saved.is_string()) device = saved.str();
    w.put(Window::kSavedDevice, Value());
    st.window = w.at(Window::kParent);
  }
  s.set_cursor(xb::kCursorNone);
  r.settings.device = device;
  return w.value();
}

void repaint_under(const Value& value, const std::function<void()>& paint) {
  Window w(value);
  const xb::ScreenImage* saved = xb::image_of(w.at(Window::kSavedArea));
  if (saved == nullptr) {
    paint();
    return;
  }
  // A copy, so that it does not depend on the slot while paint runs or when the slot is replaced
  // below.
  const xb::ScreenImage under = *saved;
  xb::Screen& s = xb::screen();
  const Extent e = saved_extent(w);
  const int rows = e.bottom - e.top + 1, cols = e.right - e.left + 1;
  const xb::ScreenImage shown = s.save(e.top, e.left, e.bottom, e.right);
  // Uncovers the screen beneath, lets paint draw on it, saves the result as the new area under the
  // window, and then puts the window's own picture back. Destroying the window later therefore
  // shows what was painted.
  s.restore(e.top, e.left, under, rows, cols);
  paint();
  w.put(Window::kSavedArea, xb::image_value(s.save(e.top, e.left, e.bottom, e.right)));
  s.restore(e.top, e.left, shown, rows, cols);
}

void H_DESTROYWINDOW(const Value& value) {
  xb::CallFrame frame("H_DESTROYWINDOW");
  Window w(value.is_nil() ? ui_state().window : value);
  if (w.life() != kCreated) misuse("Fereastra nu poate fi distrusa !");
  w.set_life(kNew);
  // The block runs while the window is still on the screen; the saved area goes back afterwards.
  run_slot(w, Window::kDestroy);
  if (const xb::ScreenImage* image = xb::image_of(w.at(Window::kSavedArea))) {
    const Extent e = saved_extent(w);
    xb::screen().restore(e.top, e.left, *image, e.bottom - e.top + 1, e.right - e.left + 1);
  }
  // Cleared so that the window can be created again from the start. The parent is left in place,
  // as parent_for may need it then.
  for (Window::Slot s : {Window::kSavedRow, Window::kSavedCol, Window::kSavedDevice, Window::kSavedArea,
                         Window::kHelpRow}) {
    w.put(s, Value());
  }
}

}  // namespace ui
