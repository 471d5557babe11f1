/*
 * Lays out, paints and runs a horizontal bar of commands that run an action or drop a list of
 * options. The constructor hangs native functions on the window: one computes the columns and
 * rows, two draw from them and build the mouse zones, and one runs the key loop. They share the
 * window's kind data, for positions and the link to an attached browse, and its state, which holds
 * the chosen command and the option last chosen in a pull-down. The key loop takes one key per
 * pass, from the keyboard or mouse, from a pull-down that just ended, or the previous key once
 * more, and the first matching rule handles it. The order of those rules therefore decides the
 * behaviour.
 */
#include "framework/ui/menu_bar.h"

#include <algorithm>

#include "framework/ui/drivers.h"
#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr int kShiftF1 = -10;
// Wait passed to next_loop_key. When the loop gets key 0 in an attached bar whose highlight block
// has run, it repaints the browse.
constexpr double kIdleTick = 1.0 / 3.0;
constexpr const char* kHelpAccept = "Shift F1-ajutor, ENTER-acceptare, ESC-revenire";
constexpr const char* kHelpMenu = "Shift F1-ajutor, ENTER-meniu, ESC-revenire";

// Slots of the window's kind data, counted from 1. The first three are worked out by geometry and
// emptied by clear_data; the last two come from attach_bar and stay. H_NEWMENUBAR sizes the array
// by kRepaint, so that one has to remain the last.
enum Data : std::size_t { kColumns = 1, kRow, kAnyHighlight, kBrowse, kRepaint };

int command_count(const Window& w) { return static_cast<int>(length(w.items())); }
BCmd command(const Window& w, int i) { return BCmd(element(w.items(), static_cast<std::size_t>(i))); }
// Gives 0 while geometry has not stored the columns.
int column_of(const Window& w, int i) { return static_cast<int>(element(w.data_at(kColumns), static_cast<std::size_t>(i)).num_or(0)); }
int command_row(const Window& w) { return static_cast<int>(w.data_at(kRow).num_or(w.top() + 1)); }

// The width a command is painted in: its text, or up to the right border
// for the last command of a framed bar.
int painted_width(const Window& w, int i) {
  const int len = static_cast<int>(command(w, i).text().size());
  // With the right border at 40 and the last command at column 30, a 5-character text is painted
  // 10 wide, columns 30 to 39, so the highlight reaches the border without overwriting it.
  if (w.framed() && i == command_count(w)) return std::max(w.right() - column_of(w, i), len);
  return len;
}

// An index outside the list is ignored. H_SETCOLOR returns the slot in force before, which is put
// back at the end so that the caller's colour survives.
void paint_command(const Window& w, int i, bool current) {
  if (i < 1 || i > command_count(w)) return;
  xb::Screen& s = xb::screen();
  const int slot = H_SETCOLOR(current ? kSelected : kNormal);
  s.put(command_row(w), column_of(w, i), H_PADR(Value(command(w, i).text()), painted_width(w, i)), s.attr());
  H_SETCOLOR(slot);
}

