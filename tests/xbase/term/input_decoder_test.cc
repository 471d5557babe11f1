/*
 * Feeds terminal bytes to a decoder and compares the key and mouse events that come out. Each call
 * to feed or next passes a time in seconds, so the tests play out delays without waiting. Tables
 * cover complete input through decode_all, which writes events as text; later tests split
 * sequences between calls, let the escape delay run out, and send bursts, broken sequences and
 * more bytes than the buffer holds.
 */
#include "xbase/term/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xb {
namespace {

// A key is written as its bare code; mouse events carry their row and column, counted from 0.
std::string describe(const InputEvent& e) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::Key:
      return std::to_string(e.key);
    case Kind::Press:
      return "press" + std::to_string(e.button) + "@" + std::to_string(e.row) + "," + std::to_string(e.col);
    case Kind::Release:
      return "release" + std::to_string(e.button) + "@" + std::to_string(e.row) + "," + std::to_string(e.col);
    case Kind::Move:
      return "move@" + std::to_string(e.row) + "," + std::to_string(e.col);
    case Kind::WheelUp:
      return "wheelup@" + std::to_string(e.row) + "," + std::to_string(e.col);
    case Kind::WheelDown:
      return "wheeldown@" + std::to_string(e.row) + "," + std::to_string(e.col);
  }
  return "?";
}

// Everything the bytes decode to once the escape delay has passed.
std::string decode_all(std::string_view bytes) {
  InputDecoder d;
  d.feed(bytes, 0);
  std::string out;
  // The loop stops at the first empty result, so input that is dropped must not hide what follows
  // it: the x after two characters without an 852 code still has to come out as 120.
  while (auto e = d.next(1.0)) {
    if (!out.empty()) out += ' ';
    out += describe(*e);
  }
  EXPECT_FALSE(d.pending());
  return out;
}

