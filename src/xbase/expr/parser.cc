/*
 * Builds the syntax tree of one text by recursive descent, with tok_ as the single token of
 * lookahead. parse() makes a Parser, whose constructor loads the first token, and parse_all()
 * accepts one expression that must reach the end of the text. Control runs from expression()
 * through assignment(), binary(), unary() and postfix() to primary(), which comes back to
 * expression() for bracketed parts. Nest bounds the recursion of these functions, while adopt()
 * bounds the height of the tree they build. While a block literal is parsed, the parser also
 * collects the macro variables in it for its outermost Block node.
 */
#include "xbase/expr/parser.h"

#include <algorithm>
#include <utility>

#include "xbase/expr/limits.h"
#include "xbase/names.h"

namespace xb::expr {

namespace {

class Parser {
 public:
  Parser(std::string_view text, ParseOptions options) : text_(text), lexer_(text), options_(options) {
    // The parsing functions look at tok_ before they read on, so it must hold the first token
    // before parse_all() runs.
    advance();
  }

  NodePtr parse_all() {
    if (tok_.kind == Tok::End) fail("empty expression", tok_.pos);
    NodePtr root = expression();
    // One expression must use up the text: "a b" stops after a and fails at b.
    if (tok_.kind != Tok::End) unexpected();
    return root;
  }

 private:
  // Counts one level of nesting while it lives.
  class Nest {
   public:
    // When this throws, the destructor does not run and the level stays counted. That has no
    // effect, because the exception also ends the Parser that parse() holds.
    explicit Nest(Parser& p) : p_(p) {
      if (++p_.nesting_ > kMaxNesting) p_.fail("expression too complex", p_.tok_.pos);
    }
    ~Nest() { --p_.nesting_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser& p_;
  };

  // Out of line, so the parsing functions keep small frames.
  [[noreturn, gnu::noinline]] void fail(std::string_view message, std::size_t pos) const {
    // text_ is only a view, so the error takes its own copy of the text and can outlive the
    // caller's buffer.
    throw CompileError{std::string(message), std::string(text_), pos};
  }
  [[noreturn, gnu::noinline]] void unexpected() const {
    fail("unexpected " + std::string(token_name(tok_.kind)), tok_.pos);
  }
  [[noreturn, gnu::noinline]] void expected(Tok kind) const {
    fail("expected " + std::string(token_name(kind)), tok_.pos);
  }

  void advance() { tok_ = lexer_.next(); }
  void expect(Tok kind) {
    if (tok_.kind != kind) expected(kind);
    advance();
  }

  NodePtr node(NodeKind kind, std::size_t pos) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->pos = pos;
    return n;
  }
  // Adopts a child and keeps the subtree's height within bounds.
  void adopt(Node& parent, NodePtr child) {
    // The parent ends one higher than its tallest child. Nest does not see trees that grow in a
    // loop: a[1][1][1] is built by postfix() without going deeper, yet each subscript puts another
    // node on top, so this check is what bounds such chains.
    parent.depth = std::max(parent.depth, child->depth + 1);
    if (parent.depth > kMaxNesting) fail("expression too complex", parent.pos);
    parent.kids.push_back(std::move(child));
  }

  // Tells whether a node can stand left of an assignment or take ++ and --. Parentheses leave no
  // node behind (see group()), so (a) := 1 passes as a := 1 does.
  static bool assignable(const Node& n) {
    switch (n.kind) {
      case NodeKind::Name:
      case NodeKind::Memvar:
      case NodeKind::Field:
      case NodeKind::Macro:
      case NodeKind::MacroExpr:
      case NodeKind::Index: return true;
      // The name is filled only in the field form; (alias)->(expr) leaves it empty and is refused.
      case NodeKind::AliasExpr: return !n.name.empty();  // (alias)->field
      // o:x can be assigned, o:x() cannot.
      case NodeKind::Send: return !n.call;
      default: return false;
    }
  }

  NodePtr expression() {
    // Parentheses, subscripts, arguments, array elements and block bodies come through here, so
    // each such level is counted once.
    Nest nest(*this);
    return assignment();
  }