// Places the commands side by side with one column between them for the separator. With left 0 and
// texts of 4 and 6 characters, the commands start at columns 1 and 6, the separator falls on 5 and
// the right border can be no less than 12.
Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  const int count = command_count(w);
  const bool titled = !w.title().empty();
  const int top = w.at(Window::kTop).is_number() ? w.top() : 1;
  const bool has_left = w.at(Window::kLeft).is_number();
  int left = has_left ? w.left() : 0;
  auto columns = xb::make_array();
  int col = left + 1, end = left + 1;
  bool any_highlight = false;
  for (int i = 1; i <= count; ++i) {
    columns->items.emplace_back(col);
    end = col + static_cast<int>(command(w, i).text().size());
    col = end + 1;
    any_highlight = any_highlight || command(w, i).on_highlight().is_block();
  }
  int right;
  // Without a given left the bar is centred. In the same example on a screen whose last column is
  // 79, e is 12, left becomes (79 - 12 - 1) / 2 = 33 and right 45. A bar too wide for the screen
  // starts at column 0.
  if (!has_left) {
    const int e = end - left;
    left = std::max((s.max_col() - e - 1) >= 0 ? (s.max_col() - e - 1) / 2 : (s.max_col() - e - 2) / 2, 0);
    right = left + e;
    // The columns were computed from left 0, so they are shifted by the final left; here 1 and 6
    // become 34 and 39.
    for (Value& c : columns->items) c = Value(static_cast<int>(c.num()) + left);
  } else {
    // A given right border may widen the bar but cannot cut the last command.
    right = std::max(w.at(Window::kRight).is_number() ? w.right() : 0, end);
  }
  // The height follows from the title, and a given bottom is not used. From top 1, a plain bar
  // takes rows 1 to 3 with the commands on 2; a titled one takes rows 1 to 5, with the rule on 3
  // and the commands on 4.
  w.set_rect(top, left, top + (titled ? 4 : 2), right);
  w.set_data_at(kColumns, Value(columns));
  w.set_data_at(kRow, Value(top + (titled ? 3 : 1)));
  w.set_data_at(kAnyHighlight, Value(any_highlight));
  // The stored choice may come from a longer list, so it is brought into range before anything is
  // painted.
  w.set_state_at(1, Value(clamp_index(w.state_at(1), static_cast<std::size_t>(count))));
  if (!w.state_at(2).is_number()) w.set_state_at(2, Value(1));
  return Value();
}

// Takes the box characters and the junctions as optional second and third arguments. The junctions
// are read by position: 0 top, 1 right, 2 bottom, 3 left. With fewer than four of them, neither
// the title rule's ends nor the separators are drawn.
Value frame(std::span<const Value> args) {
  Window w(args[0]);
  const std::string box = args.size() > 1 ? args[1].str_or(std::string(kBox)) : std::string(kBox);
  const std::string junctions = args.size() > 2 ? args[2].str_or(std::string(kPlainJunctions)) : std::string(kPlainJunctions);
  xb::Screen& s = xb::screen();
  s.box(w.top(), w.left(), w.bottom(), w.right(), box, s.attr());
  const bool titled = !w.title().empty();
  if (titled && junctions.size() >= 4) {
    s.put(w.top() + 2, w.left(), static_cast<unsigned char>(junctions[3]), s.attr());
    s.put(w.top() + 2, w.right(), static_cast<unsigned char>(junctions[1]), s.attr());
  }
  const int slot = H_SETCOLOR(kBorder);
  for (int i = 2; i <= command_count(w) && junctions.size() >= 4; ++i) {
    // The separator stands in the free column just before the command, which is why the loop
    // starts at the second one.
    const int c = column_of(w, i) - 1;
    s.put(command_row(w), c, kVertical, s.attr());
    s.put(w.bottom(), c, static_cast<unsigned char>(junctions[2]), s.attr());
    // Under a title the separator starts at the title rule instead of the top border.
    s.put(titled ? w.top() + 2 : w.top(), c, static_cast<unsigned char>(junctions[0]), s.attr());
  }
  H_SETCOLOR(slot);
  return Value();
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  // A fresh array, so that painting again does not pile up zones. The reference taken below must
  // come after this line, or it would point into the old array.
  w.put(Window::kZones, Value(xb::make_array()));
  const int current = clamp_index(w.state_at(1), static_cast<std::size_t>(command_count(w)));
  auto& zones = w.zones().arr().items;
  for (int i = 1; i <= command_count(w); ++i) {
    paint_command(w, i, i == current);
    const int col = column_of(w, i);
    // The zone covers the row above and the row below the command too, so a click on the frame
    // line counts. An empty text still gets a zone one column wide.
    zones.push_back(MouseZone::make("M", command_row(w) - 1, col, command_row(w) + 1,
                                    col + std::max(painted_width(w, i), 1) - 1, Value(i))
                        .value());
  }
  // Where Enter ends the bar, a click does as well; a mouse key the caller has already defined
  // keeps its own action.
  if (find_key(w.exit_keys(), xb::key::kEnter).valid()) {
    add_exit_key_if_missing(w, xb::key::kLeftDouble, "", returning(Value(true)));
    add_exit_key_if_missing(w, xb::key::kLeftDown, "", returning(Value(true)));
  }
  add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
  w.put(Window::kHelpRow, Value(kHelpAccept));
  return Value();
}

