/*
 * Checks how H_INKEY turns raw keys and mouse events into results, and the key lists it consults
 * on the way. A function key found in the active window's list or the global list runs its action
 * and is consumed, so the wait goes on until another key can be returned. Counters attached to the
 * keys show which action ran, while scripted input and a simulated clock make the waits exact. The
 * remaining tests cover what is built from the same lists: the function key menu and the help
 * pages.
 */
#include "framework/ui/input.h"

#include <gtest/gtest.h>

#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/state.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"

namespace ui {
namespace {

using testing::Console;

// Function keys have negative codes that fall by one per key: F4 is -3, F5 -4, F6 -5 and F9 -8;
// Shift F1 is -10 and Ctrl F1 -20.
constexpr int kF4 = -3;

// An action that counts its runs and keeps the arguments of the last one.
struct Counter {
  int runs = 0;
  std::vector<Value> args;
  // The block captures this counter by address, so the counter must neither move nor go out of
  // scope while a key list can still run the block.
  Value block() {
    return native([this](std::span<const Value> a) {
      ++runs;
      args.assign(a.begin(), a.end());
      return Value();
    });
  }
};

// The window brings two keys of its own, Esc as exit key and Shift F1 as function key; the tests
// below count them in their lists and menus.
Value active_plain_window() {
  const Value w =
      H_NEWWINDOW("", Value(2), Value(2), Value(10), Value(40), Value(""), Value(), Value(), Value(), Value());
  H_CREATEWINDOW(w);
  H_ACTWINDOW(w);
  return w;
}

TEST(KeyLists, SetxkeyAppendsReplacesInPlaceAndDeletes) {
  Console c;
  const Value list(xb::make_array());
  Counter a, b;
  Key previous(SETXKEY(list, H_NEWKEY(Value(kF4), "F4 - unu", a.block())));
  // SETXKEY returns the entry it replaced; with no match in the list that is a key without a code.
  EXPECT_FALSE(previous.has_code());
  SETXKEY(list, H_NEWKEY(Value(-4), "F5 - doi", a.block()));
  // Holds the entry itself, so that the replacement below can be told apart from a new entry put
  // in its place.
  const Value first = element(list, 1);
  previous = Key(SETXKEY(list, H_NEWKEY(Value(kF4), "F4 - trei", b.block())));
  EXPECT_EQ(previous.help(), "F4 - unu");
  ASSERT_EQ(length(list), 2u);
  EXPECT_TRUE(element(list, 1).same_shared(first));  // the same entry, changed in place
  EXPECT_EQ(Key(element(list, 1)).help(), "F4 - trei");
  // A known code with empty help and a nil action deletes the entry, and the deleted key is
  // returned as for a replacement.
  previous = Key(SETXKEY(list, H_NEWKEY(Value(kF4), "", Value())));
  EXPECT_EQ(previous.help(), "F4 - trei");
  EXPECT_EQ(length(list), 1u);
  // A key without a code is not stored, even with help and an action; the result is an empty key
  // and the length stays 1.
  const Key none(SETXKEY(list, H_NEWKEY(Value(), "fara cod", a.block())));
  EXPECT_TRUE(none.code_value().is_nil());
  EXPECT_EQ(none.help(), "");
  EXPECT_TRUE(none.action().is_nil());
  EXPECT_EQ(length(list), 1u);
}

TEST(KeyLists, QueriesWithoutAWindowAnswerFalse) {
  Console c;
  Value found;
  // A nil window stands for the active one. None is active yet, so the answer is false and found
  // receives a key without a code; the same call succeeds once a window is active.
  EXPECT_FALSE(H_ISEXITKEY(Value(), 27, &found));
  EXPECT_TRUE(Key(found).code_value().is_nil());
  const Value w = active_plain_window();
  EXPECT_TRUE(H_ISEXITKEY(Value(), 27, &found));
  EXPECT_EQ(Key(found).help(), "Esc        - Abandonare");
  EXPECT_TRUE(H_ISFUNCKEY(w, -10));
  EXPECT_FALSE(H_ISGLOBALKEY(kF4));
}

TEST(KeyReader, WindowFunctionKeysComeBeforeGlobalKeys) {
  Console c;
  Counter global, own;
  H_SETGLOBALKEY(H_NEWKEY(Value(kF4), "F4 - global", global.block()));
  const Value w = active_plain_window();
  H_SETFUNCKEY(w, H_NEWKEY(Value(kF4), "F4 - fereastra", own.block()));
  c.script().key("F4").key("Enter");
  {
    // The action receives the name and line of the procedure that was reading, so this frame
    // supplies the values checked below. The braces remove it before the second read.
    xb::CallFrame caller("CITESTE", 77);
    EXPECT_EQ(H_INKEY(0.0), 13);
  }
  EXPECT_EQ(own.runs, 1);
  EXPECT_EQ(global.runs, 0);
  ASSERT_EQ(own.args.size(), 3u);
  EXPECT_EQ(own.args[0].str(), "CITESTE");
  EXPECT_EQ(own.args[1].num(), 77);
  // The window keeps the key that was returned, not the F4 consumed before it.
  EXPECT_EQ(Window(w).last_key(), 13);
  // Without the window's key the global one runs.
  H_SETFUNCKEY(w, H_NEWKEY(Value(kF4), "", Value()));
  c.script().key("F4").key("Esc");
  EXPECT_EQ(H_INKEY(0.0), 27);
  EXPECT_EQ(global.runs, 1);
}

TEST(KeyReader, ARefusingWindowSignalsAndConsumesItsFunctionKey) {
  Console c;
  Counter own;
  const Value w = active_plain_window();
  H_SETFUNCKEY(w, H_NEWKEY(Value(kF4), "F4", own.block()));
  // F4 stays in the window's list but may not run: it gives one tone and is dropped, and the read
  // goes on to Enter.
  Window(w).put(Window::kFuncKeysAllowed, Value(false));
  c.script().key("F4").key("Enter");
  EXPECT_EQ(H_INKEY(0.0), 13);
  EXPECT_EQ(own.runs, 0);
  EXPECT_EQ(c.tones(150), 1);
}

TEST(KeyReader, GlobalKeysSwitchedOffKeepOnlyF9AndCtrlF1) {
  Console c;
  Counter any;
  for (int code : {kF4, -8, -20, -5}) H_SETGLOBALKEY(H_NEWKEY(Value(code), "k", any.block()));
  // The result is the previous setting: true here, and false when the keys are switched on again
  // below.
  EXPECT_TRUE(H_SWICHGLOBALKEYS(false));
  std::vector<int> kept;
  for (std::size_t i = 1; i <= length(global_keys()); ++i) kept.push_back(Key(element(global_keys(), i)).code());
  EXPECT_EQ(kept, (std::vector<int>{-8, -20}));
  c.script().key("F4");
  // With its entry gone, F4 is an ordinary key and its code goes to the caller.
  EXPECT_EQ(H_INKEY(0.0), kF4);
  EXPECT_FALSE(H_SWICHGLOBALKEYS(true));
  // F4 and F6 are back without being set again, so switching off must have kept them aside.
  EXPECT_EQ(length(global_keys()), 4u);
}

TEST(KeyReader, NoKeyWithinTheWaitGivesZero) {
  Console c;
  // Without an argument the call does not wait, so it answers 0 at once and the clock stays at 0.
  EXPECT_EQ(H_INKEY(), 0);
  c.script().at(3).key("Enter");
  EXPECT_EQ(H_INKEY(2.0), 0);
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 2.0);
  // The clock stands at 2, so this wait could last until 4 and meets the Enter scripted for 3.
  EXPECT_EQ(H_INKEY(2.0), 13);
}

TEST(KeyReader, DoubleClicksReachTheLoopAsOneEvent) {
  struct Case {
    const char* name;
    std::function<void(xb::KeyScript&)> script;
    const char* options;
    // The results in order, without the final 0: 1002 is a left press and 1006 a double click.
    std::vector<int> reads;
  };
  const std::vector<Case> cases = {
      {"double click within 0.2 s", [](xb::KeyScript& s) { s.press(5, 5).release(5, 5).wait(0.1).press(5, 5).release(5, 5); },
       "", {1006}},
      {"with \"*\" both arrive", [](xb::KeyScript& s) { s.press(5, 5).release(5, 5).wait(0.1).press(5, 5).release(5, 5); },
       "*", {1002, 1006}},
      {"a single click", [](xb::KeyScript& s) { s.click(5, 5).wait(1).key("Esc"); }, "", {1002, 27}},
      {"a key right after a click is kept", [](xb::KeyScript& s) { s.click(5, 5).key("a"); }, "", {1002, 'a'}},
      {"releases never arrive", [](xb::KeyScript& s) { s.release(5, 5).key("b").release(1, 1).release(1, 1); }, "", {'b'}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    c.mouse_on();
    k.script(c.script());
    // A read that waits 2 s in vain gives 0 and ends the loop. The scripted pauses, 0.1 s and 1 s,
    // are shorter, so no case stops early.
    std::vector<int> got;
    while (const int code = H_INKEY(2.0, k.options)) got.push_back(code);
    EXPECT_EQ(got, k.reads);
  }
}

TEST(KeyReader, TheFunctionKeyMenuRunsTheChosenKey) {
  Console c;
  Counter global, own, hidden;
  H_SETGLOBALKEY(H_NEWKEY(Value(kF4), "F4         - calculator", global.block()));
  H_SETGLOBALKEY(H_NEWKEY(Value(-5), "F6         - calendar", global.block()));
  const Value w = active_plain_window();
  H_SETFUNCKEY(w, H_NEWKEY(Value(-5), "F6         - alt calendar", own.block()));
  H_SETFUNCKEY(w, H_NEWKEY(Value(-6), "", hidden.block()));
  // The menu: F4 (global), then the window's Shift F1 and F6; the global F6
  // is shadowed and a key without help is left out.
  std::string menu;
  // Taken before the first key at 1 s, while the menu is still open.
  c.clock->at(0.5, [&] { menu = c.term.dump(); });
  c.script().at(1).key("Down").key("Down").key("Enter");
  EXPECT_TRUE(H_FX(w));
  // Two Downs from F4 pass Shift F1 and stop on the window's F6, which runs instead of the global
  // F6.
  EXPECT_EQ(own.runs, 1);
  EXPECT_EQ(global.runs, 0);
  EXPECT_NE(menu.find("F4         - calculator"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Shift F1   - Ajutor"), std::string::npos) << menu;
  // The window's own entry reads "alt calendar" after the dash, so this text could only come from
  // the global key.
  EXPECT_EQ(menu.find("F6         - calendar"), std::string::npos) << menu;

  c.script().key("F4");  // a shortcut as the first key chooses at once
  EXPECT_TRUE(H_FX(w));
  EXPECT_EQ(global.runs, 1);
  c.script().key("Esc");
  EXPECT_FALSE(H_FX(w));
  // Holds after a choice from the list, a shortcut and an abandoned menu alike.
  EXPECT_TRUE(ui_state().function_keys_enabled);
}

TEST(KeyReader, KeyHelpPagesListTheHelpTexts) {
  Console c;
  Counter any;
  H_SETGLOBALKEY(H_NEWKEY(Value(kF4), "F4 - global", any.block()));
  H_SETGLOBALKEY(H_NEWKEY(Value(-5), "F6 - ascuns", any.block()));
  const Value w = active_plain_window();
  H_SETFUNCKEY(w, H_NEWKEY(Value(-5), "F6 - propriu", any.block()));
  H_SETEXITKEY(w, H_NEWKEY(Value(13), "Enter - gata", returning(Value(true))));
  // An exit key without help text is not listed, so the page has two items: the window's own Esc
  // and Enter.
  H_SETEXITKEY(w, H_NEWKEY(Value(9), "", returning(Value(true))));
  const Window exits(H_HLPEXITKEYS(w)), functions(H_HLPFUNCKEYS(w));
  EXPECT_EQ(exits.title(), "Taste de iesire");
  EXPECT_EQ(exits.type(), "Om");
  ASSERT_EQ(length(exits.items()), 2u);
  EXPECT_EQ(element(exits.items(), 2).str(), "Enter - gata");
  // The help page itself has no Shift F1, unlike an ordinary window.
  EXPECT_FALSE(find_key(exits.func_keys(), -10).valid());
  EXPECT_EQ(functions.title(), "Taste functionale");
  // The global F4, the window's Shift F1 and its F6; the global F6 is shadowed, as in the menu.
  ASSERT_EQ(length(functions.items()), 3u);
  EXPECT_EQ(element(functions.items(), 1).str(), "F4 - global");
  EXPECT_EQ(element(functions.items(), 3).str(), "F6 - propriu");
  const Value bare =
      H_NEWWINDOW("", Value(2), Value(2), Value(10), Value(40), Value(""), Value(), Value(), Value(), Value());
  // Emptying the list also removes the Esc every new window here starts with; with nothing to
  // list, no page is built and the result is nil.
  Window(bare).put(Window::kExitKeys, Value(xb::make_array()));
  EXPECT_TRUE(H_HLPEXITKEYS(bare).is_nil());
}

TEST(KeyReader, BuildTextNamesThePlatformAndTheRuntime) {
  Console c;
  EXPECT_EQ(H_BUILD(), "Linux (VARMOLT xBase runtime 1.0)");
  EXPECT_FALSE(H_WATCHKEY("?abc"));
  // The same string gets opposite answers from H_WATCHKEY and H_IDLE.
  EXPECT_TRUE(H_WATCHKEY("<"));
  EXPECT_FALSE(H_IDLE("<"));
}

}  // namespace
}  // namespace ui
