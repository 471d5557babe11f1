// The interpreter's state: the run in progress and what all runs share.
//
// A Run lives on the stack of the routine that runs a script (PRG_EXEC) and
// is the current run for its lifetime; a nested run (an expression calling
// PRG_EXEC or GCMD_EXEC) makes its own and puts the outer one back on every
// way out. A run holds its exit and loop requests, its reference for
// messages, and its compiled fields (cached by their text: names bind when
// evaluated, so reuse changes nothing). The #DO/#SDO scripts it calls are
// run by nested calls of the executor, so its #DO stack is the C++ stack
// and an abort empties it by unwinding.
//
// Limits: constructs (#WHILE, #IF) nest at most 256 deep and runs with their
// #DO/#SDO levels at most 64 deep, counted over all runs of the runtime.
// Deeper raises the runtime's recursion error (BASE/1210) through the error
// block, so no script can exhaust the stack.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "xbase/value.h"

namespace services::script {

inline constexpr int kMaxConstructNesting = 256;
inline constexpr int kMaxLevels = 64;
inline constexpr std::size_t kCompiledFieldsKept = 4096;

class Run {
 public:
  // Makes this run the current one; `reference` names the script in
  // messages (the command code and section, or "PRG_EXEC").
  explicit Run(std::string reference);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const std::string& reference() const { return reference_; }

  bool exit_request = false;
  bool loop_request = false;
  bool requests_pending() const { return exit_request || loop_request; }

  // The compiled field, compiled on first use. A field that does not compile
  // raises the syntax error (generic code 7) through the error block. The
  // cache starts afresh when full (texts built by #SDO in a loop differ).
  xb::BlockPtr compiled(std::string_view field);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::string reference_;
  std::unordered_map<std::string, xb::BlockPtr, Hash, std::equal_to<>> fields_;
  Run* outer_;
};

// The current run, or nullptr outside any.
Run* current_run();

// Counts one level (a construct, or a run or #DO/#SDO level) while it lives;
// past the limit raises the recursion error.
class Nesting {
 public:
  enum Kind { Construct, Level };
  explicit Nesting(Kind kind);
  ~Nesting();
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& count_;
};

// The text a field is compiled as: the body of a block, so a field may hold
// a list of expressions separated by commas.
std::string field_body(std::string_view field);

// The name the next run takes in messages (consumed by it); "" gives
// "PRG_EXEC". General commands set it to their code and section.
void name_next_run(std::string reference);
std::string take_next_run_name();

}  // namespace services::script
