// The key codes INKEY returns, and the event classes of the event mask.
//
// Printable characters are their code-page 852 byte (32-255). Ctrl with a
// letter is 512 + the letter's place in the alphabet (Ctrl A 513 ... Ctrl Z
// 538), so it never collides with the navigation keys below, which keep the
// classic low codes. Alt with a letter or digit has the classic codes above
// 255. Mouse events are 1001-1007 and the wheel 1014/1015.
#pragma once

namespace xb::key {

inline constexpr int kNone = 0;

inline constexpr int kEnter = 13;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kAltEnter = 284;
inline constexpr int kEsc = 27;
inline constexpr int kAltEsc = 257;
inline constexpr int kTab = 9;
inline constexpr int kShiftTab = 271;
inline constexpr int kCtrlTab = 404;
inline constexpr int kAltTab = 421;
inline constexpr int kBackspace = 8;
inline constexpr int kCtrlBackspace = 127;
inline constexpr int kAltBackspace = 270;
inline constexpr int kSpace = 32;

inline constexpr int kUp = 5;
inline constexpr int kDown = 24;
inline constexpr int kLeft = 19;
inline constexpr int kRight = 4;
inline constexpr int kHome = 1;
inline constexpr int kEnd = 6;
inline constexpr int kPgUp = 18;
inline constexpr int kPgDn = 3;
inline constexpr int kIns = 22;
inline constexpr int kDel = 7;

inline constexpr int kCtrlUp = 397;
inline constexpr int kCtrlDown = 401;
inline constexpr int kCtrlLeft = 26;
inline constexpr int kCtrlRight = 2;
inline constexpr int kCtrlHome = 29;
inline constexpr int kCtrlEnd = 23;
inline constexpr int kCtrlPgUp = 31;
inline constexpr int kCtrlPgDn = 30;
inline constexpr int kCtrlIns = 402;
inline constexpr int kCtrlDel = 403;

inline constexpr int kAltUp = 408;
inline constexpr int kAltDown = 416;
inline constexpr int kAltLeft = 411;
inline constexpr int kAltRight = 413;
inline constexpr int kAltHome = 407;
inline constexpr int kAltEnd = 415;
inline constexpr int kAltPgUp = 409;
inline constexpr int kAltPgDn = 417;
inline constexpr int kAltIns = 418;
inline constexpr int kAltDel = 419;

// Shift with a cursor key, Ins or Del (the text selection of the memo
// editor); terminals send them as the xterm sequences with modifier 2.
inline constexpr int kShiftUp = 1101;
inline constexpr int kShiftDown = 1102;
inline constexpr int kShiftLeft = 1103;
inline constexpr int kShiftRight = 1104;
inline constexpr int kShiftHome = 1105;
inline constexpr int kShiftEnd = 1106;
inline constexpr int kShiftIns = 1107;
inline constexpr int kShiftDel = 1108;

// F1 is 28, F2-F10 are -1..-9, F11/F12 -40/-41. With Shift -10..-19 and
// -42/-43, with Ctrl -20..-29 and -44/-45, with Alt -30..-39 and -46/-47.
inline constexpr int kF1 = 28;
constexpr int f_key(int n) { return n == 1 ? 28 : n <= 10 ? 1 - n : n == 11 ? -40 : -41; }
constexpr int shift_f_key(int n) { return n <= 10 ? -9 - n : n == 11 ? -42 : -43; }
constexpr int ctrl_f_key(int n) { return n <= 10 ? -19 - n : n == 11 ? -44 : -45; }
constexpr int alt_f_key(int n) { return n <= 10 ? -29 - n : n == 11 ? -46 : -47; }

// Ctrl with a letter: ctrl('y') is 537.
constexpr int ctrl(char letter) { return 512 + ((letter | 0x20) - 'a' + 1); }
inline constexpr int kCtrlT = 532;
inline constexpr int kCtrlU = 533;
inline constexpr int kCtrlV = 534;
inline constexpr int kCtrlW = 535;
inline constexpr int kCtrlY = 537;

// Alt with a letter or a digit (0 when there is none).
int alt(char c);

// Mouse events.
inline constexpr int kMouseMove = 1001;
inline constexpr int kLeftDown = 1002;
inline constexpr int kLeftUp = 1003;
inline constexpr int kRightDown = 1004;
inline constexpr int kRightUp = 1005;
inline constexpr int kLeftDouble = 1006;
inline constexpr int kRightDouble = 1007;
inline constexpr int kWheelUp = 1014;
inline constexpr int kWheelDown = 1015;

constexpr bool is_mouse(int code) { return (code >= 1001 && code <= 1007) || code == kWheelUp || code == kWheelDown; }

// Event classes for INKEY's mask and SET EVENTMASK (they add up).
inline constexpr int kMaskMove = 1;
inline constexpr int kMaskLeftDown = 2;
inline constexpr int kMaskLeftUp = 4;
inline constexpr int kMaskRightDown = 8;
inline constexpr int kMaskRightUp = 16;
inline constexpr int kMaskMiddle = 32;
inline constexpr int kMaskWheel = 64;
inline constexpr int kMaskKeyboard = 128;
inline constexpr int kMaskAll = 255;

// The class bit of a code.
int mask_class(int code);

}  // namespace xb::key
