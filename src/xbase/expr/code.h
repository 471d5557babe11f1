// Compiled expressions: a tree of Code nodes, each a small closure that
// evaluates its part of the text. The code generator (compile.cc) builds the
// tree once; evaluation walks it with no parsing and no look-up that a cache
// can serve.
//
// A tree is immutable once built, except for the look-up caches of its
// nodes, so one tree may be evaluated by any runtime of the thread that
// built it, any number of times, re-entrantly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "xbase/expr/ast.h"
#include "xbase/expr/parser.h"
#include "xbase/value.h"

namespace xb::expr {

// The parameters of one call of a block literal's block. It is an Array so
// that @param can pass a reference to its slot. Blocks created inside the
// block keep the frame alive (their `outer`), so nested blocks see the
// parameters of the blocks around them even after those returned.
struct Frame final : Array {
  std::shared_ptr<Frame> outer;
  std::size_t argc = 0;  // PCOUNT()
};
using FramePtr = std::shared_ptr<Frame>;

class Code;

// What an assignment does to its target.
struct AssignSpec {
  AssignKind kind = AssignKind::Plain;
  BinOp op = BinOp::Add;       // Compound
  bool post = false;           // Inc/Dec: the value before the change
  const Code* rhs = nullptr;   // Plain, Compound
  const FramePtr* rhs_frame = nullptr;
};

class Code {
 public:
  virtual ~Code() = default;
  virtual Value eval(const FramePtr& f) const = 0;
  // For targets of := ++ and the like (the parser lets only those through):
  // evaluates the target's place, then the right side, stores, and returns
  // the assignment's value.
  virtual Value assign(const FramePtr& f, const AssignSpec& spec) const;
  // For @target arguments: a reference (xb::Ref) to the target.
  virtual Value reference(const FramePtr& f) const;
};
using CodePtr = std::unique_ptr<Code>;

// What TYPE() needs to know of a text without running it.
struct Effects {
  bool changes = false;            // assignments, ++ --, @ references, method calls
  std::vector<std::string> calls;  // routines called by name (upper case)
};

// One compiled text.
struct Unit {
  std::string text;
  CodePtr root;
  bool needs_frame = false;  // PCOUNT() outside any block
  bool assignable = false;   // the text may stand left of :=
  Effects effects;
  // When the whole text is a field-like name (name, alias->name): its parts,
  // for TYPE()'s "M" of memo fields.
  bool bare_name = false;
  std::string alias;
  std::string name;
};
using UnitPtr = std::shared_ptr<const Unit>;

// The body of a block literal, shared by every block made from it.
struct BlockBody {
  std::string text;  // the literal's source text
  std::size_t params = 0;
  bool has_frame = false;  // parameters or PCOUNT(): each call gets a frame
  bool captures = false;   // uses parameters of the blocks around it
  CodePtr code;
  bool changes = false;
};

// Compiles text into a unit. Throws CompileError.
UnitPtr compile_unit(std::string_view text, const ParseOptions& options = {});

}  // namespace xb::expr