  NodePtr assignment() {
    // The left side is read as a whole operator chain before the assignment token is seen. In a +
    // b := 1 the target is therefore the chain a + b, which assignable() refuses at the position
    // of the := token.
    NodePtr left = binary(kOr);
    AssignKind kind = AssignKind::Compound;
    // Only a Compound assignment gives op a meaning; for := it just keeps this starting value.
    BinOp op = BinOp::Add;
    switch (tok_.kind) {
      case Tok::Assign: kind = AssignKind::Plain; break;
      case Tok::PlusAssign: op = BinOp::Add; break;
      case Tok::MinusAssign: op = BinOp::Sub; break;
      case Tok::StarAssign: op = BinOp::Mul; break;
      case Tok::SlashAssign: op = BinOp::Div; break;
      case Tok::PercentAssign: op = BinOp::Mod; break;
      case Tok::PowerAssign: op = BinOp::Pow; break;
      default: return left;
    }
    const std::size_t pos = tok_.pos;
    if (!assignable(*left)) fail("invalid assignment target", pos);
    advance();
    NodePtr n = node(NodeKind::Assign, pos);
    n->assign = kind;
    n->op = op;
    adopt(*n, std::move(left));
    // The right side calls assignment() directly, which makes a := b := 1 nest to the right as a
    // := (b := 1). That path skips expression(), so the level has to be counted here.
    Nest nest(*this);
    adopt(*n, assignment());
    return n;
  }

  // The binary levels, loosest first. .NOT. is a prefix operator that sits
  // between .AND. and the relational operators.
  enum Level : int { kNone = 0, kOr, kAnd, kNot, kRelational, kAdditive, kMultiplicative, kPower };

  // The level of a binary operator token (kNone for any other token).
  static int level_of(Tok t, BinOp& op) {
    // Sets op only for relational and arithmetic tokens and leaves it alone otherwise. No token
    // yields kNot: that level exists only as a lower bound for binary().
    switch (t) {
      case Tok::Or: return kOr;
      case Tok::And: return kAnd;
      case Tok::Equal: op = BinOp::Equal; return kRelational;
      case Tok::Exact: op = BinOp::Exact; return kRelational;
      case Tok::NotEqual: op = BinOp::NotEqual; return kRelational;
      case Tok::Less: op = BinOp::Less; return kRelational;
      case Tok::LessEqual: op = BinOp::LessEqual; return kRelational;
      case Tok::Greater: op = BinOp::Greater; return kRelational;
      case Tok::GreaterEqual: op = BinOp::GreaterEqual; return kRelational;
      case Tok::Dollar: op = BinOp::In; return kRelational;
      case Tok::Plus: op = BinOp::Add; return kAdditive;
      case Tok::Minus: op = BinOp::Sub; return kAdditive;
      case Tok::Star: op = BinOp::Mul; return kMultiplicative;
      case Tok::Slash: op = BinOp::Div; return kMultiplicative;
      case Tok::Percent: op = BinOp::Mod; return kMultiplicative;
      case Tok::Power: op = BinOp::Pow; return kPower;
      default: return kNone;
    }
  }

  // Operands joined by operators of `min_level` or tighter. The operators of
  // one level form one chain node, evaluated left to right, so a long text
  // of terms needs no deep recursion.
  NodePtr binary(int min_level) {
    // In 1 + 2 * 3 - 4 the + opens a chain at kAdditive, and its right operand is read by
    // binary(kMultiplicative), which takes 2 * 3 and stops at the minus. The inner loop then goes
    // on in the same chain, giving the kids 1, (2 * 3), 4 and the ops Add, Sub. In 2 * 3 + 4 the
    // outer loop instead makes the finished 2 * 3 the first kid of a new, looser chain.
    NodePtr left = unary();
    BinOp op = BinOp::Add;
    for (int level = level_of(tok_.kind, op); level >= min_level && level != kNone; level = level_of(tok_.kind, op)) {
      const NodeKind kind = level == kOr ? NodeKind::Or : level == kAnd ? NodeKind::And : NodeKind::Binary;
      NodePtr n = node(kind, left->pos);
      adopt(*n, std::move(left));
      while (level_of(tok_.kind, op) == level) {
        advance();
        // op must be stored before the loop condition overwrites it with the next operator. A
        // Binary node so has one op fewer than kids; Or and And nodes leave ops empty, as their
        // kind says it all.
        if (kind == NodeKind::Binary) n->ops.push_back(op);
        // Asking for a tighter level leaves the next operator of this level to the loop. For **
        // the bound lies above kPower, so the operand is a lone unary().
        adopt(*n, binary(level + 1));
      }
      left = std::move(n);
    }
    return left;
  }