// Empties only what geometry computes. The attachment to a browse and the choice kept in the state
// are left for the next run.
Value clear_data(std::span<const Value> args) {
  Window w(args[0]);
  for (std::size_t i : {kColumns, kRow, kAnyHighlight}) w.set_data_at(i, Value());
  return Value();
}

// What a pull-down dropped from the bar gave back.
struct Dropped {
  // In drop-on-move mode this can become the bar's own result; in demand mode anything but true
  // sends control back to the bar.
  Value result;
  int key = 0;
  bool by_mouse = false;     // it ended through a mouse event (hand-over "E")
  bool on_pulldown = false;  // the mouse was on one of its zones
};

// The pull-down of command `cmd`, placed under it and carrying copies of the
// bar's keys. In drop-on-move mode it also ends on Left, Right, a click and
// a mouse move; in demand mode it has a close mark and its own Esc.
Dropped drop(Window& bar, int cmd, bool demand, int bar_key) {
  const xb::Screen& s = xb::screen();
  const Value list = command(bar, cmd).action();
  std::size_t longest = 0;
  for (std::size_t i = 1; i <= length(list); ++i) longest = std::max(longest, PCmd(element(list, i)).text().size());
  const int width = static_cast<int>(longest) + (bar.framed() ? 4 : 0);
  const int col = column_of(bar, cmd);
  int left = col - 1;
  // Moves the pull-down left when it would pass the screen edge. With the last column at 79, a
  // command at column 70 and a width of 16, it would start at 69 and need 85 columns, so it starts
  // at 64 and ends on 79.
  if (col - 1 + width > s.max_col() + 1) left = s.max_col() + 1 - width;
  left = std::max(left, 0);
  // Leaves one row free under the bar, or two when the bar has room for a shadow.
  const int top = bar.bottom() + 2 + (bar.with_shadow_room(s.max_col()) ? 1 : 0);
  std::string type;
  for (char c : bar.type()) {
    if (c != 'b') type += c;
  }
  if (type.find('K') == std::string::npos) type += 'K';
  if (demand) type += 'X';
  // The pull-down opens on the option last chosen in this bar, brought into the range of the
  // present list. The record is kept here because the final choice is read back from it after the
  // run.
  const Value state = make_record({Value(clamp_index(bar.state_at(2), length(list)))});
  Window p(H_NEWPULLDOWN(type, Value(top), Value(left), Value(), Value(), Value(), bar.at(Window::kPaletteNumber),
                         list, state));
  p.set_data_at(3, bar.value());
  // Copies, because the keys added below belong to the pull-down alone; in the bar's own list they
  // would end the bar.
  p.put(Window::kExitKeys, copy_keys(bar.exit_keys()));
  p.put(Window::kFuncKeys, copy_keys(bar.func_keys()));
  if (Key help = find_key(p.func_keys(), kShiftF1); help.valid()) help.set_action(menu_help_action());
  const Value yes = returning(Value(true));
  Value result;
  if (!demand) {
    for (int code : {xb::key::kLeft, xb::key::kRight, xb::key::kLeftDown, xb::key::kMouseMove, xb::key::kLeftDouble}) {
      add_exit_key_if_missing(p, code, "", yes);
    }
    // When the mouse opened the pull-down, the bar zone under it is switched off for the length of
    // the popup and on again afterwards. The index is remembered because the mouse may have moved
    // by then.
    std::optional<int> quiet_zone;
    if (xb::key::is_mouse(bar_key)) {
      if (const auto hit = H_MZONE(bar.value(), "M")) {
        quiet_zone = hit->index;
        H_MSETACTIVE(bar.value(), false, hit->index);
      }
    }
    result = popup(p.value(), Value(), false);
    if (quiet_zone) H_MSETACTIVE(bar.value(), true, *quiet_zone);
  } else {
    // Replaces the Esc copied from the bar, whose action may give another result. The false
    // returned here is what the key loop reads as going back to the bar.
    SETXKEY(p.exit_keys(), H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire in bara de meniu", returning(Value(false))));
    if (find_key(p.exit_keys(), xb::key::kEnter).valid()) {
      add_exit_key_if_missing(p, xb::key::kLeftDown, "", yes);
      add_exit_key_if_missing(p, xb::key::kLeftDouble, "", yes);
    }
    add_exit_key_if_missing(p, xb::key::kMouseMove, "", yes);
    result = H_POPUPWINDOW(p.value());
  }
  const int option = static_cast<int>(element(state, 1).num_or(0));
  // A missing or zero choice leaves the option remembered earlier.
  if (option > 0) bar.set_state_at(2, Value(option));
  return Dropped{result, p.last_key(), p.hand_over() == "E", H_MZONE(p.value(), "").has_value()};
}

// Writes the bottom-row help for the highlighted command, so it has to be called again whenever
// the highlight moves or an action may have overwritten the row.
void show_help_text(const Window& w, bool drop_mode, bool attached) {
  if (drop_mode || H_MPRESENT()) return;
  const bool drops = command(w, clamp_index(w.state_at(1), length(w.items()))).drops();
  if (attached) {
    // The browse's kind data begins with its "filter row shown" flag.
    const bool filter_row = Window(w.data_at(kBrowse)).data_at(1).logical_or(false);
    H_MESHLP(std::string("Shift F1-ajutor, ") + (filter_row ? "F1-ajutor filtru, " : "") +
             (drops ? "ENTER-meniu, " : "ENTER-acceptare, ") + "ESC-revenire");
  } else {
    H_MESHLP(drops ? kHelpMenu : kHelpAccept);
  }
}

Value run(std::span<const Value> args) {
  Window w(args[0]);
  DocContext doc(w, "wmenubar");
  const int count = command_count(w);
  // Leaves before any command is looked up, since the code below relies on at least one.
  if (count == 0) {
    H_BEEPKEY(false);
    return Value(false);
  }
  const bool attached = bar_is_attached(w);
  // An attached bar, or one with highlight blocks, opens a pull-down only on Enter or a click. The
  // others drop it as soon as the command is highlighted.
  const bool drop_mode = !attached && !bar_has_highlight_blocks(w);
  const Window browse(w.data_at(kBrowse));
  int shown = clamp_index(w.state_at(1), static_cast<std::size_t>(count));
  // False means that the highlighted command has a block still waiting to run; a command without
  // one counts as done from the start.
  bool highlight_done = !command(w, shown).on_highlight().is_block();
  // What the highlighted command's block built still holds: nothing ran
  // since (no option, command or function key) that could change the record
  // or the catalog its items come from.
  bool built_holds = false;
  unsigned long built_after = 0;
  const auto highlight = [&](int i) {
    xb::eval(command(w, i).on_highlight(), {});
    built_holds = true;
    // Read after the block has run, so actions counted during the block itself do not make its
    // result look outdated.
    built_after = key_actions_run();
  };
  std::optional<int> again;  // the same key processed once more
  // These flags describe the key in hand. They are cleared when a new key is fetched, not when the
  // same key goes round through again, so a later pass still knows where the key came from.
  bool click_repeated = false;
  bool from_pulldown = false;
  bool pulldown_shown = false;
  Value pulldown_result;
  Hover hover;
  show_help_text(w, drop_mode, attached);
  const auto finish = [&](Value result) {
    // An attached bar gives the cursor shape back to the browse on the way out.
    if (attached && browse.valid()) xb::screen().set_cursor(browse.num(Window::kCursorShape));
    return result;
  };

  for (;;) {
    int cur = clamp_index(w.state_at(1), static_cast<std::size_t>(count));
    // The rules below mostly just store a new choice and continue; the repainting happens here, in
    // one place, and marks the new command's block as not yet run.
    if (cur != shown) {
      paint_command(w, shown, false);
      paint_command(w, cur, true);
      shown = cur;
      highlight_done = !command(w, cur).on_highlight().is_block();
      show_help_text(w, drop_mode, attached);
    }

    int key;
    if (again) {
      key = *again;
      again.reset();
    } else {
      click_repeated = false;
      from_pulldown = false;
      pulldown_shown = false;
      const BCmd current = command(w, cur);
      if (drop_mode && current.drops() && length(current.action()) > 0) {
        const int bar_key = w.last_key();
        Dropped d;
        for (;;) {
          d = drop(w, cur, false, bar_key);
          // Stops for a key, a mouse event that is not a click, a click on one of the bar's
          // commands or a click on the pull-down itself.
          if (!d.by_mouse || !is_click(d.key) || item_at_mouse(w) != 0 || d.on_pulldown) break;
          H_BEEPKEY(false);  // a click elsewhere: the same pull-down again
        }
        key = d.key;
        pulldown_shown = true;
        pulldown_result = d.result;
        // A mouse event outside the pull-down counts as the bar's own, so the rules below may
        // select another command with it.
        from_pulldown = !d.by_mouse || d.on_pulldown;
        w.put(Window::kLastKey, Value(key));
      } else {
        if (attached && browse.valid()) {
          // While the bar waits, the cursor stays where the browse left it.
          xb::screen().set_pos(browse.num(Window::kSavedRow), browse.num(Window::kSavedCol));
          w.put(Window::kFuncKeysAllowed, browse.at(Window::kFuncKeysAllowed));
        }
        key = next_loop_key(w, kIdleTick);
      }
    }

    if (is_click(key) && bar_button_at_mouse(w) == "x" && find_key(w.exit_keys(), xb::key::kEsc).valid()) {
      // The Esc button is the Esc key (on the main menu: the question
      // whether to end the program).
      key = xb::key::kEsc;
      w.put(Window::kLastKey, Value(key));
    }
    const bool mouse = xb::key::is_mouse(key);
    const bool click = is_click(key);
    const int under = mouse ? item_at_mouse(w) : 0;
    const std::string button = click ? bar_button_at_mouse(w) : std::string();
    const Key exit = find_key(w.exit_keys(), key);
    const bool in_set = H_INMULTIWINDOWL(w.value());

    // Reached with the Esc button only when the bar has no Esc exit key; otherwise the key was
    // already changed to Esc above.
    if (click && button == "x") return finish(Value(false));
    if (click && (button == "f" || button == "?")) {
      if (button == "f") {
        H_FX(w.value());
      } else {
        H_HLPMENU(w.value());
      }
      continue;
    }
    if (key == xb::key::kMouseMove && under != 0) {
      w.set_state_at(1, Value(under));
      continue;
    }
    if (click && under != 0 && !(under == cur && highlight_done) && command(w, under).on_highlight().is_block()) {
      // A click on a command whose highlight block builds what it offers
      // (a pull-down made for the highlighted record): the block runs
      // first, then the click is taken as on any other command.
      w.set_state_at(1, Value(under));
      paint_command(w, shown, false);
      paint_command(w, under, true);
      // Must be set together with the choice. Otherwise the next pass would see a change of
      // command, clear highlight_done and run the block a second time for the same click.
      shown = under;
      highlight_done = true;
      highlight(under);
      show_help_text(w, drop_mode, attached);
      again = key;
      continue;
    }
    // In drop-on-move mode choosing the command is enough, as the next pass drops it. Otherwise
    // the click goes round once more, so that the command is painted as current first, and
    // click_repeated then lets it through to the rule that opens the pull-down.
    if (click && under != 0 && command(w, under).drops() && !click_repeated) {
      w.set_state_at(1, Value(under));
      if (!drop_mode) {
        click_repeated = true;
        again = key;
      }
      continue;
    }
    if (key == xb::key::kRight || key == xb::key::kLeft) {
      // Wraps at both ends: with four commands, Right on 4 goes to 1 and Left on 1 goes to 4.
      w.set_state_at(1, Value(key == xb::key::kRight ? (cur >= count ? 1 : cur + 1) : (cur <= 1 ? count : cur - 1)));
      continue;
    }
    const int target = click && under != 0 ? under : cur;
    // Opens the pull-down on demand. It waits for highlight_done because the block may build the
    // very list to be opened; until then the key falls through to the rules that run the block and
    // repeat the key.
    if (!drop_mode && !from_pulldown && highlight_done && command(w, target).drops() &&
        (key == xb::key::kEnter || (click && under != 0))) {
      w.set_state_at(1, Value(target));
      // Still highlighted since its block ran, but something ran meanwhile
      // (an option, an F10 operation): the items are built again first.
      if (command(w, target).on_highlight().is_block() && (!built_holds || built_after != key_actions_run())) {
        highlight(target);
      }
      const Dropped d = drop(w, target, true, key);
      // The chosen option may have changed what the block built from, so the next opening builds
      // it again.
      built_holds = false;
      w.put(Window::kLastKey, Value(d.key));
      click_repeated = false;
      if (!d.result.logical_or(false)) continue;  // refused: back to the bar
      // The option's action may have changed the table (an add): the browse
      // shows it before the key goes round, whatever is typed ahead.
      if (attached) xb::eval(w.data_at(kRepaint), {});
      if (d.by_mouse && item_at_mouse(w) != 0) {
        w.set_state_at(1, Value(item_at_mouse(w)));  // the bar processes the event
        from_pulldown = false;
        again = d.key;
      } else if (d.by_mouse && !d.on_pulldown) {
        H_BEEPKEY(false);
      } else {
        // The repeated key is marked as the pull-down's, which keeps it from running an action
        // here and takes it to the exit-key rules with the pull-down's result.
        from_pulldown = true;
        pulldown_shown = true;
        pulldown_result = d.result;
        again = d.key;
      }
      continue;
    }
    if (from_pulldown && click && !exit.valid() && drop_mode) {
      // A click on an option of the dropped pull-down runs it, as Enter on
      // the option does; the click ended the pull-down (it is one of its
      // exit keys in drop-on-move mode), and left to the rules below it
      // would only give the invalid-key signal. The bar stays.
      const Value list = command(w, cur).action();
      const int option = clamp_index(w.state_at(2), length(list));
      xb::eval(PCmd(element(list, static_cast<std::size_t>(option))).action(), {});
      continue;
    }
    // Runs a plain command and keeps the bar open. Enter gets here only when it is not an exit
    // key; a click also does when the bar is in a multi-window set, even if the click is an exit
    // key.
    if (!from_pulldown && highlight_done &&
        ((key == xb::key::kEnter && !exit.valid()) || (click && under != 0 && (!exit.valid() || in_set)))) {
      w.set_state_at(1, Value(target));
      const Value action = command(w, target).action();
      if (action.is_block()) {
        built_holds = false;
        const Value r = xb::eval(action, {});
        // Only an explicit false ends the bar; an empty or other result does not.
        if (r.is_logical() && !r.logical()) return finish(Value(false));
        // What the action changed is shown at once, and the bottom row is
        // the bar's again (the action's messages no longer hold).
        if (attached) xb::eval(w.data_at(kRepaint), {});
        show_help_text(w, drop_mode, attached);
      }
      continue;
    }
    if (exit.valid() && !mouse && !from_pulldown && !highlight_done) {
      // An exit key typed before the highlighted command's block ran: the
      // block runs first (it builds what the command offers), then the key
      // is taken again; Enter then opens the pull-down it built.
      highlight_done = true;
      highlight(cur);
      again = key;
      continue;
    }
    if (exit.valid() && (!mouse || from_pulldown)) {
      return finish(pulldown_shown ? pulldown_result : xb::eval(exit.action(), {}));
    }
    // A mouse exit counts only over a command or where H_MMWIN finds the window. The pull-down's
    // result is used only while the mouse is still on the command it belongs to; for another
    // command the key's own block decides.
    if (exit.valid() && mouse && (under != 0 || H_MMWIN(Value(), w.value()) != 0)) {
      w.set_hand_over("E");
      if (under != 0) w.set_state_at(1, Value(under));
      return finish(pulldown_shown && under == cur ? pulldown_result : xb::eval(exit.action(), {}));
    }
    // An attached bar does not take Home and End; they go on to the rule that hands unused keys
    // back to the caller.
    if (!attached && (key == xb::key::kHome || key == xb::key::kEnd)) {
      w.set_state_at(1, Value(key == xb::key::kHome ? 1 : count));
      continue;
    }
    // The block runs only once a key other than a move arrives, or key 0 does. Left and Right were
    // handled above, so passing quickly over several commands does not run each one's block.
    if (!highlight_done) {
      highlight_done = true;
      highlight(cur);
      again = key;
      continue;
    }
    if (key == 0 && attached) {
      xb::eval(w.data_at(kRepaint), {});
      continue;
    }
    // A key the attached bar has no use for ends the run with an empty value and stays as the last
    // key, for the caller to act on.
    if (attached && key != 0) {
      w.put(Window::kLastKey, Value(key));
      if (mouse) w.set_hand_over("E");
      return finish(Value());
    }
    if (key == xb::key::kMouseMove) {
      hover.on_move(w);
    } else if (key != 0) {
      H_BEEPKEY(false);
    }
  }
}

}  // namespace

