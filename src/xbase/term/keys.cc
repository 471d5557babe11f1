/*
 * Translates key names to numeric key codes and back, and sorts codes into event classes. key_code
 * peels modifiers off a name, then tries a single character, a function key and the kNamed table,
 * in that order. key_name works in reverse by running the same key functions and table and
 * comparing the results, so a new table row serves both directions. Nothing here keeps state, and
 * 0 stands for a name or combination without a code.
 */
#include "xbase/term/keys.h"

#include <string>

#include "xbase/names.h"
#include "xbase/term/key_names.h"

namespace xb {

namespace key {

int alt(char c) {
  // Alt codes follow the keyboard rows.
  static constexpr std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // The codes of Q, A and Z; a letter adds its place in its row. 'W' is at place 1 of the first
  // row, so it gives 272 + 1 = 273.
  static constexpr int starts[] = {272, 286, 300};
  const char u = ascii_upper(c);
  for (int i = 0; i < 3; ++i) {
    const auto at = rows[i].find(u);
    if (at != std::string_view::npos) return starts[i] + static_cast<int>(at);
  }
  if (c >= '1' && c <= '9') return 376 + (c - '1');
  if (c == '0') return 385;
  return 0;
}

// A double click shares the bit of its button's press. Whatever is not a mouse event, kNone
// included, falls to the keyboard class.
int mask_class(int code) {
  switch (code) {
    case kMouseMove:
      return kMaskMove;
    case kLeftDown:
    case kLeftDouble:
      return kMaskLeftDown;
    case kLeftUp:
      return kMaskLeftUp;
    case kRightDown:
    case kRightDouble:
      return kMaskRightDown;
    case kRightUp:
      return kMaskRightUp;
    case kWheelUp:
    case kWheelDown:
      return kMaskWheel;
    default:
      return kMaskKeyboard;
  }
}

}  // namespace key

namespace {

// One key's code under each modifier. Where Shift makes no difference the plain code is repeated,
// so Shift+Enter gives 13, while Ctrl+Esc holds 0 and key_code reports it as unknown.
struct Named {
  std::string_view name;
  int plain, shift, ctrl, alt;  // 0: no such combination
};

// Keys that are not characters, with their modified forms.
constexpr Named kNamed[] = {
    {"ENTER", key::kEnter, key::kEnter, key::kCtrlEnter, key::kAltEnter},
    {"RETURN", key::kEnter, key::kEnter, key::kCtrlEnter, key::kAltEnter},
    {"ESC", key::kEsc, key::kEsc, 0, key::kAltEsc},
    {"ESCAPE", key::kEsc, key::kEsc, 0, key::kAltEsc},
    {"TAB", key::kTab, key::kShiftTab, key::kCtrlTab, key::kAltTab},
    {"BACKSPACE", key::kBackspace, key::kBackspace, key::kCtrlBackspace, key::kAltBackspace},
    {"BS", key::kBackspace, key::kBackspace, key::kCtrlBackspace, key::kAltBackspace},
    {"SPACE", key::kSpace, key::kSpace, 0, 0},
    {"UP", key::kUp, key::kShiftUp, key::kCtrlUp, key::kAltUp},
    {"DOWN", key::kDown, key::kShiftDown, key::kCtrlDown, key::kAltDown},
    {"LEFT", key::kLeft, key::kShiftLeft, key::kCtrlLeft, key::kAltLeft},
    {"RIGHT", key::kRight, key::kShiftRight, key::kCtrlRight, key::kAltRight},
    {"HOME", key::kHome, key::kShiftHome, key::kCtrlHome, key::kAltHome},
    {"END", key::kEnd, key::kShiftEnd, key::kCtrlEnd, key::kAltEnd},
    {"PGUP", key::kPgUp, key::kPgUp, key::kCtrlPgUp, key::kAltPgUp},
    {"PAGEUP", key::kPgUp, key::kPgUp, key::kCtrlPgUp, key::kAltPgUp},
    {"PGDN", key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kAltPgDn},
    {"PAGEDOWN", key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kAltPgDn},
    {"INS", key::kIns, key::kShiftIns, key::kCtrlIns, key::kAltIns},
    {"INSERT", key::kIns, key::kShiftIns, key::kCtrlIns, key::kAltIns},
    {"DEL", key::kDel, key::kShiftDel, key::kCtrlDel, key::kAltDel},
    {"DELETE", key::kDel, key::kShiftDel, key::kCtrlDel, key::kAltDel},
};

enum Modifier { kPlain, kShift, kCtrl, kAlt };

int with_modifier(const Named& n, Modifier m) {
  switch (m) {
    case kShift:
      return n.shift;
    case kCtrl:
      return n.ctrl;
    case kAlt:
      return n.alt;
    default:
      return n.plain;
  }
}

int function_key(int n, Modifier m) {
  // The helpers below do no range check of their own: without this one, F13 would come out as -41,
  // the code of F12.
  if (n < 1 || n > 12) return 0;
  switch (m) {
    case kShift:
      return key::shift_f_key(n);
    case kCtrl:
      return key::ctrl_f_key(n);
    case kAlt:
      return key::alt_f_key(n);
    default:
      return key::f_key(n);
  }
}

}  // namespace

int key_code(std::string_view name) {
  // Taken before upper-casing, so "a" is 97 and "A" is 65. The unsigned cast matters where char is
  // signed: byte 255 would become -1, the code of F2.
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);
  Modifier m = kPlain;
  std::string rest = upper_name(name);
  for (;;) {
    // Starting at 1 lets a separator be the key itself: "Ctrl+-" splits once and leaves "-". Of
    // several modifiers the last one wins, so "Ctrl+Shift+F1" gives Shift F1, -10.
    const auto sep = rest.find_first_of("+-", 1);
    if (sep == std::string::npos) break;
    const std::string mod = rest.substr(0, sep);
    if (mod == "SHIFT") {
      m = kShift;
    } else if (mod == "CTRL" || mod == "CONTROL") {
      m = kCtrl;
    } else if (mod == "ALT") {
      m = kAlt;
    } else {
      return 0;
    }
    rest = rest.substr(sep + 1);
  }
  if (rest.empty()) return 0;
  if (rest.size() == 1) {
    const char c = rest[0];
    if (m == kCtrl && c >= 'A' && c <= 'Z') return key::ctrl(c);
    if (m == kAlt) return key::alt(c);
    return 0;
  }
  // One or two digits reach stoi, so it can neither throw nor overflow; function_key turns down 0
  // and 13 to 99.
  if (rest[0] == 'F' && rest.size() <= 3 && rest.find_first_not_of("0123456789", 1) == std::string::npos) {
    return function_key(std::stoi(rest.substr(1)), m);
  }
  for (const Named& n : kNamed) {
    if (n.name == rest) return with_modifier(n, m);
  }
  return 0;
}

