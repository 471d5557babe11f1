// The bounds the expression compiler and evaluator keep, so that no text and
// no evaluation can exhaust the stack or the memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xb::expr {

// Decimals a number may carry (products add their operands' decimals).
inline constexpr int kMaxDecimals = 20;

// Nesting the parser accepts: parentheses, operators, calls, subscripts...
// Deeper text is "expression too complex".
inline constexpr int kMaxNesting = 64;

// AddressSanitizer makes stack frames several times bigger.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBigFrames = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kBigFrames = true;
#else
inline constexpr bool kBigFrames = false;
#endif
#else
inline constexpr bool kBigFrames = false;
#endif

// Compiled macro texts kept for reuse; the cache starts afresh when full.
inline constexpr std::size_t kMacroCacheSize = 512;

// Run-time limits, kept in the runtime's expression state. The defaults
// serve the program; a fuzzing harness tightens them.
struct EvalLimits {
  // Nested evaluations (blocks calling blocks, macros inside macros).
  int max_depth = 1000;
  // Stack kept free below the deepest evaluation, in bytes: room for one
  // more macro to compile and evaluate at the deepest point.
  std::size_t stack_reserve = (kBigFrames ? 2048 : 512) * 1024;
  // Longest string the operators build.
  std::size_t max_string = 64u * 1024 * 1024;
  // Evaluations (block calls and macros) allowed in all; 0 = no limit.
  std::uint64_t max_steps = 0;
};

}  // namespace xb::expr