// The action is either a block, which the bar runs, or a list of options, which it drops.
Value H_NEWBCMD(const Value& text, const Value& action, const Value& reserved, const Value& on_highlight) {
  return make_record({text, action, reserved, on_highlight});
}

Value H_NEWMENUBAR(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& commands,
                   const Value& state) {
  const std::string kind_type = type.find('b') == std::string::npos ? type + "b" : type;
  const Value st = state.deref().is_array() ? state.deref() : make_record({Value(1), Value(1)});
  Window w(H_NEWWINDOW(kind_type, top.is_number() ? top : Value(1), left, bottom, right, title, palette, commands,
                       st, native(run)));
  // This replaces the whole kind data, so attach_bar can only be called after the bar is made.
  w.put(Window::kKindData, Value(xb::make_array(kRepaint)));
  // Relies on H_NEWWINDOW having put the Esc key first among the exit keys and the help key first
  // among the function keys.
  Key(element(w.exit_keys(), 1)).set_help("Esc        - Revenire fara selectie");
  Key(element(w.func_keys(), 1)).set_action(menu_help_action());
  w.put(Window::kFrameBlock, native(frame));
  // The frame and paint functions read the columns and the row stored here, so geometry has to run
  // before both.
  w.put(Window::kCreate1, native(geometry));
  w.put(Window::kCreate2, native(paint));
  w.put(Window::kDestroy, native(clear_data));
  return w.value();
}

