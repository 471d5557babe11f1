// The code generator: walks the syntax tree once and builds the Code tree,
// resolving block parameters to frame slots as it goes. Also the public
// compile() entry points.
#include "xbase/compile.h"

#include <algorithm>

#include "xbase/expr/block.h"
#include "xbase/expr/code.h"
#include "xbase/expr/nodes.h"
#include "xbase/expr/parser.h"
#include "xbase/expr/state.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

namespace xb::expr {

namespace {

// True when the node's own code (not that of blocks inside it) calls PCOUNT().
bool uses_pcount(const Node& n) {
  if (n.kind == NodeKind::Pcount) return true;
  if (n.kind == NodeKind::Block) return false;
  return std::any_of(n.kids.begin(), n.kids.end(), [](const NodePtr& k) { return uses_pcount(*k); });
}

// True when both nodes name the same variable (or parameter, or field).
bool same_variable(const Node& a, const Node& b) {
  return a.kind == b.kind && (a.kind == NodeKind::Name || a.kind == NodeKind::Memvar) && iequals(a.name, b.name);
}

// For `x := x + y` (one operator): y; else nullptr.
const Node* self_append(const Node& n) {
  if (n.assign != AssignKind::Plain || n.kids.size() != 2) return nullptr;
  const Node& rhs = *n.kids[1];
  if (rhs.kind != NodeKind::Binary || rhs.ops.size() != 1 || rhs.ops[0] != BinOp::Add) return nullptr;
  return same_variable(*n.kids[0], *rhs.kids[0]) ? rhs.kids[1].get() : nullptr;
}

class Generator {
 public:
  Generator(std::string_view text, Effects& effects) : text_(text), effects_(effects) {}

  CodePtr gen(const Node& n) {
    switch (n.kind) {
      case NodeKind::Literal: return make_constant(n.value);
      case NodeKind::Empty: return make_constant(Value());
      case NodeKind::Array: return make_array_literal(all(n.kids));
      case NodeKind::List: return make_list(all(n.kids));
      case NodeKind::Block: return block(n);
      case NodeKind::Name: return name(n.name);
      case NodeKind::Memvar: return make_memvar(n.name);
      case NodeKind::Field: return make_field(static_alias(n), n.name);
      case NodeKind::AliasExpr: return aliased(n);
      case NodeKind::Macro: return make_macro(macro_text(n.pieces));
      case NodeKind::MacroExpr: return make_macro_expr(gen(*n.kids[0]));
      case NodeKind::Call:
        effects_.calls.push_back(n.name);
        return make_call(n.name, all(n.kids));
      case NodeKind::MacroCall:
        // The routine is known only at run time: never evaluated by TYPE().
        effects_.changes = true;
        return make_macro_call(macro_text(n.pieces), all(n.kids));
      case NodeKind::Iif: return make_iif(gen(*n.kids[0]), gen(*n.kids[1]), gen(*n.kids[2]));
      case NodeKind::Pcount: return make_pcount();
      case NodeKind::Index: return make_index(gen(*n.kids[0]), gen(*n.kids[1]));
      case NodeKind::Send: {
        if (n.call) effects_.changes = true;
        CodePtr object = gen(*n.kids[0]);
        std::vector<CodePtr> args;
        for (std::size_t i = 1; i < n.kids.size(); ++i) args.push_back(gen(*n.kids[i]));
        return make_send(std::move(object), n.name, std::move(args));
      }
      case NodeKind::Negate: return make_negate(gen(*n.kids[0]));
      case NodeKind::Positive: return make_positive(gen(*n.kids[0]));
      case NodeKind::Not: return make_not(gen(*n.kids[0]));
      case NodeKind::Binary: return make_binary(all(n.kids), n.ops);
      case NodeKind::And: return make_and(all(n.kids));
      case NodeKind::Or: return make_or(all(n.kids));
      case NodeKind::Assign: {
        effects_.changes = true;
        if (const Node* added = self_append(n)) {
          // x := x + y reads and writes as x += y does, which lets a long
          // text grow in place.
          return make_assign(gen(*n.kids[0]), AssignKind::Compound, BinOp::Add, false, gen(*added));
        }
        CodePtr target = gen(*n.kids[0]);
        CodePtr rhs = n.kids.size() > 1 ? gen(*n.kids[1]) : nullptr;
        return make_assign(std::move(target), n.assign, n.op, n.post, std::move(rhs));
      }
      case NodeKind::Ref:
        effects_.changes = true;
        return make_reference(gen(*n.kids[0]));
    }
    return make_constant(Value());
  }

 private:
  struct Scope {
    std::vector<std::string> params;
    bool has_frame;
  };

  std::vector<CodePtr> all(const std::vector<NodePtr>& nodes) {
    std::vector<CodePtr> out;
    out.reserve(nodes.size());
    for (const NodePtr& k : nodes) out.push_back(gen(*k));
    return out;
  }

