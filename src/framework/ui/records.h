// The records of the window framework, each an xb::Array shared by
// reference (stored expressions read and change them in place) seen from
// C++ through a typed view: the window descriptor (35 slots), the key
// (3 slots), the mouse zone (7 slots), and the pull-down and menu-bar
// commands (4 slots each).
//
// A view never copies: changes through it are seen by every holder of the
// record. A view of a value that is not an array reads NIL and ignores
// writes.
#pragma once

#include <string>
#include <string_view>

#include "xbase/record_view.h"
#include "xbase/value.h"

namespace ui {

using xb::Value;

// Life states of a window.
enum LifeState : int { kNew = 1, kActive = 2, kCreated = 3 };

// The letters that name a window's kind; every other letter of the type text
// is a flag.
inline constexpr std::string_view kKindLetters = "sbptomfldgcNev";

class Window : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 35;

  enum Slot : std::size_t {
    kType = 1,
    kTop,
    kLeft,
    kBottom,
    kRight,
    kTitle,
    kPalette,
    kColorSlot,
    kCursorShape,
    kExitKeys,
    kFuncKeys,
    kItems,
    kState,
    kKindData,
    kSavedRow,
    kSavedCol,
    kOriginRow,
    kOriginCol,
    kSavedDevice,
    kSavedArea,
    kHelpRow,
    kParent,
    kLife,
    kPaletteNumber,
    kLastKey,
    kFuncKeysAllowed,
    kFrameBlock,
    kCreate1,
    kCreate2,
    kActivate,
    kRun,
    kDeactivate,
    kDestroy,
    kZones,
    kHandOver,
  };

  static Window make() { return Window(RecordView::make(kSlots)); }

  const Value& at(Slot s) const { return slot(s); }
  void put(Slot s, Value v) { set(s, std::move(v)); }
  int num(Slot s) const { return static_cast<int>(number(s)); }

  std::string type() const { return text(kType); }
  bool has(char letter) const { return type().find(letter) != std::string::npos; }
  // The kind letter, or '\0' for a plain window.
  char kind() const;

  int top() const { return num(kTop); }
  int left() const { return num(kLeft); }
  int bottom() const { return num(kBottom); }
  int right() const { return num(kRight); }
  void set_rect(int top, int left, int bottom, int right);
  std::string title() const { return text(kTitle); }
  bool framed() const { return slot(kFrameBlock).is_block(); }
  int life() const { return num(kLife); }
  void set_life(LifeState s) { set(kLife, Value(static_cast<int>(s))); }
  Value exit_keys() const;  // the list, created when missing
  Value func_keys() const;
  Value zones() const;
  Value items() const { return slot(kItems); }
  Value state() const { return slot(kState); }
  // An element (from 1) of the state or kind-data record.
  Value state_at(std::size_t i) const;
  void set_state_at(std::size_t i, Value v);
  Value data_at(std::size_t i) const;
  void set_data_at(std::size_t i, Value v);
  int last_key() const { return num(kLastKey); }
  std::string hand_over() const { return text(kHandOver); }
  void set_hand_over(std::string s) { set(kHandOver, Value(std::move(s))); }
  // The extra row and column of flag "O" apply (right edge before the last
  // column).
  bool with_shadow_room(int max_col) const { return has('O') && right() <= max_col - 1; }

  bool same(const Value& other) const { return value().same_shared(other.deref()); }
};

class Key : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 3;
  static Key make(Value code, std::string help, Value action);
  // The empty key {NIL, "", NIL}.
  static Key empty() { return make(Value(), "", Value()); }

  const Value& code_value() const { return slot(1); }
  bool has_code() const { return slot(1).is_number(); }
  int code() const { return static_cast<int>(number(1)); }
  std::string help() const { return text(2); }
  const Value& action() const { return slot(3); }
  bool has_action() const { return !slot(3).is_nil(); }
  void set_help(std::string h) { set(2, Value(std::move(h))); }
  void set_action(Value a) { set(3, std::move(a)); }
  Key copy() const { return make(slot(1), help(), slot(3)); }
};

class MouseZone : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 7;
  static MouseZone make(std::string id, int top, int left, int bottom, int right, Value cargo, bool active = true);

  std::string id() const { return text(1); }
  int top() const { return static_cast<int>(number(2)); }
  int left() const { return static_cast<int>(number(3)); }
  int bottom() const { return static_cast<int>(number(4)); }
  int right() const { return static_cast<int>(number(5)); }
  const Value& cargo() const { return slot(6); }
  void set_cargo(Value v) { set(6, std::move(v)); }
  bool active() const { return flag(7); }
  void set_active(bool a) { set(7, Value(a)); }
  bool contains(int row, int col) const { return row >= top() && row <= bottom() && col >= left() && col <= right(); }
  void shift(int rows, int cols);
  // A button of the bottom bar: it lies on the two bottom rows.
  bool on_bottom_bar(int max_row) const { return top() >= max_row - 1 && bottom() == max_row; }
};

// A pull-down command {text, action, reserved, shortcut}.
class PCmd : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 4;
  std::string text() const { return RecordView::text(1); }
  const Value& action() const { return slot(2); }
  const Value& shortcut() const { return slot(4); }
  // A trimmed text that begins and ends with the line character or "-".
  bool separator() const;
};

// A menu-bar command {text, action, reserved, on-highlight block}.
class BCmd : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 4;
  std::string text() const { return RecordView::text(1); }
  const Value& action() const { return slot(2); }
  const Value& on_highlight() const { return slot(4); }
  // The action is a list of pull-down commands.
  bool drops() const { return slot(2).is_array(); }
};

// A record with the given values in its first slots.
Value make_record(std::initializer_list<Value> values, std::size_t slots = 0);

// The n-th element (from 1) of an array value; NIL when there is none.
const Value& element(const Value& array, std::size_t n);
std::size_t length(const Value& array);

}  // namespace ui
