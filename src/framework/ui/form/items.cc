/*
 * Finds, counts and paints the entries of a form's item list, and keeps colours and navigation
 * limits in step with field statuses. The searches go through get_at, which turns say items and
 * bad indexes into nullptr, so callers can step over them. A status change through H_SETGETSTATUS
 * recolours the field, redraws it if it stands in the active form and recomputes the first and
 * last field in the shared form state.
 */
#include "framework/ui/form/items.h"

#include "framework/ui/form/state.h"
#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/term.h"

namespace ui::form {

bool is_say_item(const Value& item) {
  const Value& v = item.deref();
  return v.is_array() && v.arr().size() == 4;
}

xb::Get* get_at(const Value& items, int index) {
  // The test comes before the cast to size_t, which would turn -1 into a huge index.
  if (index < 1) return nullptr;
  const Value& item = element(items, static_cast<std::size_t>(index));
  return is_say_item(item) ? nullptr : xb::get_of(item);
}

int item_count(const Value& items) { return static_cast<int>(length(items)); }

int index_of(const Value& items, const xb::Get* get) {
  if (!get) return 0;
  for (int i = 1; i <= item_count(items); ++i) {
    // Fields are matched by object address, so two GETs on the same variable stay distinct.
    if (get_at(items, i) == get) return i;
  }
  return 0;
}

namespace {

bool editable(const Value& items, int i) {
  xb::Get* g = get_at(items, i);
  return g && GetCargo::of(*g).status() != kSkipped;
}

}  // namespace

// With nothing editable the two ends cross: three skipped fields give first 4 and last 0, so no
// index lies between them.
int first_editable(const Value& items) {
  const int n = item_count(items);
  for (int i = 1; i <= n; ++i) {
    if (editable(items, i)) return i;
  }
  return n + 1;
}

int last_editable(const Value& items) {
  for (int i = item_count(items); i >= 1; --i) {
    if (editable(items, i)) return i;
  }
  return 0;
}

int next_field(const Value& items, int from) {
  const int n = item_count(items);
  // A negative start counts as 0, so the search begins at item 1. Skipped GETs are returned too;
  // the caller has to test the status.
  for (int i = std::max(from, 0) + 1; i <= n; ++i) {
    if (get_at(items, i)) return i;
  }
  return n + 1;
}

int prev_field(const Value& items, int from) {
  // The start is held to count + 1, so the end value of next_field leads back to the last item:
  // with five items, from 6 or from 9 both begin at 5.
  for (int i = std::min(from, item_count(items) + 1) - 1; i >= 1; --i) {
    if (get_at(items, i)) return i;
  }
  return 0;
}

int field_count(const Value& items) {
  int n = 0;
  for (int i = 1; i <= item_count(items); ++i) n += get_at(items, i) ? 1 : 0;
  return n;
}

void show_say_item(const Value& item, int origin_row, int origin_col) {
  const Value& say = item.deref();
  xb::Screen& s = xb::screen();
  // The block runs before the colour is switched, so a colour it sets does not reach the text
  // written below.
  const Value value = xb::eval(element(say, 3));
  const std::string picture = element(say, 4).str_or();
  const int slot = H_SETCOLOR(kNormal);
  s.put(origin_row + static_cast<int>(element(say, 1).num_or(0)), origin_col + static_cast<int>(element(say, 2).num_or(0)),
        xb::transform(value, picture), s.attr());
  H_SETCOLOR(slot);
}

void apply_status_colors(xb::Get& get) {
  const GetCargo c = GetCargo::of(get);
  const int status = c.status();
  // Blindness is tested first and hides the status colour, even on a skipped field.
  const int slot = c.blind()                                       ? kBlind
                   : status == kSkipped                            ? kLocked
                   : (status == kNotFilled || status == kInvalid) ? kSelected
                                                                   : kUnselected;
  get.concealed = c.blind();
  const std::string color = slot_colors(ui_state().palette, slot);
  // An empty palette entry leaves the old colours alone; otherwise "W/B" becomes "W/B,W/B".
  if (!color.empty()) get.color_spec = color + "," + color;
}

namespace {

// The form in the active window, or an invalid view.
Window active_form() {
  const Window w(active_window());
  return w.valid() && w.kind() == 'g' ? w : Window(Value());
}

// The first and last field of the form being run, computed again.
void recompute_ends() {
  const Window w = active_form();
  if (!w.valid()) return;
  FormState& st = form_state();
  st.first = first_editable(w.items());
  st.last = last_editable(w.items());
}

// Shown again only while it stands on the screen (a screen sets the
// statuses of its fields before their form is created).
void redisplay(xb::Get& g) {
  const Window w = active_form();
  if (w.valid() && index_of(w.items(), &g) != 0) g.display();
}

}  // namespace

// A status that is not a number makes this a query, or with `force` a repaint under the present
// status. Setting 3 on a field that already has 3 paints nothing unless forced.
Value H_SETGETSTATUS(const Value& get_value, const Value& status, bool no_display, bool force) {
  xb::Get* g = get_value.deref().is_nil() ? active_get() : xb::get_of(get_value);
  if (!g) return Value();
  GetCargo c = GetCargo::of(*g);
  const int before = c.status();
  if (status.is_number() && (static_cast<int>(status.num()) != before || force)) {
    c.set_status(static_cast<int>(status.num()));
    apply_status_colors(*g);
    if (!no_display) redisplay(*g);
  } else if (force) {
    apply_status_colors(*g);
    if (!no_display) redisplay(*g);
  }
  // A field that becomes skipped, or stops being so, can move the ends that the form loop compares
  // with on each move.
  recompute_ends();
  return Value(before);
}

int field_at(const Value& items, int row, int col) {
  for (int i = 1; i <= item_count(items); ++i) {
    xb::Get* g = get_at(items, i);
    if (!g || g->row != row || GetCargo::of(*g).status() == kSkipped) continue;
    const int width = static_cast<int>(xb::transform(g->var_get(), g->picture).size());
    // The right edge is exclusive: a text of width 5 at column 10 covers columns 10 to 14.
    if (col >= g->col && col < g->col + width) return i;
  }
  return 0;
}

}  // namespace ui::form
