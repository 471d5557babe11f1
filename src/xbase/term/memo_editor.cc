/*
 * Runs the memo editor's key loop on a text buffer and lets a user function step in.
 * run_memo_editor builds a MemoRun, whose init asks the user function for its first instructions
 * and whose edit paints, reads a key and routes it until exit is set. A key goes to base, which
 * applies it, or first to the user function, whose result handle carries out. The state sits in
 * the shared MemoEditor, while the clipboard is shared by successive editors.
 */
#include "xbase/term/memo_editor.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "xbase/names.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/term/text_unfold.h"

namespace xb {

namespace {

namespace key = xb::key;

constexpr int kEditKeys[] = {key::kDown,      key::kUp,        key::kLeft,     key::kRight,     key::kCtrlLeft,
                             key::kCtrlRight, key::kHome,      key::kEnd,      key::kCtrlHome,  key::kCtrlEnd,
                             key::kPgUp,      key::kPgDn,      key::kCtrlPgUp, key::kCtrlPgDn,  key::kEnter,
                             key::kEnter,     key::kDel,       key::kBackspace, key::kCtrlBackspace, key::kTab,
                             key::kShiftTab};
constexpr int kConfigurableKeys[] = {key::ctrl('n'), key::ctrl('y'), key::ctrl('t'), key::ctrl('b'), key::ctrl('w'),
                                     key::kCtrlEnter};
// Entry 0 is a placeholder because key::alt is not constexpr and cannot fill this table;
// extended_keys puts the real code, 273, into a copy.
constexpr int kExtendedKeys[] = {0 /* Alt W, see below */, key::ctrl('a'), key::ctrl('c'),   key::ctrl('v'),
                                 key::kShiftIns,          key::ctrl('x'), key::kShiftDown,  key::kShiftUp,
                                 key::kShiftDel,          key::kShiftRight, key::kShiftLeft, key::kShiftEnd,
                                 key::kShiftHome};
constexpr int kMouseKeys[] = {key::kLeftUp, key::kWheelUp, key::kWheelDown};

bool in_set(std::span<const int> set, int k) { return std::find(set.begin(), set.end(), k) != set.end(); }

std::vector<int> extended_keys() {
  std::vector<int> keys(std::begin(kExtendedKeys), std::end(kExtendedKeys));
  keys[0] = key::alt('W');
  return keys;
}

Value key_array(std::span<const int> keys) {
  auto a = make_array();
  for (int k : keys) a->items.emplace_back(k);
  return Value(a);
}

void memo_editor_beep() { term().tone(150, 1); }

// Reading tests get and writing tests set, each on its own, so install both or neither: with one
// missing, a cut and the next paste would use different places.
struct MemoClipboard {
  std::function<std::string()> get;
  std::function<void(const std::string&)> set;
  std::string own;
};

MemoClipboard& memo_clipboard() {
  static MemoClipboard c;
  return c;
}

std::string clipboard_get() {
  const MemoClipboard& c = memo_clipboard();
  return c.get ? c.get() : c.own;
}

void clipboard_set(const std::string& text) {
  MemoClipboard& c = memo_clipboard();
  if (c.set) {
    c.set(text);
  } else {
    c.own = text;
  }
}

// The editor object the user function receives; it holds the editor
// weakly, so a user function that keeps it keeps no ring alive.
class MemoEditorObject : public Object {
 public:
  // The name is copied, so XUSERFUNCTION and EXISTUDF still answer after the editor has gone.
  explicit MemoEditorObject(const std::shared_ptr<MemoEditor>& e) : editor_(e), user_function_(e->user_function) {}
  std::string class_name() const override { return "TMEMOEDITOR"; }
  Value send(std::string_view message, std::span<const Value> args) override {
    const std::string m = upper_name(message);
    if (m == "XUSERFUNCTION") return user_function_.empty() ? Value() : Value(user_function_);
    if (m == "EXISTUDF") return Value(!user_function_.empty());
    if (m == "AEDITKEYS") return key_array(kEditKeys);
    if (m == "AASCIIKEYS") {
      std::vector<int> ascii;
      for (int c = 32; c <= 255; ++c) ascii.push_back(c);
      return key_array(ascii);
    }
    if (m == "ACONFIGURABLEKEYS") return key_array(kConfigurableKeys);
    if (m == "AMOUSEKEYS") return key_array(kMouseKeys);
    if (m == "AEXTKEYS") return key_array(extended_keys());
    // The lock holds the editor while it answers. Once it has gone, these messages go to
    // Object::send like unknown ones.
    if (const std::shared_ptr<MemoEditor> e = editor_.lock()) {
      if (m == "ROW") return Value(e->buffer.row + 1);
      if (m == "COL") return Value(e->buffer.col + 1);
      if (m == "CHANGED") return Value(e->buffer.changed);
      if (m == "GETTEXT") return Value(buffer_text(e->buffer));
    }
    return Object::send(message, args);
  }

