// The scanner automaton of the LL(1) toolkit: a language's lexical rules as
// data. States are numbered by the language; state 1 is the start state. From a
// state, the first transition whose character set holds the character is
// taken. The end of the text is not a character: no transition takes it, so it
// ends a token in a final state and is an error in any other.
//
// An Automaton is immutable once built and may be shared by any number of
// scans at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace formula::ll1 {

struct Transition {
  int next = 0;            // number of the state reached
  std::string characters;  // the bytes that take this transition
};

struct LexerState {
  int number = 0;
  bool final = false;
  std::vector<Transition> transitions;
};

class Automaton {
 public:
  // Throws std::invalid_argument when state 1 is missing, a number repeats or
  // a transition leads to an unknown state.
  explicit Automaton(std::vector<LexerState> states);

  const std::vector<LexerState>& states() const { return states_; }

  // States are addressed by their slot 0..size-1 below; the start state's
  // slot is start().
  int start() const { return start_; }
  bool is_final(int slot) const { return final_[static_cast<std::size_t>(slot)]; }

  // GETNEWSTATE: the slot reached from `slot` by byte `c`, or -1 when no
  // transition takes it.
  int GETNEWSTATE(int slot, unsigned char c) const {
    return steps_[static_cast<std::size_t>(slot)][c];
  }

 private:
  std::vector<LexerState> states_;
  int start_ = 0;
  std::vector<bool> final_;
  std::vector<std::array<std::int16_t, 256>> steps_;
};

}  // namespace formula::ll1
