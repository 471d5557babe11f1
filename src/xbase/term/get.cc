/*
 * Edits one variable in a field on the screen. The variable is reached only through a code block:
 * evaluated without arguments it reads, with one argument it writes. set_focus copies the value
 * into a buffer laid out by an edit mask, the editing methods change only that buffer, and assign
 * writes it back. read_get drives this: it takes keys, passes them to apply_key, and watches
 * exit_state to decide when to validate, store and leave. Positions are indexes into the buffer,
 * and the cursor normally moves between editable ones, skipping literals.
 */
#include "xbase/term/get.h"

#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/color.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace xb {

Get::Get(int r, int c, Value b, std::string n, std::string pic, std::string color)
    : row(r), col(c), name(std::move(n)), picture(std::move(pic)), color_spec(std::move(color)), block(std::move(b)) {
  // Evaluates the block at once, so it must be ready to run when the object is made. The early
  // mask lets has_editable_position answer before the field has focus.
  mask_ = make_edit_mask(picture, var_get());
}

Value Get::var_get() const { return eval(block); }

void Get::var_put(const Value& v) { eval(block, {v}); }

// ---- Focus and buffer ------------------------------------------------------

void Get::set_focus() {
  // Kept for as long as the field has focus: undo writes it back, and buffer_value takes the width
  // of a number from it.
  original_ = var_get();
  // The mask is rebuilt since the variable may have changed in type or length after construction.
  mask_ = make_edit_mask(picture, original_);
  buffer_ = mask_.buffer_of(original_);
  focus_ = true;
  changed_ = rejected_ = type_out_ = false;
  exit_state = GetExit::None;
  // Numbers, and fields with "@K", are blanked by the first accepted character; moving the cursor
  // first cancels that.
  clear_ = mask_.type == 'N' || mask_.has('K');
  date_run_ = -1;
  // With nothing editable first_editable gives -1, which becomes 0 to keep pos_ usable as an
  // index.
  pos_ = std::max(first_editable(), 0);
  offset_ = 0;
  display();
}

void Get::kill_focus() {
  // Cleared before the redraw so that display shows the variable's value and not the buffer.
  // Nothing is stored here; an edit that should last needs assign first.
  focus_ = false;
  clear_ = false;
  display();
}

void Get::assign() {
  if (focus_) var_put(buffer_value());
}

// Reads the variable again and drops the edit, whereas undo also writes the value from the start
// of focus back into the variable.
void Get::reset() {
  if (!focus_) return;
  mask_ = make_edit_mask(picture, var_get());
  buffer_ = mask_.buffer_of(var_get());
  pos_ = std::max(first_editable(), 0);
  changed_ = type_out_ = false;
  display();
}

void Get::undo() {
  if (!focus_) return;
  // The variable itself must be restored as well, because read_get may already have assigned a
  // value that the post block then refused.
  var_put(original_);
  buffer_ = mask_.buffer_of(original_);
  pos_ = std::max(first_editable(), 0);
  changed_ = type_out_ = false;
  display();
}

// Leaves the cursor and the changed flag alone. The new buffer has the mask's length again, so
// pos_ stays valid.
void Get::update_buffer() {
  if (!focus_) return;
  buffer_ = mask_.buffer_of(var_get());
  display();
}

Value Get::buffer_value() const { return mask_.value_of(buffer_, focus_ ? original_ : var_get()); }

// Takes a position counted from 1, so 5 becomes index 4. A position outside the buffer is ignored.
void Get::set_pos(int pos1) {
  const int p = pos1 - 1;
  if (p >= 0 && p < static_cast<int>(buffer_.size())) pos_ = p;
}

bool Get::has_editable_position() const {
  // Walks the mask and not the buffer, which may still be empty before the first focus.
  for (int p = 0; p < static_cast<int>(mask_.mask.size()); ++p) {
    if (mask_.editable(p)) return true;
  }
  return false;
}

int Get::width() const { return mask_.scroll > 0 ? mask_.scroll : static_cast<int>(buffer_.size()); }

// ---- Positions -------------------------------------------------------------

int Get::first_editable() const { return next_editable(-1); }

int Get::last_editable() const { return prev_editable(static_cast<int>(buffer_.size())); }