  std::shared_ptr<MemoEditor> editor() const { return editor_.lock(); }

 private:
  std::weak_ptr<MemoEditor> editor_;
  std::string user_function_;
};

struct MemoRun {
  std::shared_ptr<MemoEditor> e;
  Value object;

  TextBuffer& b() { return e->buffer; }
  bool has_udf() const { return !e->user_function.empty(); }

  // CallUdf: the screen cursor is kept across the call.
  int call_udf(int mode) {
    Screen& s = screen();
    const int row = s.row(), col = s.col();
    const Value r = call(e->user_function, {Value(mode), Value(b().row + 1), Value(b().col), object});
    s.set_pos(row, col);
    // A result that is not a number counts as the default action. The clamp keeps the cast
    // defined: 1e300 becomes 1000000, which handle ignores.
    return r.is_number() ? static_cast<int>(std::clamp(r.num(), -1e6, 1e6)) : kUdfDefault;
  }

  // The base editor.
  void base(int k) {
    TextBuffer& t = b();
    if (k == key::ctrl('w')) {
      e->saved = e->editing;
      e->exit = true;
      return;
    }
    if (k == key::kEsc) {
      e->exit = true;
      return;
    }
    if (k == key::alt('W') || memo_key_set(k) == MemoKeySet::kMouse) return;
    if (k == key::ctrl('a')) {
      select_all(t);
      keep_in_view(t);
      return;
    }
    if (clipboard_key(t, k)) return;
    if (k == key::kIns) {
      if (!e->editing) return;
      t.insert = !t.insert;
      // Kept in the settings too, so the next MEMOEDIT starts in the same mode.
      rt().settings.insert = t.insert;
      return;
    }
    if (e->vertical_scroll && (k == key::kUp || k == key::kDown)) {
      // The text moves under a cursor that keeps its screen row.
      const int by = k == key::kUp ? -1 : 1;
      const int last = static_cast<int>(t.lines.size()) - 1;
      if (t.row + by < 0 || t.row + by > last) {
        memo_editor_beep();
        return;
      }
      // Row and top move together: on Down, row 10 with top 5 becomes row 11 with top 6, still
      // five lines below the window's edge. With top at 0, Up moves just the cursor.
      t.row += by;
      t.top = std::max(0, t.top + by);
      t.selecting = false;
      keep_in_view(t);
      return;
    }
    const KeyEffect r = e->editing ? edit_key(t, k) : view_key(t, k);
    if (r == KeyEffect::Refused || (e->editing && beyond_line_length(t))) memo_editor_beep();
  }

  // Ctrl C copies; in edit mode Ctrl X and Shift Del cut, Ctrl V and Shift
  // Ins paste (replacing a selection).
  bool clipboard_key(TextBuffer& t, int k) {
    // True means the key belongs here and base is done with it, even if nothing happened, as with
    // a cut in view mode.
    if (k == key::ctrl('c')) {
      if (t.selecting) clipboard_set(selected_text(t));
      return true;
    }
    const bool cut = k == key::ctrl('x') || k == key::kShiftDel;
    const bool paste = k == key::ctrl('v') || k == key::kShiftIns;
    if (!cut && !paste) return false;
    if (!e->editing) return true;
    if (cut && t.selecting) {
      clipboard_set(selected_text(t));
      erase_selection(t);
    }
    if (paste) insert_text(t, clipboard_get());
    keep_in_view(t);
    return true;
  }

