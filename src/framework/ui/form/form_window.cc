// The form window: its constructor, the creation step that shows the items
// and the destroy step that puts the fields back to client coordinates.
#include "framework/ui/form/form.h"
#include "framework/ui/form/help.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/state.h"
#include "framework/ui/keys.h"
#include "framework/ui/mouse.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"

namespace ui::form {

namespace {

constexpr const char* kEnterHelp = "Enter      - Terminare (numai pe ultimul cimp)";
constexpr const char* kCtrlWHelp = "Ctrl W     - Terminare";
constexpr const char* kF1Help = "F1         - Ajutor: completare cimp";

// Adds the deltas, which may be negative, to every GET. Items are counted from 1, and those that
// are not GETs give null and stay as they are.
void shift_gets(const Value& items, int rows, int cols) {
  for (int i = 1; i <= item_count(items); ++i) {
    if (xb::Get* g = get_at(items, i)) {
      g->row += rows;
      g->col += cols;
    }
  }
}

// Replaces the window's zones with the close mark and the button bar. The ids are the strings the
// key loop compares, so an id changed here must change there too.
void add_form_zones(Window& w) {
  w.put(Window::kZones, Value(xb::make_array()));
  add_close_mark_zone(w);
  auto buttons = xb::make_array();
  auto button = [&](const char* id, const char* label) {
    buttons->items.push_back(make_record({Value(id), Value(label)}));
  };
  button("?", "Help");
  button("h", "F1");
  button("f", "Fx");
  button("A", "|<");
  button("u", "<");
  button("d", ">");
  button("Z", ">|");
  // Left out where the key loop also refuses to paste.
  if (!ui_state().linux_edition) button("P", "Lipire");
  button("S", "Enter");
  if (!w.has('x')) button("x", "Esc");
  H_BLD24MZONES(w.zones(), Value(buttons));
}

// Turns the GETs' client coordinates into screen ones by adding the window's origin: row 2 in a
// window with origin row 5 becomes 7. Each run must be paired with destroy, or the offsets add up.
Value create(std::span<const Value> args) {
  Window w(args[0]);
  const Value items = w.items();
  const int row0 = w.num(Window::kOriginRow), col0 = w.num(Window::kOriginCol);
  for (int i = 1; i <= item_count(items); ++i) {
    const Value& item = element(items, static_cast<std::size_t>(i));
    if (is_say_item(item)) {
      show_say_item(item, row0, col0);
      continue;
    }
    xb::Get* g = get_at(items, i);
    if (!g) continue;
    apply_status_colors(*g);
    g->row += row0;
    g->col += col0;
    const GetCargo cargo = GetCargo::of(*g);
    // Stored before the display, so the field first appears with its initial value.
    if (cargo.initial().is_block()) g->var_put(xb::eval(cargo.initial(), {}));
    g->display();
  }
  // A form with nothing to edit gets "x" in its type. This must come before the zones are built,
  // since "x" drops the Esc button.
  if (last_editable(items) == 0 && !w.has('X') && !w.has('x')) w.put(Window::kType, Value(w.type() + "x"));
  add_form_zones(w);
  return Value();
}

// Takes the origin off again (7 back to 2), so the same items can be shown in another window.
Value destroy(std::span<const Value> args) {
  const Window w(args[0]);
  shift_gets(w.items(), -w.num(Window::kOriginRow), -w.num(Window::kOriginCol));
  return Value();
}

}  // namespace

Value H_NEWGETWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                     const Value& right, const Value& title, const Value& palette, const Value& items,
                     const Value& state) {
  // The "g" is added only if the type lacks it.
  const std::string kind_type = type.find('g') == std::string::npos ? type + "g" : type;
  const Value st = state.deref().is_array() ? state.deref() : make_record({Value(1)});
  Window w(H_NEWWINDOW(kind_type, top, left, bottom, right, title, palette, items, st,
                       native([](std::span<const Value> a) { return H_READ(a[0]); })));
  w.put(Window::kKindData, make_record({Value()}));
  // The form's keys are appended to those the window already has. All three end it with true.
  auto& exits = w.exit_keys().arr().items;
  exits.push_back(Key::make(Value(xb::key::kEnter), kEnterHelp, returning(Value(true))).value());
  exits.push_back(Key::make(Value(xb::key::kCtrlW), kCtrlWHelp, returning(Value(true))).value());
  exits.push_back(Key::make(Value(xb::key::kLeftDouble), "", returning(Value(true))).value());
  // The first function key must already exist: only its action is replaced. Both help actions look
  // up the active window when pressed instead of keeping this one.
  Key(element(w.func_keys(), 1)).set_action(native([](std::span<const Value>) {
    form_help(active_window());
    return Value();
  }));
  w.func_keys().arr().items.push_back(Key::make(Value(xb::key::kF1), kF1Help, native([](std::span<const Value>) {
                                                  field_help(active_window());
                                                  return Value();
                                                })).value());
  w.put(Window::kCreate2, native(create));
  w.put(Window::kDestroy, native(destroy));
  return w.value();
}

bool GET_MOVE_RC(const Value& window, int rows, int cols) {
  shift_gets(Window(window).items(), rows, cols);
  return true;
}

Value H_SETNEXTGET(const Value& get) {
  Window w = active_or_end();
  const Value items = w.items();
  // Read before the plan changes, as the result is the former plan. A negative index is raised to
  // 0 before the cast, where it would become a huge number.
  const Value before = element(items, static_cast<std::size_t>(std::max(0.0, w.data_at(1).num_or(0))));
  if (xb::Get* g = xb::get_of(get)) {
    // A GET that is not among the form's items has index 0 and leaves the plan alone.
    if (const int index = index_of(items, g)) w.set_data_at(1, Value(index));
  }
  return xb::get_of(before) ? before.deref() : Value();
}

// Passing NIL reads the plan without changing it. Identity counts, not equal contents, and a null
// GET gives false without needing an active window.
bool is_next_get(const xb::GetPtr& g) { return g && xb::get_of(H_SETNEXTGET(Value())) == g.get(); }

}  // namespace ui::form