// Searches strictly after the given position, so -1 finds the first editable one. Returns -1 at
// the end, which callers must test before using it as an index.
int Get::next_editable(int from) const {
  for (int p = from + 1; p < static_cast<int>(buffer_.size()); ++p) {
    if (mask_.editable(p)) return p;
  }
  return -1;
}

int Get::prev_editable(int from) const {
  for (int p = std::min(from, static_cast<int>(buffer_.size())) - 1; p >= 0; --p) {
    if (mask_.editable(p)) return p;
  }
  return -1;
}

// Finds the last position that shifts together with this one. Literals end the run, except the
// commas of a number: in "999,999.99" a run from 0 reaches 6, while in the date "99.99.9999" it
// stops at 1.
int Get::run_end(int pos) const {
  int last = pos;
  for (int q = pos + 1; q < static_cast<int>(buffer_.size()); ++q) {
    if (mask_.editable(q)) {
      last = q;
    } else if (!(mask_.type == 'N' && mask_.mask[static_cast<std::size_t>(q)] == ',')) {
      break;
    }
  }
  return last;
}

void Get::set_buffer(std::string b) {
  // The flag is only ever raised here, and only for a real difference, so retyping the same
  // character does not cause a store.
  if (b != buffer_) changed_ = true;
  buffer_ = std::move(b);
}

// ---- Editing ---------------------------------------------------------------

void Get::clear_if_first_key() {
  if (!clear_) return;
  clear_ = false;
  set_buffer(mask_.blank_buffer());
  pos_ = std::max(first_editable(), 0);
}

// A date typed from its first position: once the day, the month and two
// digits of a four-digit year are typed in one run, the rest of the year is
// blanked, so six digits give the year with its century as in an empty
// field; a seventh and eighth digit fill the year as typed. Typing
// anywhere else goes by position.
void Get::date_typed(int at) {
  if (mask_.type != 'D') return;
  // date_run_ counts the digits typed in sequence from the first position. The loop below finds
  // where the next one is expected, and a character anywhere else ends the run until the first
  // position is typed again.
  if (at == first_editable()) date_run_ = 0;
  int expected = first_editable();
  for (int k = 0; k < date_run_ && expected >= 0; ++k) expected = next_editable(expected);
  if (date_run_ < 0 || at != expected) {
    date_run_ = -1;
    return;
  }
  ++date_run_;
  const std::string format = date_format();
  if (date_run_ != 6 || format.size() != buffer_.size()) return;
  const auto year = [&format](int p) {
    return p >= 0 && p < static_cast<int>(format.size()) && (format[static_cast<std::size_t>(p)] | 0x20) == 'y';
  };
  // The second digit of a four-digit year: two more of the group follow.
  if (!year(at) || !year(at - 1) || year(at - 2) || !year(at + 1) || !year(at + 2) || year(at + 3)) return;
  std::string b = buffer_;
  b[static_cast<std::size_t>(at + 1)] = ' ';
  b[static_cast<std::size_t>(at + 2)] = ' ';
  set_buffer(std::move(b));
}

// Past the last editable position the cursor stays where it is and type_out_ reports the field as
// full. The separators are written straight to buffer_, so that redrawing them does not count as a
// change.
void Get::after_typing() {
  const int n = next_editable(pos_);
  if (n < 0) {
    type_out_ = true;
  } else {
    pos_ = n;
  }
  if (mask_.type == 'N') buffer_ = mask_.with_separators(buffer_);
}

void Get::type(unsigned char c) {
  if (rt().settings.insert) {
    insert(c);
  } else {
    overstrike(c);
  }
}

void Get::insert(unsigned char c) {
  rejected_ = type_out_ = false;
  if (mask_.type == 'N' && (c == '.' || c == ',')) {
    to_decimal();
    return;
  }
  // Tested before anything is cleared, so a refused key does not wipe the old value. When clearing
  // is pending, the character is tested at the first editable position, since that is where it
  // will land.
  const unsigned char stored = mask_.accept(clear_ ? std::max(first_editable(), 0) : pos_, c);
  if (!stored) {
    rejected_ = true;
    return;
  }
  clear_if_first_key();
  std::string b = buffer_;
  const int end = run_end(pos_);
  // Moves the characters from the cursor to the end of the run one place right, starting at the
  // end so none is overwritten before it is copied. The last one drops out: "X" inserted at index
  // 1 of "ABCD" gives "AXBC".
  for (int p = end; p > pos_; p = prev_editable(p)) {
    const int from = prev_editable(p);
    if (from < pos_) break;
    b[static_cast<std::size_t>(p)] = b[static_cast<std::size_t>(from)];
  }
  b[static_cast<std::size_t>(pos_)] = static_cast<char>(stored);
  set_buffer(std::move(b));
  // Must run while pos_ is still on the typed character, so before after_typing moves on.
  date_typed(pos_);
  after_typing();
}