  bool taken_by_udf(int k) const {
    return has_udf() && std::find(e->udf_keys.begin(), e->udf_keys.end(), k) != e->udf_keys.end();
  }

  // HandleUdf.
  void handle(int k, int result, bool edited) {
    // When edited is true, base has had the key or there is none to apply, so it must not run
    // again. Results 34, 35, 100 and 101 still work then; those standing for a character or a key
    // are ignored.
    const MemoKeySet set = memo_key_set(k);
    switch (result) {
      case kUdfDefault:
        // Esc (27) and Ins (22) lie below 32 and need naming. kNone matches nothing here, so a 0
        // from an idle call has no effect.
        if (!edited && ((k >= 32 && k <= 255) || k == key::alt('W') || k == key::ctrl('w') ||
                        set == MemoKeySet::kExtended || k == key::kEsc || k == key::kIns || set == MemoKeySet::kMouse)) {
          base(k);
        }
        return;
      case kUdfIgnore: return;
      case kUdfData:
        // Unlike the default action, this leaves out Ctrl W and the mouse keys: a Ctrl W claimed
        // through udf_keys ends the edit on 0 but not on 33.
        if (!edited && ((k >= 32 && k <= 255) || set == MemoKeySet::kExtended || k == key::kEsc || k == key::kIns)) {
          base(k);
        }
        return;
      case kUdfWrap: set_wrap(b(), !b().wrap); return;
      case kUdfScroll: e->vertical_scroll = !e->vertical_scroll; return;
      case kUdfWordRight: edit_or_view(key::kCtrlRight); return;
      case kUdfBottomEnd:
        unfold_all(b());
        b().row = static_cast<int>(b().lines.size()) - 1;
        b().col = static_cast<int>(b().lines.back().size());
        keep_in_view(b());
        return;
      case kUdfNothing: return;
      default: break;
    }
    if (edited) return;
    // Results 1 to 31 are characters, not key codes, so 5 is not taken as Up. Ctrl letters (513 to
    // 538) and extended keys go to base; a value such as 65 does nothing.
    if (result >= 1 && result <= 31) {
      if (e->editing) type_character(b(), static_cast<char>(result));
    } else if ((result >= key::ctrl('a') && result <= key::ctrl('z')) ||
               memo_key_set(result) == MemoKeySet::kExtended) {
      base(result);
    }
  }

  void edit_or_view(int k) {
    if (e->editing) {
      edit_key(b(), k);
    } else {
      view_key(b(), k);
    }
  }

  int changed_mode() { return b().changed ? 2 : 1; }

  void init() {
    if (!has_udf()) return;
    // Bounded: a user function that never gives 0 does not hang the editor.
    for (int i = 0; i < 256 && !e->exit; ++i) {
      const int r = call_udf(3);
      if (r == kUdfDefault) break;
      handle(key::kNone, r, false);
    }
  }