  // The slot of a block parameter visible here, or false. Notes how far out
  // the name reached, so a block knows whether it needs the frame it is
  // made in.
  bool find_parameter(std::string_view name, int& depth, int& index) {
    depth = 0;
    for (std::size_t s = scopes_.size(); s-- > 0;) {
      const Scope& scope = scopes_[s];
      if (!scope.has_frame) continue;
      for (std::size_t i = scope.params.size(); i-- > 0;) {
        if (iequals(scope.params[i], name)) {
          index = static_cast<int>(i);
          outermost_reached_ = std::min(outermost_reached_, s);
          return true;
        }
      }
      ++depth;
    }
    return false;
  }

  CodePtr name(const std::string& n) {
    int depth = 0;
    int index = 0;
    if (find_parameter(n, depth, index)) return make_parameter(depth, index);
    return make_name(n);
  }

  MacroText macro_text(const std::vector<MacroPiece>& pieces) {
    MacroText out;
    for (const MacroPiece& p : pieces) {
      MacroPart part;
      part.variable = p.variable;
      if (p.variable) {
        part.name = upper_name(p.text);
        if (!find_parameter(part.name, part.depth, part.index)) part.depth = part.index = -1;
      } else {
        part.literal = p.text;
      }
      out.push_back(std::move(part));
    }
    return out;
  }

  AliasSource static_alias(const Node& n) {
    AliasSource a;
    if (!n.pieces.empty()) {
      a.macro = macro_text(n.pieces);
    } else if (n.value.is_string()) {
      a.name = upper_name(n.value.str());
    }
    return a;
  }

  CodePtr aliased(const Node& n) {
    AliasSource a;
    if (!n.pieces.empty()) {
      a.macro = macro_text(n.pieces);
    } else if (n.kids[0]->kind == NodeKind::Literal && n.kids[0]->value.is_string()) {
      a.name = upper_name(n.kids[0]->value.str());
    } else {
      a.expr = gen(*n.kids[0]);
    }
    if (!n.name.empty()) return make_field(std::move(a), n.name);
    return make_aliased(std::move(a), gen(*n.kids.back()));
  }

  CodePtr block(const Node& n) {
    if (!n.early.empty() && scopes_.empty()) {
      // Collect what the body calls, for TYPE(), without building it.
      Generator probe(text_, effects_);
      for (const NodePtr& k : n.kids) probe.gen(*k);
      return make_early_block(std::string(text_.substr(n.pos, n.end - n.pos)), n.early);
    }
    auto body = std::make_shared<BlockBody>();
    body->text.assign(text_.substr(n.pos, n.end - n.pos));
    body->params = n.params.size();
    const bool has_frame = !n.params.empty() ||
                           std::any_of(n.kids.begin(), n.kids.end(), [](const NodePtr& k) { return uses_pcount(*k); });
    body->has_frame = has_frame;
    const std::size_t own_scope = scopes_.size();
    scopes_.push_back(Scope{n.params, has_frame});
    Effects inner;
    Generator sub(text_, inner);
    sub.scopes_ = scopes_;
    std::vector<CodePtr> parts = sub.all(n.kids);
    scopes_.pop_back();
    body->code = parts.size() == 1 ? std::move(parts[0]) : make_list(std::move(parts));
    body->changes = inner.changes;
    // Only a block that reaches the parameters of the blocks around it keeps
    // the frame it is made in (so a block stored in a parameter of its own
    // maker does not hold that frame in a cycle).
    body->captures = sub.outermost_reached_ < own_scope;
    outermost_reached_ = std::min(outermost_reached_, sub.outermost_reached_);
    effects_.changes = effects_.changes || inner.changes;
    effects_.calls.insert(effects_.calls.end(), inner.calls.begin(), inner.calls.end());
    return make_block_literal(std::move(body));
  }

  std::string_view text_;
  Effects& effects_;
  std::vector<Scope> scopes_;
  std::size_t outermost_reached_ = static_cast<std::size_t>(-1);  // scope index
};

}  // namespace

UnitPtr compile_unit(std::string_view text, const ParseOptions& options) {
  NodePtr root = parse(text, options);
  auto unit = std::make_shared<Unit>();
  unit->text.assign(text);
  Generator g(text, unit->effects);
  unit->root = g.gen(*root);
  unit->needs_frame = uses_pcount(*root);
  switch (root->kind) {
    case NodeKind::Name:
      unit->bare_name = true;
      unit->name = root->name;
      break;
    case NodeKind::Field:
      unit->bare_name = root->pieces.empty();
      unit->alias = root->value.is_string() ? upper_name(root->value.str()) : std::string();
      unit->name = root->name;
      break;
    default: break;
  }
  switch (root->kind) {
    case NodeKind::Name:
    case NodeKind::Memvar:
    case NodeKind::Field:
    case NodeKind::Macro:
    case NodeKind::MacroExpr:
    case NodeKind::Index: unit->assignable = true; break;
    case NodeKind::AliasExpr: unit->assignable = !root->name.empty(); break;
    case NodeKind::Send: unit->assignable = !root->call; break;
    default: break;
  }
  return unit;
}

}  // namespace xb::expr

namespace xb {

BlockPtr compile(std::string_view text) { return expr::make_compiled_block(expr::compile_unit(text)); }

BlockPtr try_compile(std::string_view text, std::string* message) {
  try {
    return compile(text);
  } catch (const CompileError& e) {
    if (message) *message = e.message;
    return nullptr;
  }
}

}  // namespace xb