  NodePtr unary() {
    const std::size_t pos = tok_.pos;
    switch (tok_.kind) {
      case Tok::Minus:
      case Tok::Plus: {
        const bool minus = tok_.kind == Tok::Minus;
        advance();
        // unary() calls itself without passing expression(), so a long run of signs is counted
        // here.
        Nest nest(*this);
        NodePtr operand = unary();
        // The operand is folded before binary() sees any operator, so -2 ** 2 has the base -2.
        // Signs fold from the inside out: - -5 becomes -5 and then 5. -(5) folds as well, since
        // group() returns the bare literal.
        if (operand->kind == NodeKind::Literal && operand->value.is_number()) {
          // A signed number literal stays a literal.
          if (minus) {
            Number n = operand->value.number();
            // Zero is set to 0 instead of being negated, which in floating point would give a
            // negative zero. Changing only the value keeps the rest of the Number.
            n.value = n.value == 0 ? 0 : -n.value;
            operand->value = Value(n);
          }
          operand->pos = pos;
          return operand;
        }
        NodePtr n = node(minus ? NodeKind::Negate : NodeKind::Positive, pos);
        adopt(*n, std::move(operand));
        return n;
      }
      case Tok::Inc:
      case Tok::Dec: {
        const bool inc = tok_.kind == Tok::Inc;
        advance();
        Nest nest(*this);
        // postfix() takes the suffixes first, so ++a[1] steps the element. In ++a++ the operand is
        // already an Assign node and is refused.
        NodePtr operand = postfix();
        if (!assignable(*operand)) fail(inc ? "invalid operand of ++" : "invalid operand of --", pos);
        NodePtr n = node(NodeKind::Assign, pos);
        n->assign = inc ? AssignKind::Inc : AssignKind::Dec;
        adopt(*n, std::move(operand));
        return n;
      }
      case Tok::Not: {
        // .NOT. binds what follows up to the relational level: .NOT. a = b
        // is .NOT. (a = b).
        advance();
        Nest nest(*this);
        NodePtr n = node(NodeKind::Not, pos);
        // kNot lies just above kAnd, so .NOT. a .AND. b leaves the .AND. to the caller and reads
        // as (.NOT. a) .AND. b.
        adopt(*n, binary(kNot));
        return n;
      }
      default: return postfix();
    }
  }

  NodePtr postfix() {
    // Each suffix wraps what has been read so far, so the leftmost ends up innermost: a[1]:x is a
    // Send on the Index node.
    NodePtr p = primary();
    for (;;) {
      const std::size_t pos = tok_.pos;
      if (tok_.kind == Tok::LBracket) {
        advance();
        // a[1, 2] builds the same tree as a[1][2]: an Index of 2 over an Index of 1 over a. Kid 0
        // is the indexed value, kid 1 the subscript.
        for (;;) {
          NodePtr n = node(NodeKind::Index, pos);
          adopt(*n, std::move(p));
          adopt(*n, expression());
          p = std::move(n);
          if (tok_.kind != Tok::Comma) break;
          advance();
        }
        expect(Tok::RBracket);
      } else if (tok_.kind == Tok::Colon) {
        advance();
        if (tok_.kind != Tok::Ident) fail("expected a message name", tok_.pos);
        NodePtr n = node(NodeKind::Send, pos);
        n->name = upper_name(tok_.text);
        advance();
        // The receiver must be adopted before arguments() runs, since it is kid 0 and the
        // arguments follow from kid 1.
        adopt(*n, std::move(p));
        if (tok_.kind == Tok::LParen) {
          n->call = true;
          arguments(*n);
        }
        p = std::move(n);
      } else if ((tok_.kind == Tok::Inc || tok_.kind == Tok::Dec) && assignable(*p)) {
        NodePtr n = node(NodeKind::Assign, pos);
        n->assign = tok_.kind == Tok::Inc ? AssignKind::Inc : AssignKind::Dec;
        n->post = true;
        advance();
        adopt(*n, std::move(p));
        p = std::move(n);
      } else {
        return p;
      }
    }
  }

