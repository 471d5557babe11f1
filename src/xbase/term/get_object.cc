// The messages a Get answers from stored expressions: its slots (readable,
// and assignable with a leading "_") and the classic methods.
#include <functional>
#include <unordered_map>

#include "xbase/names.h"
#include "xbase/term/get.h"

namespace xb {

namespace {

using Method = std::function<Value(Get&, std::span<const Value>)>;

// A message sent with too few arguments reads the absent ones as a default Value, so no handler
// below has to check the count before it indexes the span.
Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i].deref() : Value(); }

int int_arg(std::span<const Value> args, std::size_t i) { return static_cast<int>(arg(args, i).int_or(0)); }

// Takes the first byte of a string, or a number as a character code: "AB" gives 65, and 66 gives
// "B". The result 0 means "no character", which is what an empty string, a missing argument or
// another type comes to, and send() then leaves the buffer alone.
unsigned char char_arg(std::span<const Value> args) {
  const Value v = arg(args, 0);
  if (v.is_string() && !v.str().empty()) return static_cast<unsigned char>(v.str()[0]);
  if (v.is_number()) return static_cast<unsigned char>(v.num());
  return 0;
}

// A method that only acts: it answers the Get itself, as the classic methods do.
template <class F>
Method act(F f) {
  // The callable is captured by copy because the table keeps the wrapper long after act() has
  // returned.
  return [f](Get& g, std::span<const Value>) {
    f(g);
    // The focus is tested after the action has run, so SETFOCUS draws the field it has just
    // entered, while KILLFOCUS draws nothing.
    if (g.has_focus()) g.display();
    // Needs a Get that is already owned by a shared_ptr; for one on the stack shared_from_this()
    // throws std::bad_weak_ptr.
    return Value(std::static_pointer_cast<Object>(g.shared_from_this()));
  };
}