std::string key_name(int code) {
  // The quoted form is for display; key_code does not read it back. Space (32) gets its name from
  // kNamed instead.
  if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  switch (code) {
    case key::kMouseMove:
      return "MouseMove";
    case key::kLeftDown:
      return "LeftDown";
    case key::kLeftUp:
      return "LeftUp";
    case key::kRightDown:
      return "RightDown";
    case key::kRightUp:
      return "RightUp";
    case key::kLeftDouble:
      return "LeftDouble";
    case key::kRightDouble:
      return "RightDouble";
    case key::kWheelUp:
      return "WheelUp";
    case key::kWheelDown:
      return "WheelDown";
    default:
      break;
  }
  if (code > 512 && code <= 538) return std::string("Ctrl+") + static_cast<char>('A' + code - 513);
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    if (key::alt(c) == code) return std::string("Alt+") + c;
  }
  for (int n = 1; n <= 12; ++n) {
    if (key::f_key(n) == code) return std::string("F").append(std::to_string(n));
    if (key::shift_f_key(n) == code) return "Shift+F" + std::to_string(n);
    if (key::ctrl_f_key(n) == code) return "Ctrl+F" + std::to_string(n);
    if (key::alt_f_key(n) == code) return "Alt+F" + std::to_string(n);
  }
  static constexpr std::string_view prefixes[] = {"", "Shift+", "Ctrl+", "Alt+"};
  for (const Named& n : kNamed) {
    const int codes[] = {n.plain, n.shift, n.ctrl, n.alt};
    for (int i = 0; i < 4; ++i) {
      // The first match wins, so a shared code gets its plain form from the earliest row: 13 is
      // "Enter", not "Shift+Enter" or "Return".
      if (codes[i] == code) {
        std::string name(n.name.substr(0, 1));
        // Setting bit 0x20 lowers an ASCII letter, which suits these names because they hold
        // nothing but letters.
        for (char c : n.name.substr(1)) name += static_cast<char>(c | 0x20);
        return std::string(prefixes[i]) + name;
      }
    }
  }
  return std::to_string(code);
}

}  // namespace xb