  // "(" arguments ")": omitted arguments are NIL, "@" passes a reference.
  void arguments(Node& call) {
    expect(Tok::LParen);
    if (tok_.kind == Tok::RParen) {
      advance();
      return;
    }
    for (;;) {
      // The end of an omitted argument is left for the checks below. f() returned above with no
      // kids, but f(,) gets two Empty kids and f(a,) gets a and one Empty.
      if (tok_.kind == Tok::Comma || tok_.kind == Tok::RParen) {
        adopt(call, node(NodeKind::Empty, tok_.pos));
      } else if (tok_.kind == Tok::At) {
        const std::size_t pos = tok_.pos;
        advance();
        // postfix() stops before binary operators, so @a + 1 fails at the + where a comma is
        // expected. @a++ yields an Assign node and is refused below.
        NodePtr target = postfix();
        if (target->kind != NodeKind::Name && target->kind != NodeKind::Memvar && target->kind != NodeKind::Index) {
          fail("invalid reference", pos);
        }
        NodePtr ref = node(NodeKind::Ref, pos);
        adopt(*ref, std::move(target));
        adopt(call, std::move(ref));
      } else {
        adopt(call, expression());
      }
      if (tok_.kind == Tok::RParen) break;
      expect(Tok::Comma);
    }
    advance();
  }

  // "(" a, b, ... ")" after the "(" : one expression, or a list of them.
  NodePtr group(std::size_t pos) {
    // A single expression is returned as it is, without a node for the parentheses; pos serves
    // only the List node.
    NodePtr first = expression();
    if (tok_.kind != Tok::Comma) {
      expect(Tok::RParen);
      return first;
    }
    NodePtr list = node(NodeKind::List, pos);
    adopt(*list, std::move(first));
    while (tok_.kind == Tok::Comma) {
      advance();
      adopt(*list, expression());
    }
    expect(Tok::RParen);
    return list;
  }

  NodePtr primary() {
    const std::size_t pos = tok_.pos;
    switch (tok_.kind) {
      case Tok::Number: return literal(Value(tok_.number));
      case Tok::String: return literal(Value(std::move(tok_.text)));
      case Tok::Date: return literal(Value(tok_.date));
      case Tok::Logical: return literal(Value(tok_.logical));
      case Tok::Ident: return name();
      case Tok::Macro: return macro();
      case Tok::Amp: {
        advance();
        if (tok_.kind != Tok::LParen) fail("expected '(' after '&'", tok_.pos);
        advance();
        NodePtr n = node(NodeKind::MacroExpr, pos);
        adopt(*n, group(pos));
        return n;
      }
      case Tok::LParen: {
        advance();
        NodePtr inner = group(pos);
        // Only now is it known whether the parentheses held a value or an alias. As an alias the
        // group becomes kid 0, ahead of what aliased_target() may add.
        if (tok_.kind != Tok::Arrow) return inner;
        advance();
        NodePtr n = node(NodeKind::AliasExpr, pos);
        adopt(*n, std::move(inner));
        aliased_target(*n);
        return n;
      }
      case Tok::LBrace: {
        advance();
        if (tok_.kind == Tok::Pipe) return block(pos);
        return array(pos);
      }
      default: unexpected();
    }
  }