// The table is built on the first call and shared by all Gets, so handlers keep no state of their
// own and work on the Get passed in. Keys must be in upper case, since send() folds the message
// before an exact lookup. BUFFER and POS answer a default Value while the field has no focus.
const std::unordered_map<std::string, Method>& methods() {
  static const std::unordered_map<std::string, Method> table = {
      {"ROW", [](Get& g, auto) { return Value(g.row); }},
      {"_ROW", [](Get& g, auto a) { return Value(g.row = int_arg(a, 0)); }},
      {"COL", [](Get& g, auto) { return Value(g.col); }},
      {"_COL", [](Get& g, auto a) { return Value(g.col = int_arg(a, 0)); }},
      {"NAME", [](Get& g, auto) { return Value(g.name); }},
      {"_NAME", [](Get& g, auto a) { return Value(g.name = arg(a, 0).str_or()); }},
      {"PICTURE", [](Get& g, auto) { return Value(g.picture); }},
      {"_PICTURE", [](Get& g, auto a) { return Value(g.picture = arg(a, 0).str_or()); }},
      {"COLORSPEC", [](Get& g, auto) { return Value(g.color_spec); }},
      {"_COLORSPEC", [](Get& g, auto a) { return Value(g.color_spec = arg(a, 0).str_or()); }},
      {"BLOCK", [](Get& g, auto) { return g.block; }},
      {"_BLOCK", [](Get& g, auto a) { return g.block = arg(a, 0); }},
      {"PREBLOCK", [](Get& g, auto) { return g.pre_block; }},
      {"_PREBLOCK", [](Get& g, auto a) { return g.pre_block = arg(a, 0); }},
      {"POSTBLOCK", [](Get& g, auto) { return g.post_block; }},
      {"_POSTBLOCK", [](Get& g, auto a) { return g.post_block = arg(a, 0); }},
      {"CARGO", [](Get& g, auto) { return g.cargo; }},
      {"_CARGO", [](Get& g, auto a) { return g.cargo = arg(a, 0); }},
      {"EXITSTATE", [](Get& g, auto) { return Value(static_cast<int>(g.exit_state)); }},
      {"_EXITSTATE",
       [](Get& g, auto a) {
         // Numbers outside the named exits are kept too: the enum's underlying type is int, so
         // storing 20 makes EXITSTATE answer 20.
         g.exit_state = static_cast<GetExit>(int_arg(a, 0));
         return Value(static_cast<int>(g.exit_state));
       }},
      {"BUFFER", [](Get& g, auto) { return g.has_focus() ? Value(g.buffer()) : Value(); }},
      {"POS", [](Get& g, auto) { return g.has_focus() ? Value(g.pos()) : Value(); }},
      {"_POS",
       [](Get& g, auto a) {
         // The position is 1-based. The answer is read back from the Get, so the sender learns the
         // position it really holds, not the one asked for.
         g.set_pos(int_arg(a, 0));
         g.display();
         return Value(g.pos());
       }},
      {"TYPE", [](Get& g, auto) { return Value(std::string(1, g.type_letter())); }},
      {"HASFOCUS", [](Get& g, auto) { return Value(g.has_focus()); }},
      {"CHANGED", [](Get& g, auto) { return Value(g.changed()); }},
      {"ORIGINAL", [](Get& g, auto) { return g.original(); }},
      {"REJECTED", [](Get& g, auto) { return Value(g.rejected()); }},
      {"TYPEOUT", [](Get& g, auto) { return Value(g.type_out()); }},
      {"BADDATE", [](Get& g, auto) { return Value(g.bad_date()); }},
      {"DECPOS", [](Get& g, auto) { return Value(g.mask().decimal + 1); }},
      {"VARGET", [](Get& g, auto) { return g.var_get(); }},
      {"VARPUT",
       [](Get& g, auto a) {
         g.var_put(arg(a, 0));
         // Answers the argument instead of calling var_get(), so the block runs once, for the
         // store only.
         return arg(a, 0);
       }},
      {"UNTRANSFORM", [](Get& g, auto) { return g.buffer_value(); }},
      {"SETFOCUS", act([](Get& g) { g.set_focus(); })},
      {"KILLFOCUS", act([](Get& g) { g.kill_focus(); })},
      {"ASSIGN", act([](Get& g) { g.assign(); })},
      {"RESET", act([](Get& g) { g.reset(); })},
      {"UNDO", act([](Get& g) { g.undo(); })},
      {"UPDATEBUFFER", act([](Get& g) { g.update_buffer(); })},
      {"DISPLAY", act([](Get& g) { g.display(); })},
      {"HOME", act([](Get& g) { g.home(); })},
      {"END", act([](Get& g) { g.end(); })},
      {"LEFT", act([](Get& g) { g.left(); })},
      {"RIGHT", act([](Get& g) { g.right(); })},
      {"WORDLEFT", act([](Get& g) { g.word_left(); })},
      {"WORDRIGHT", act([](Get& g) { g.word_right(); })},
      {"TODECPOS", act([](Get& g) { g.to_decimal(); })},
      {"BACKSPACE", act([](Get& g) { g.backspace(); })},
      {"DELETE", act([](Get& g) { g.del(); })},
      {"DELWORDRIGHT", act([](Get& g) { g.delete_word_right(); })},
  };
  return table;
}

}  // namespace

// Looks in the table first, then tries the two messages that take a character, and leaves the rest
// to Object.
Value Get::send(std::string_view message, std::span<const Value> args) {
  const std::string m = upper_name(message);
  auto it = methods().find(m);
  if (it != methods().end()) return it->second(*this, args);
  // These two are not in the table through act() because its wrapper drops the arguments, and they
  // need the character.
  if (m == "INSERT" || m == "OVERSTRIKE") {
    if (const unsigned char c = char_arg(args)) m == "INSERT" ? insert(c) : overstrike(c);
    display();
    return Value(std::static_pointer_cast<Object>(shared_from_this()));
  }
  // Passes on the message as it was sent, not the folded copy.
  return Object::send(message, args);
}

}  // namespace xb