// Follows the same steps as insert, but replaces just the character under the cursor and shifts
// nothing.
void Get::overstrike(unsigned char c) {
  rejected_ = type_out_ = false;
  if (mask_.type == 'N' && (c == '.' || c == ',')) {
    to_decimal();
    return;
  }
  const unsigned char stored = mask_.accept(clear_ ? std::max(first_editable(), 0) : pos_, c);
  if (!stored) {
    rejected_ = true;
    return;
  }
  clear_if_first_key();
  std::string b = buffer_;
  b[static_cast<std::size_t>(pos_)] = static_cast<char>(stored);
  set_buffer(std::move(b));
  date_typed(pos_);
  after_typing();
}

void Get::home() {
  clear_ = type_out_ = false;
  pos_ = std::max(first_editable(), 0);
}

// Goes to the position after the last character that is not blank, where typing would continue; if
// that character fills the last position, it stays on it. "AB   " puts the cursor at index 2.
void Get::end() {
  clear_ = type_out_ = false;
  int last = -1;
  for (int p = first_editable(); p >= 0; p = next_editable(p)) {
    if (buffer_[static_cast<std::size_t>(p)] != ' ') last = p;
  }
  if (last < 0) {
    pos_ = std::max(first_editable(), 0);
    return;
  }
  const int after = next_editable(last);
  pos_ = after >= 0 ? after : last;
}

void Get::left() {
  clear_ = type_out_ = false;
  const int p = prev_editable(pos_);
  if (p >= 0) pos_ = p;
}

void Get::right() {
  clear_ = type_out_ = false;
  const int p = next_editable(pos_);
  if (p >= 0) pos_ = p;
}

// Skips blanks to the left, then goes to the start of the word found: in "ab cd" from index 3 it
// reaches 0. Literals are stepped over, so they do not separate words.
void Get::word_left() {
  clear_ = type_out_ = false;
  int p = prev_editable(pos_);
  while (p >= 0 && buffer_[static_cast<std::size_t>(p)] == ' ') p = prev_editable(p);
  while (p >= 0) {
    const int before = prev_editable(p);
    if (before < 0 || buffer_[static_cast<std::size_t>(before)] == ' ') break;
    p = before;
  }
  if (p >= 0) pos_ = p;
}

void Get::word_right() {
  clear_ = type_out_ = false;
  int p = pos_;
  while (p >= 0 && buffer_[static_cast<std::size_t>(p)] != ' ') p = next_editable(p);
  while (p >= 0 && buffer_[static_cast<std::size_t>(p)] == ' ') p = next_editable(p);
  if (p >= 0) pos_ = p;
}

void Get::to_decimal() {
  if (mask_.type != 'N' || mask_.decimal < 0) {
    rejected_ = true;
    return;
  }
  // A point typed as the first key therefore starts from an empty number instead of keeping the
  // old digits.
  clear_if_first_key();
  set_buffer(mask_.align_integer(buffer_));
  const int first_decimal = next_editable(mask_.decimal);
  // A template that ends with its point has no decimal position, and the cursor then stays where
  // it was.
  if (first_decimal >= 0) pos_ = first_decimal;
}

// Deletes one character by pulling the rest of its run left and blanking the run's last position:
// index 1 of "ABCD" gives "ACD ". On a literal it does nothing.
void Get::shift_left(int pos) {
  if (!mask_.editable(pos)) return;
  std::string b = buffer_;
  const int end = run_end(pos);
  for (int p = pos; p >= 0 && p <= end; p = next_editable(p)) {
    const int from = next_editable(p);
    b[static_cast<std::size_t>(p)] = (from >= 0 && from <= end) ? b[static_cast<std::size_t>(from)] : ' ';
  }
  set_buffer(mask_.type == 'N' ? mask_.with_separators(std::move(b)) : std::move(b));
}