  NodePtr literal(Value v) {
    // The position must be taken while tok_ is still the literal's token; advance() below replaces
    // it.
    NodePtr n = node(NodeKind::Literal, tok_.pos);
    n->value = std::move(v);
    advance();
    return n;
  }

  NodePtr name() {
    const std::size_t pos = tok_.pos;
    // The name has to leave tok_ before advance(), because the next token decides what it is: an
    // alias before ->, a call before "(", else NIL or a plain name.
    std::string text = std::move(tok_.text);
    const std::string upper = upper_name(text);
    advance();
    if (tok_.kind == Tok::Arrow) {
      advance();
      return aliased(pos, upper);
    }
    if (tok_.kind == Tok::LParen) return call(pos, upper);
    // NIL is a Literal whose value stays as constructed. It is tested last, so NIL->x still treats
    // NIL as an alias.
    if (upper == "NIL") return node(NodeKind::Literal, pos);
    NodePtr n = node(NodeKind::Name, pos);
    n->name = upper;
    return n;
  }

  // What follows "alias->".
  NodePtr aliased(std::size_t pos, const std::string& alias) {
    // These four are no work areas and take only a plain name. Both memory variable spellings
    // start with M, which is what picks the node kind below; the Field made here carries no alias
    // in its value.
    if (alias == "M" || alias == "MEMVAR" || alias == "FIELD" || alias == "_FIELD") {
      if (tok_.kind != Tok::Ident) fail("expected a name after '->'", tok_.pos);
      NodePtr n = node(alias[0] == 'M' ? NodeKind::Memvar : NodeKind::Field, pos);
      n->name = upper_name(tok_.text);
      advance();
      return n;
    }
    if (tok_.kind == Tok::Ident) {
      NodePtr n = node(NodeKind::Field, pos);
      n->value = Value(alias);
      n->name = upper_name(tok_.text);
      advance();
      return n;
    }
    // Puts alias->(expr) into the shape of (alias)->(expr), with the alias as a literal in kid 0
    // and the expression in kid 1.
    NodePtr n = node(NodeKind::AliasExpr, pos);
    NodePtr a = node(NodeKind::Literal, pos);
    a->value = Value(alias);
    adopt(*n, std::move(a));
    aliased_target(*n);
    return n;
  }

  // After "(alias)->" : a field name or "(" expression ")".
  void aliased_target(Node& n) {
    // The field form sets the name and adds no kid; the other form adds a kid and leaves the name
    // empty. assignable() and macro() tell the two apart by this.
    if (tok_.kind == Tok::Ident) {
      n.name = upper_name(tok_.text);
      advance();
      return;
    }
    if (tok_.kind != Tok::LParen) fail("expected a field or '(' after '->'", tok_.pos);
    const std::size_t pos = tok_.pos;
    advance();
    adopt(n, group(pos));
  }

  NodePtr call(std::size_t pos, const std::string& upper) {
    NodePtr n = node(NodeKind::Call, pos);
    n->name = upper;
    arguments(*n);
    if (upper == "IIF" || upper == "IF") {
      // Omitted arguments count, as they are Empty kids: IIF(a,,b) passes, IIF(a, b) does not.
      if (n->kids.size() != 3) fail(upper + " needs three arguments", pos);
      n->kind = NodeKind::Iif;
    } else if (upper == "PCOUNT" && n->kids.empty()) {
      n->kind = NodeKind::Pcount;
    }
    return n;
  }

  NodePtr macro() {
    const std::size_t pos = tok_.pos;
    NodePtr n = node(NodeKind::Macro, pos);
    n->pieces = std::move(tok_.pieces);
    note_early_macros(n->pieces);
    advance();
    if (tok_.kind == Tok::LParen) {
      n->kind = NodeKind::MacroCall;
      arguments(*n);
    } else if (tok_.kind == Tok::Arrow) {
      // &alias->field or &alias->(expr): the macro's text names the area.
      advance();
      NodePtr a = node(NodeKind::AliasExpr, pos);
      // The pieces take the place of an alias kid, so in &alias->(expr) the expression is kid 0,
      // not kid 1 as after a written alias. With no kid at all a field name was read, and the node
      // becomes a Field.
      a->pieces = std::move(n->pieces);
      aliased_target(*a);
      if (a->kids.empty()) {
        a->kind = NodeKind::Field;
      }
      return a;
    }
    return n;
  }

