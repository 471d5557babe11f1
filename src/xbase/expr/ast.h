// The syntax tree the parser builds and the code generator reads. It lives
// only while one text is compiled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xbase/expr/lexer.h"
#include "xbase/value.h"

namespace xb::expr {

enum class BinOp : std::uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Pow,
  Equal,     // =
  Exact,     // ==
  NotEqual,  // != <> #
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  In,  // $
};

enum class AssignKind : std::uint8_t { Plain, Compound, Inc, Dec };

enum class NodeKind : std::uint8_t {
  Literal,    // value
  Array,      // {kids...}
  Block,      // {|params| kids...}
  Name,       // name: parameter, field or variable
  Memvar,     // M->name, MEMVAR->name
  Field,      // alias->name, FIELD->name: alias in `value` (empty: current
              // area) or macro `pieces`
  AliasExpr,  // alias->(expr), (alias)->name, (alias)->(expr): the alias is
              // `pieces` (a macro), or kids[0]; then a field `name` or the
              // last kid
  Macro,      // &name, name&var.text (pieces)
  MacroExpr,  // &(kids[0])
  Call,       // name(kids...)
  MacroCall,  // &name.(kids...) (pieces)
  Iif,        // IIF(kids[0], kids[1], kids[2])
  Pcount,     // PCOUNT()
  Index,      // kids[0][kids[1]]
  Send,       // kids[0]:name(kids[1...]); `call` false for a slot
  Negate,     // -kids[0]
  Positive,   // +kids[0]
  Not,        // .NOT. kids[0]
  Binary,     // kids[0] ops[0] kids[1] ops[1] kids[2] ... left to right
  And,        // kids[0] .AND. kids[1] .AND. ...
  Or,         // kids[0] .OR. kids[1] .OR. ...
  Assign,     // kids[0] := kids[1], or a compound form (op), ++ / --
  List,       // (kids[0], kids[1], ...): the last value
  Ref,        // @kids[0] as a call argument
  Empty,      // an omitted argument or array element: NIL
};

// A macro variable inside a block literal whose text is put in place when
// the block is created (the block's own parameters excepted). Offsets are
// relative to the start of the outermost block literal's text.
struct EarlyMacro {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string variable;
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  NodeKind kind = NodeKind::Literal;
  std::size_t pos = 0;
  std::size_t end = 0;
  int depth = 1;                      // height of the subtree
  std::string name;                   // name, function, field, message, static alias
  Value value;                        // Literal
  std::vector<NodePtr> kids;
  std::vector<BinOp> ops;             // Binary
  std::vector<MacroPiece> pieces;     // Macro, MacroCall
  std::vector<std::string> params;    // Block
  std::vector<EarlyMacro> early;      // Block (outermost only)
  BinOp op = BinOp::Add;              // Assign (Compound)
  AssignKind assign = AssignKind::Plain;
  bool post = false;                  // Assign (Inc/Dec): x++ rather than ++x
  bool call = false;                  // Send: a method call with parentheses
};

}  // namespace xb::expr
