/*
 * Turns a list of numbered lexer states into a table with one row per state and one entry per
 * byte. State numbers are only labels: transitions are resolved to slots, the positions in the
 * list, and a bad list throws before the automaton can be used.
 */
#include "formula/ll1/automaton.h"

#include <stdexcept>
#include <unordered_map>

namespace formula::ll1 {

Automaton::Automaton(std::vector<LexerState> states) : states_(std::move(states)) {
  // Slots are stored as 16-bit integers, whose largest value is 32767.
  if (states_.size() > 32000) throw std::invalid_argument("automaton: too many states");
  std::unordered_map<int, int> slot_of;
  for (std::size_t slot = 0; slot < states_.size(); ++slot) {
    if (!slot_of.emplace(states_[slot].number, static_cast<int>(slot)).second) {
      throw std::invalid_argument("automaton: state " + std::to_string(states_[slot].number) + " repeated");
    }
  }
  const auto start = slot_of.find(1);
  if (start == slot_of.end()) throw std::invalid_argument("automaton: no start state 1");
  start_ = start->second;

  final_.resize(states_.size());
  steps_.resize(states_.size());
  for (std::size_t slot = 0; slot < states_.size(); ++slot) {
    final_[slot] = states_[slot].final;
    // -1 marks a byte with no transition.
    steps_[slot].fill(-1);
    for (const Transition& t : states_[slot].transitions) {
      const auto next = slot_of.find(t.next);
      if (next == slot_of.end()) {
        throw std::invalid_argument("automaton: transition to unknown state " + std::to_string(t.next));
      }
      for (char c : t.characters) {
        // The cast keeps bytes from 128 up from becoming negative indexes.
        std::int16_t& step = steps_[slot][static_cast<unsigned char>(c)];
        if (step < 0) step = static_cast<std::int16_t>(next->second);  // the first transition wins
      }
    }
  }
}

}  // namespace formula::ll1