  void note_early_macros(const std::vector<MacroPiece>& pieces) {
    // Inside a block scopes_ is not empty and block_early_ is set, so the pointer may be used
    // below.
    if (!options_.early_macros || scopes_.empty()) return;
    for (const MacroPiece& p : pieces) {
      // Literal pieces need no replacing, and a block's parameter has its value only once the
      // block is called.
      if (!p.variable || is_parameter(p.text)) continue;
      // Offsets count from the outermost block's brace: with the block at 10, a piece from 14 to
      // 18 is stored as 4 to 8.
      block_early_->push_back(EarlyMacro{p.begin - block_start_, p.end - block_start_, upper_name(p.text)});
    }
  }

  bool is_parameter(std::string_view name) const {
    // Looks through all open blocks, so in {|a| {|b| &a}} the inner block still knows a as a
    // parameter.
    for (const auto& scope : scopes_) {
      for (const std::string& p : scope) {
        if (iequals(p, name)) return true;
      }
    }
    return false;
  }

  // "{|params| body}" after the "{".
  NodePtr block(std::size_t pos) {
    NodePtr n = node(NodeKind::Block, pos);
    advance();  // '|'
    if (tok_.kind != Tok::Pipe) {
      for (;;) {
        if (tok_.kind != Tok::Ident) fail("expected a parameter name", tok_.pos);
        n->params.push_back(upper_name(tok_.text));
        advance();
        if (tok_.kind == Tok::Pipe) break;
        expect(Tok::Comma);
      }
    }
    advance();  // '|'
    const bool outermost = scopes_.empty();
    // Nested blocks add their macros to the outermost block's list. The pointer into the node
    // stays valid while n is moved around, because the Node itself is on the heap.
    if (outermost) {
      block_start_ = pos;
      block_early_ = &n->early;
    }
    scopes_.push_back(n->params);
    if (tok_.kind == Tok::RBrace) {
      // An empty body still gets a kid, so a parsed Block has at least one.
      adopt(*n, node(NodeKind::Empty, tok_.pos));
    } else {
      for (;;) {
        adopt(*n, expression());
        if (tok_.kind != Tok::Comma) break;
        advance();
      }
    }
    scopes_.pop_back();
    if (tok_.kind != Tok::RBrace) fail("expected '}'", tok_.pos);
    // Must be read before advance() leaves the closing brace.
    n->end = tok_.end;
    if (outermost) block_early_ = nullptr;
    advance();
    return n;
  }

  // "{a, b, ...}" after the "{".
  NodePtr array(std::size_t pos) {
    NodePtr n = node(NodeKind::Array, pos);
    // {} has no elements, whereas {,} and {1,} have two: a place before or after a comma counts
    // even when empty.
    if (tok_.kind == Tok::RBrace) {
      advance();
      return n;
    }
    for (;;) {
      if (tok_.kind == Tok::Comma || tok_.kind == Tok::RBrace) {
        adopt(*n, node(NodeKind::Empty, tok_.pos));
      } else {
        adopt(*n, expression());
      }
      if (tok_.kind == Tok::RBrace) break;
      expect(Tok::Comma);
    }
    advance();
    return n;
  }

  // Not owned: the text must outlive the Parser.
  std::string_view text_;
  Lexer lexer_;
  ParseOptions options_;
  Token tok_;
  int nesting_ = 0;
  std::vector<std::vector<std::string>> scopes_;  // parameters of the blocks being parsed
  std::size_t block_start_ = 0;                   // of the outermost block literal
  // Points into the outermost Block node while its body is parsed, else null.
  std::vector<EarlyMacro>* block_early_ = nullptr;
};

}  // namespace

NodePtr parse(std::string_view text, ParseOptions options) {
  Parser p(text, options);
  return p.parse_all();
}

}  // namespace xb::expr