void Get::backspace() {
  clear_ = type_out_ = false;
  const int p = prev_editable(pos_);
  if (p < 0) return;
  // Steps back first, so that the character deleted is the one before the old cursor position.
  pos_ = p;
  shift_left(pos_);
}

void Get::del() {
  clear_ = type_out_ = false;
  shift_left(pos_);
}

void Get::delete_word_right() {
  clear_ = type_out_ = false;
  const int end = run_end(pos_);
  auto blank_from_here = [&] {
    for (int p = pos_; p >= 0 && p <= end; p = next_editable(p)) {
      if (buffer_[static_cast<std::size_t>(p)] != ' ') return false;
    }
    return true;
  };
  // Deletes the word under the cursor, then the loop below removes the blanks up to the next word:
  // "ab cd ef" from index 0 becomes "cd ef   ". The guards bound both loops, since on a literal
  // shift_left changes nothing and the condition would stay true.
  for (int guard = static_cast<int>(buffer_.size()); guard > 0 && buffer_[static_cast<std::size_t>(pos_)] != ' '; --guard) {
    shift_left(pos_);
  }
  for (int guard = static_cast<int>(buffer_.size()); guard > 0 && buffer_[static_cast<std::size_t>(pos_)] == ' ' && !blank_from_here();
       --guard) {
    shift_left(pos_);
  }
}

void Get::clear_field() {
  clear_ = type_out_ = false;
  set_buffer(mask_.blank_buffer());
  pos_ = std::max(first_editable(), 0);
}

// Handles one key and reports leaving through exit_state only; storing and validating are left to
// the caller. Without focus the key is ignored.
void Get::apply_key(int key) {
  if (!focus_) return;
  Settings& settings = rt().settings;
  switch (key) {
    case key::kUp:
    case key::kShiftTab:
      exit_state = GetExit::Up;
      break;
    case key::kDown:
    case key::kTab:
      exit_state = GetExit::Down;
      break;
    case key::kEnter:
      exit_state = GetExit::Enter;
      break;
    case key::kEsc:
      // With the escape setting off the key does nothing, not even undo.
      if (settings.escape) {
        undo();
        exit_state = GetExit::Escape;
      }
      break;
    case key::kPgUp:
    case key::kPgDn:
    case key::kCtrlW:
    case key::kCtrlEnd:
      exit_state = GetExit::Write;
      break;
    case key::kCtrlHome:
      exit_state = GetExit::Top;
      break;
    case key::kIns:
      // This is the runtime-wide setting, so the chosen mode carries over to the next field.
      settings.insert = !settings.insert;
      screen().set_cursor(settings.insert ? kCursorInsert : kCursorNormal);
      break;
    case key::kCtrlU:
    case 21:
      undo();
      break;
    case key::kHome:
      home();
      break;
    case key::kEnd:
      end();
      break;
    case key::kLeft:
      left();
      break;
    case key::kRight:
      right();
      break;
    case key::kCtrlLeft:
      word_left();
      break;
    case key::kCtrlRight:
      word_right();
      break;
    case key::kBackspace:
      backspace();
      break;
    case key::kDel:
      del();
      break;
    case key::kCtrlT:
    case 20:
      delete_word_right();
      break;
    case key::kCtrlY:
    case 25:
      clear_field();
      break;
    default:
      // Codes outside 32 to 255 that have no case above are dropped without marking the input as
      // rejected.
      if (key >= 32 && key <= 255) {
        type(static_cast<unsigned char>(key));
        // Filling the last position leaves the field as if Enter had been pressed, unless the
        // confirm setting asks for a real key.
        if (type_out_) {
          if (settings.bell) term().tone(1000, 1);
          if (!settings.confirm) exit_state = GetExit::Enter;
        }
      }
      break;
  }
  display();
}

// ---- Display ---------------------------------------------------------------