// The bar counts as attached once browse is an array. The repaint block is evaluated without
// arguments.
void attach_bar(const Value& bar, const Value& browse, const Value& repaint) {
  Window w(bar);
  w.set_data_at(kBrowse, browse);
  w.set_data_at(kRepaint, repaint);
}

bool bar_is_attached(const Window& bar) { return bar.data_at(kBrowse).is_array(); }

void repaint_attached_browse(const Window& bar) {
  if (bar_is_attached(bar)) xb::eval(bar.data_at(kRepaint), {});
}

// Looks at the commands themselves and not at the flag geometry stores, so the answer also holds
// before the window is created.
bool bar_has_highlight_blocks(const Window& bar) {
  for (std::size_t i = 1; i <= length(bar.items()); ++i) {
    if (BCmd(element(bar.items(), i)).on_highlight().is_block()) return true;
  }
  return false;
}

// Runs what the state points to: with {2, 3}, the third option of the second command if that one
// drops a list, otherwise the second command itself. The indexes are not brought into range here,
// so they must fit the present lists. Without a block the result is true.
Value run_chosen_command(const Window& bar) {
  const BCmd cmd(element(bar.items(), static_cast<std::size_t>(bar.state_at(1).num_or(1))));
  Value action = cmd.action();
  if (cmd.drops()) action = PCmd(element(action, static_cast<std::size_t>(bar.state_at(2).num_or(1)))).action();
  return action.is_block() ? xb::eval(action, {}) : Value(true);
}

}  // namespace ui