  void edit() {
    Screen& s = screen();
    Keyboard& kb = keyboard();
    if (has_udf() && kb.next_key() == 0) {
      // The first idle call comes before this editor read any key: the last
      // key is still the one that opened it (a form's Ctrl W, say), which
      // the user function must not take as its own.
      kb.set_last_key(key::kNone);
      handle(key::kNone, call_udf(0), false);
    }
    while (!e->exit) {
      s.set_cursor(e->editing && b().insert ? kCursorInsert : kCursorNormal);
      paint_buffer(b(), e->top, e->left, s.attr(), s.attr(1));
      const int k = kb.inkey(e->dragging ? 0.05 : 0.0);
      if (k == key::kNone && e->dragging) {
        if (!has_udf()) {
          e->dragging = false;
          continue;
        }
        kb.set_last_key(key::kNone);
        // There is no key to apply, hence edited is true; the function can still move the cursor
        // with 100 or 101.
        handle(key::kNone, call_udf(1), true);
        continue;
      }
      // A block set on the key comes before udf_keys and the editor, and uses the key up.
      if (const Value hook = kb.key_block(k); hook.is_block()) {
        eval(hook, {Value(procname(0)), Value(procline(0)), Value("")});
        continue;
      }
      if (taken_by_udf(k)) {
        handle(k, call_udf(changed_mode()), false);
        continue;
      }
      const MemoKeySet set = memo_key_set(k);
      const bool known = set == MemoKeySet::kEdit || set == MemoKeySet::kAscii || set == MemoKeySet::kConfigurable ||
                         set == MemoKeySet::kExtended;
      // Known keys are applied first and the user function hears of them below. Ins and Esc are
      // applied directly when there is no user function; otherwise its result decides, through
      // handle.
      if (known || (!has_udf() && (k == key::kIns || k == key::kEsc))) {
        base(k);
      } else if (has_udf() && ((k < 0 || k > 255) || (k == key::kIns && e->editing) || k == key::kEsc)) {
        handle(k, call_udf(changed_mode()), false);  // KeyboardHook
        continue;
      }
      if (has_udf() && (known || k == key::kF1)) {
        const bool waiting = kb.next_key() != 0;
        // An 'a' with no key queued reports mode 0; with another key waiting it reports 1 or 2 by
        // the changed flag. Ctrl Y, being configurable, reports 1 even if the text changed.
        const int mode = !waiting && set != MemoKeySet::kConfigurable && k != key::kF1 ? 0
                         : set == MemoKeySet::kConfigurable                           ? 1
                                                                                      : changed_mode();
        // A known key has been through base, so edited is true. After Ctrl W this call still takes
        // place before the loop sees exit.
        handle(k, call_udf(mode), true);
      }
    }
  }
};

}  // namespace

// The order of the tests matters: Ctrl Backspace is 127, inside the ASCII range, and counts as an
// edit key because that table comes first.
MemoKeySet memo_key_set(int k) {
  if (in_set(kEditKeys, k)) return MemoKeySet::kEdit;
  if (in_set(kConfigurableKeys, k)) return MemoKeySet::kConfigurable;
  if (k >= 32 && k <= 255) return MemoKeySet::kAscii;
  // Code 0 matches the placeholder in kExtendedKeys and must give kNone, or handle would pass an
  // idle call's 0 on to base.
  if (k == key::alt('W') || in_set(kExtendedKeys, k)) return k == 0 ? MemoKeySet::kNone : MemoKeySet::kExtended;
  if (in_set(kMouseKeys, k)) return MemoKeySet::kMouse;
  return MemoKeySet::kNone;
}

std::shared_ptr<MemoEditor> memo_editor_of(const Value& object) {
  if (!object.is_object()) return nullptr;
  const auto* o = dynamic_cast<const MemoEditorObject*>(object.object().get());
  return o != nullptr ? o->editor() : nullptr;
}

void set_memo_clipboard(std::function<std::string()> get, std::function<void(const std::string&)> set) {
  MemoClipboard& c = memo_clipboard();
  c.get = std::move(get);
  c.set = std::move(set);
}

Value memo_editor_object(const std::shared_ptr<MemoEditor>& e) { return Value(ObjectPtr(std::make_shared<MemoEditorObject>(e))); }

// Needs a fresh MemoEditor: exit and saved are not reset here, and with exit already set no key
// would be read.
bool run_memo_editor(const std::shared_ptr<MemoEditor>& e) {
  // Must come before the object is made, since that copies the name and EXISTUDF answers from the
  // copy.
  if (!e->user_function.empty() && !rt().registry->find(e->user_function)) e->user_function.clear();
  MemoRun run{e, memo_editor_object(e)};
  Screen& s = screen();
  const int shape = s.cursor();
  // Being a destructor, this restores the cursor shape even when an exception leaves the user
  // function.
  struct CursorBack {
    Screen& s;
    int shape;
    ~CursorBack() { s.set_cursor(shape); }
  } cursor_back{s, shape};
  run.init();
  run.edit();
  return e->saved;
}

}  // namespace xb