void Get::display() {
  Screen& s = screen();
  // The field's own colour text comes first, with item 1 for focus and item 0 without; the
  // screen's colours serve when it gives none.
  const std::optional<Attr> spec = color_item(color_spec, focus_ ? 1 : 0);
  const Attr attr = spec ? *spec : s.attr(focus_ ? kEnhanced : kUnselected);
  std::string text;
  int w;
  if (focus_) {
    text = buffer_;
    w = width();
    // Scrolls just far enough to keep the cursor in the window: with width 10, offset 0 and the
    // cursor at 12, the offset becomes 12 - 10 + 1 = 3.
    if (pos_ < offset_) offset_ = pos_;
    if (pos_ >= offset_ + w) offset_ = pos_ - w + 1;
  } else {
    // Without focus the current value of the variable is shown, formatted afresh, so changes made
    // elsewhere appear at the next redraw.
    const Value v = var_get();
    const EditMask m = make_edit_mask(picture, v);
    text = picture.empty() ? m.buffer_of(v) : transform(v, picture);
    w = m.scroll > 0 ? m.scroll : static_cast<int>(text.size());
    offset_ = 0;
  }
  // The start is capped at the text length because substr throws beyond it. Padding to the full
  // width then overwrites what an earlier, longer text left on the screen.
  std::string shown = text.substr(std::min<std::size_t>(static_cast<std::size_t>(offset_), text.size()),
                                  static_cast<std::size_t>(w));
  shown.resize(static_cast<std::size_t>(w), ' ');
  if (concealed) shown.assign(shown.size(), ' ');
  s.put(row, col, shown, attr);
  if (focus_) s.set_pos(row, col + pos_ - offset_);
}

// ---- Values and the reader -------------------------------------------------

GetPtr make_get(int row, int col, Value block, std::string name, std::string picture, std::string color) {
  return std::make_shared<Get>(row, col, std::move(block), std::move(name), std::move(picture), std::move(color));
}

// Gives nullptr for any value that is not a Get. The pointer does not own the object, so the value
// must outlive its use.
Get* get_of(const Value& v) {
  const Value& d = v.deref();
  return d.is_object() ? dynamic_cast<Get*>(d.object().get()) : nullptr;
}

Value var_block(std::string name) {
  // Follows the convention of var_get and var_put: an argument is assigned first, and the current
  // value is returned either way. The block holds its own copy of the name.
  return Value(make_block([name = std::move(name)](std::span<const Value> args) {
    if (!args.empty()) rt().vars.assign(name, args[0]);
    return rt().vars.get(name);
  }));
}

GetExit read_get(Get& get) {
  Screen& s = screen();
  Keyboard& kb = keyboard();
  Value self;
  // The blocks receive the field as a value only if a shared pointer owns it; otherwise self stays
  // NIL.
  if (auto shared = get.weak_from_this().lock()) self = Value(std::static_pointer_cast<Object>(shared));
  // Only a false result refuses entry; a result that is not a logical counts as true. The field
  // then never takes focus.
  if (get.pre_block.is_block() && !eval(get.pre_block, {self}).logical_or(true)) {
    get.exit_state = GetExit::When;
    return get.exit_state;
  }
  // Restores the cursor shape on every way out, including an exception thrown by one of the
  // blocks.
  struct CursorBack {
    Screen& s;
    int shape;
    ~CursorBack() { s.set_cursor(shape); }
  } cursor_back{s, s.cursor()};
  s.set_cursor(rt().settings.insert ? kCursorInsert : kCursorNormal);
  get.set_focus();
  for (;;) {
    const int key = kb.inkey(0.0);
    const Value hook = kb.key_block(key);
    // A key with a block attached goes to that block and never reaches apply_key. The redraw
    // follows because the block may have drawn over the field.
    if (hook.is_block()) {
      eval(hook, {Value(procname(0)), Value(procline(0)), Value(get.name)});
      get.display();
      continue;
    }
    get.apply_key(key);
    if (get.exit_state == GetExit::None) continue;
    // Leaves before any check or store, as apply_key has already undone the edit.
    if (get.exit_state == GetExit::Escape) break;
    // An impossible date keeps the user in the field, with the cursor at its start and nothing
    // stored.
    if (get.bad_date()) {
      get.home();
      get.exit_state = GetExit::None;
      get.display();
      continue;
    }
    // Stored before the post block runs, so that the block can check the new value through the
    // variable. If it refuses, editing goes on with that value in place, and Escape still brings
    // back the original.
    if (get.changed()) get.assign();
    if (get.post_block.is_block() && !eval(get.post_block, {self}).logical_or(true)) {
      get.exit_state = GetExit::None;
      continue;
    }
    break;
  }
  const GetExit exit = get.exit_state;
  get.kill_focus();
  return exit;
}

}  // namespace xb