TEST(InputDecoder, KeysFromXtermAndLinuxConsoleSequences) {
  // In the sequences with modifiers, the number after the semicolon is 1 plus Shift 1, Alt 2 and
  // Ctrl 4, so 5 is Ctrl and 6 is Ctrl+Shift. Some literals are split, as in "\x1B" "a", because a
  // hex escape would take the a as another digit; the one holding a zero byte needs its length
  // given.
  struct Case {
    std::string bytes;
    const char* events;
  } cases[] = {
      {"aZ 9~", "97 90 32 57 126"},
      {"\r\t\x7F\x08\n", "13 9 8 8 10"},
      {"\x01\x19\x17\x0C", "513 537 535 524"},  // Ctrl letters are 512 + n
      {std::string("\x00\x1C", 2), ""},
      {"\x1B", "27"},
      {"\x1B\x1B", "27 27"},
      {"\x1B[A\x1B[B\x1B[C\x1B[D", "5 24 4 19"},
      {"\x1BOA\x1BOB\x1BOC\x1BOD\x1BOH\x1BOF", "5 24 4 19 1 6"},
      {"\x1B[H\x1B[F\x1B[1~\x1B[4~\x1B[7~\x1B[8~", "1 6 1 6 1 6"},
      {"\x1B[2~\x1B[3~\x1B[5~\x1B[6~", "22 7 18 3"},
      {"\x1B[1;5A\x1B[1;5B\x1B[1;5C\x1B[1;5D", "397 401 2 26"},
      {"\x1B[1;5H\x1B[1;5F\x1B[5;5~\x1B[6;5~", "29 23 31 30"},
      {"\x1B[1;3A\x1B[1;3D", "408 411"},
      // Shift with the cursor keys, Ins and Del (the memo editor's selection)
      {"\x1B[1;2A\x1B[1;2B\x1B[1;2D\x1B[1;2C\x1B[1;2H\x1B[1;2F\x1B[2;2~\x1B[3;2~",
       "1101 1102 1103 1104 1105 1106 1107 1108"},
      {"\x1BO2A\x1B[5;2~", "1101 18"},  // Shift PgUp has no code of its own
      {"\x1BOP\x1BOQ\x1BOR\x1BOS", "28 -1 -2 -3"},
      {"\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~", "-4 -5 -6 -7 -8 -9 -40 -41"},
      {"\x1B[1;2P\x1B[1;2S\x1B[15;2~\x1B[21;2~\x1B[24;2~", "-10 -13 -14 -19 -43"},
      {"\x1B[1;5P\x1B[21;5~\x1B[1;3P\x1B[21;3~\x1B[23;3~", "-20 -29 -30 -39 -46"},
      {"\x1B[1;6P", "-20"},      // Ctrl+Shift: Ctrl wins
      {"\x1BO2P\x1BO5Q", "-10 -21"},
      {"\x1B[11~\x1B[12~\x1B[13~\x1B[14~", "28 -1 -2 -3"},
      {"\x1B[[A\x1B[[E", "28 -4"},
      {"\x1B[Z", "271"},
      {"\x1Bx\x1BX\x1B" "a\x1B" "1\x1B" "0", "301 301 286 376 385"},
      {"\x1B\r\x1B\x7F\x1B\t", "284 270 421"},
      {"\x1B[I\x1B[O\x1B[200~\x1B[201~\x1B[?1;2c\x1B[99~\x1B[1;5X", ""},  // focus, paste, reports, unknown
      {"\xC4\x83\xC3\xAE\xC8\x99\xC8\x9B", "199 140 173 238"},          // ă î ș ț as 852 bytes
      {"\xE2\x82\xAC\xF0\x9F\x98\x80x", "120"},                        // no 852 character: dropped
      {"\xC4x\x80y\xFF", "120 121"},                                   // broken UTF-8
      {"\x1B\xC4\x83", "199"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.events) << ::testing::PrintToString(c.bytes);
}

TEST(InputDecoder, MouseReportsInBothForms) {
  // Reports give the column first and count from 1, so 21;11 is row 10, column 20. The older form
  // sends each number as a byte 32 higher: * is 42, so column 10, reported as 9. Its release names
  // no button, so the decoder gives the one pressed before.
  struct Case {
    std::string bytes;
    const char* events;
  } cases[] = {
      {"\x1B[<0;21;11M\x1B[<0;21;11m", "press0@10,20 release0@10,20"},
      {"\x1B[<2;1;1M\x1B[<2;1;1m", "press1@0,0 release1@0,0"},
      {"\x1B[<1;5;5M", "press2@4,4"},
      {"\x1B[<64;3;4M\x1B[<65;3;4M", "wheelup@3,2 wheeldown@3,2"},
      {"\x1B[<35;80;25M\x1B[<32;7;8M", "move@24,79 move@7,6"},
      {"\x1B[<16;2;2M", "press0@1,1"},  // Ctrl held: the same press
      {"\x1B[<0;0;5M\x1B[<0;5M\x1B[<1;2;3;4M\x1B[<66;1;1M", ""},
      {"\x1B[M !!\x1B[M#!!", "press0@0,0 release0@0,0"},
      {"\x1B[M\"*/\x1B[M#*/", "press1@14,9 release1@14,9"},
      {"\x1B[M`%%\x1B[Ma%%\x1B[MC&&", "wheelup@4,4 wheeldown@4,4 move@5,5"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.events) << ::testing::PrintToString(c.bytes);
}

TEST(InputDecoder, IncompleteSequencesWaitForTheEscapeDelay) {
  InputDecoder d;
  // One decoder serves the whole test, so each step must be fully read before the next is fed, and
  // the times only go forward.
  d.feed("\x1B[1;5", 10.0);
  EXPECT_FALSE(d.next(10.01).has_value());  // the rest may still come
  d.feed("A", 10.02);
  EXPECT_EQ(describe(*d.next(10.02)), "397");
  d.feed("\x1B", 11.0);
  EXPECT_FALSE(d.next(11.01).has_value());
  // The delay counts from the feed, and the Esc is due exactly when it has passed, not later.
  EXPECT_EQ(describe(*d.next(11.0 + InputDecoder::kEscapeDelay)), "27");
  d.feed("\x1B[", 12.0);
  d.feed("<0;1", 12.01);
  EXPECT_FALSE(d.next(12.02).has_value());
  d.feed(";1M", 12.03);
  EXPECT_EQ(describe(*d.next(12.03)), "press0@0,0");
  d.feed("\xC4", 13.0);
  // Half of a UTF-8 character waits for its second byte just as an unfinished escape sequence
  // does.
  EXPECT_FALSE(d.next(13.0).has_value());
  d.feed("\x83", 13.01);
  EXPECT_EQ(describe(*d.next(13.01)), "199");
  // A lone ESC [ that never goes on: Esc, then '[' as typed.
  d.feed("\x1B[", 14.0);
  EXPECT_EQ(describe(*d.next(15.0)), "27");
  EXPECT_EQ(describe(*d.next(15.0)), "91");
  EXPECT_FALSE(d.pending());
}

TEST(InputDecoder, FastBurstsAndGarbageNeverStall) {
  InputDecoder d;
  std::string burst;
  for (int i = 0; i < 5000; ++i) burst += "\x1B[A" "x";
  d.feed(burst, 0);
  int n = 0;
  while (d.next(0)) ++n;
  // Each round holds two events, an arrow key and an x. Reading at time 0 means that none of them
  // may wait for the delay.
  EXPECT_EQ(n, 10000);
  // A parameter run that never ends is dropped once it is too long.
  d.feed("\x1B[" + std::string(100, '1'), 1);
  // Read at the time it was fed, so the length alone ends the run, not the delay.
  EXPECT_FALSE(d.next(1).has_value());
  EXPECT_FALSE(d.pending());
  d.feed("\x1B[12\x01", 2);  // broken off by a control byte
  // The unfinished sequence is lost but the control byte is not: 512 + 1.
  EXPECT_EQ(describe(*d.next(2)), "513");
  // The buffer is bounded.
  d.feed(std::string(InputDecoder::kMaxPending + 10, '\x1B'), 3);
  int escs = 0;
  while (d.next(4)) ++escs;
  // Ten more bytes are fed than fit, and the excess is dropped. Each Esc kept gives one event once
  // the delay is over.
  EXPECT_EQ(escs, static_cast<int>(InputDecoder::kMaxPending));
}

}  // namespace
}  // namespace xb
