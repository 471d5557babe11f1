// The field editor under every form: one value edited on the screen through
// a picture (the classic GET object).
//
// A Get reads and writes its variable through a block: called without
// arguments it gives the value, called with one it stores it (var_block()
// makes one for a variable name). While it has the focus it keeps an edit
// buffer laid out by its picture (edit_mask.h); keys change the buffer and
// assign() writes the buffer's value back.
//
// Keys (apply_key), with the codes of keys.h:
//   characters       typed at the cursor, inserting or overwriting (SET
//                    INSERT, which Ins toggles along with the cursor shape);
//                    refused ones set rejected(). In a number "." and ","
//                    move to the decimals. The first character typed in a
//                    number (or with "@K") empties the field first.
//                    Typing past the last position sets type_out(); with
//                    SET CONFIRM off the field is then left (exit Enter).
//   Left Right Home End Ctrl+Left Ctrl+Right   move
//   Backspace Del Ctrl+T (word right)          delete
//   Ctrl+Y           empties the field
//   Ctrl+U           undo: the value the field had when it got the focus
//   Up Shift+Tab -> exit Up; Down Tab -> exit Down; Enter -> Enter;
//   PgUp PgDn Ctrl+W Ctrl+End -> Write; Ctrl+Home -> Top;
//   Esc -> undo and exit Escape (with SET ESCAPE on)
// Ctrl letters count both as 512 + n and as their classic codes 20, 21, 25.
// The exit state says which way the field was left; the reader (a form)
// decides what follows, validators read it.
//
// From stored expressions a Get answers the classic messages (get_object.cc).
#pragma once

#include <memory>
#include <string>

#include "xbase/term/edit_mask.h"
#include "xbase/value.h"

namespace xb {

enum class GetExit : int { None = 0, Up = 1, Down = 2, Top = 3, Bottom = 4, Enter = 5, Write = 6, Escape = 7, When = 8 };

class Get final : public Object, public std::enable_shared_from_this<Get> {
 public:
  // A field at (row, col) bound to a get/set block.
  Get(int row, int col, Value block, std::string name = {}, std::string picture = {}, std::string color = {});

  std::string class_name() const override { return "GET"; }
  Value send(std::string_view message, std::span<const Value> args) override;

  // ---- The variable ----
  Value var_get() const;
  void var_put(const Value& v);

  // ---- Focus and buffer ----
  // Takes the focus: the buffer from the variable, the cursor on the first
  // position, the original kept for undo.
  void set_focus();
  // Leaves the focus (the variable is not written: see assign()).
  void kill_focus();
  bool has_focus() const { return focus_; }
  // Writes the buffer's value to the variable.
  void assign();
  // The buffer again from the variable; no change pending.
  void reset();
  // Back to the value at set_focus(), in the buffer and the variable.
  void undo();
  // The buffer from the variable without touching the cursor.
  void update_buffer();
  // The value the buffer holds now.
  Value buffer_value() const;

  // ---- Editing ----
  void apply_key(int key);
  void type(unsigned char c);  // as typed: insert or overwrite
  void insert(unsigned char c);
  void overstrike(unsigned char c);
  void home();
  void end();
  void left();
  void right();
  void word_left();
  void word_right();
  void to_decimal();
  void backspace();
  void del();
  void delete_word_right();
  void clear_field();  // Ctrl+Y

  // ---- Display ----
  // Draws the field (the buffer while focused, else the value through the
  // picture) and, while focused, puts the cursor on it. A concealed field
  // shows blanks in place of every character (a password).
  void display();

  // ---- State ----
  int row = 0;
  int col = 0;
  std::string name;
  std::string picture;
  std::string color_spec;  // "unselected,selected"; empty: from SETCOLOR
  Value block;
  Value pre_block;   // WHEN
  Value post_block;  // VALID
  Value cargo;
  GetExit exit_state = GetExit::None;
  bool concealed = false;

  const std::string& buffer() const { return buffer_; }
  int pos() const { return pos_ + 1; }  // 1-based, as the classic GET counts
  void set_pos(int pos1);
  char type_letter() const { return mask_.type; }
  const EditMask& mask() const { return mask_; }
  bool changed() const { return changed_; }
  bool rejected() const { return rejected_; }
  bool type_out() const { return type_out_; }
  bool bad_date() const { return focus_ && mask_.bad_date(buffer_); }
  // Whether the picture leaves any position to type in.
  bool has_editable_position() const;
  const Value& original() const { return original_; }
  // The columns shown: the @S width, else the whole buffer.
  int width() const;

 private:
  void set_buffer(std::string b);
  int first_editable() const;
  int last_editable() const;
  int next_editable(int from) const;  // after `from`, -1 when none
  int prev_editable(int from) const;  // before `from`, -1 when none
  // The last editable position of the run the position is in: runs end at
  // literals, except a number's thousands separators.
  int run_end(int pos) const;
  void shift_left(int pos);
  void after_typing();
  void clear_if_first_key();
  void date_typed(int at);

  EditMask mask_;
  std::string buffer_;
  int pos_ = 0;
  int offset_ = 0;  // first column shown with @S
  Value original_;
  bool focus_ = false;
  bool changed_ = false;
  bool rejected_ = false;
  bool type_out_ = false;
  bool clear_ = false;
  int date_run_ = -1;  // digits typed in a run from a date's first position
};

using GetPtr = std::shared_ptr<Get>;

GetPtr make_get(int row, int col, Value block, std::string name = {}, std::string picture = {}, std::string color = {});
// The Get inside a value, or nullptr.
Get* get_of(const Value& v);
// A get/set block over a variable by name (created PRIVATE when assigned
// and not visible).
Value var_block(std::string name);

// Reads one field from the keyboard until it is left: WHEN (pre_block,
// called with the Get) false skips it with exit When; SETKEY blocks run for
// their keys with (PROCNAME, PROCLINE, name); leaving with a bad date or a
// VALID (post_block) that answers false stays in the field; a changed
// buffer is assigned before VALID runs; Esc leaves the variable as it was.
// Returns the exit state.
GetExit read_get(Get& get);

}  // namespace xb
