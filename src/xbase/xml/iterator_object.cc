// Iterators over a subtree and the criteria of the scan and regex walks
// (see objects.h).
#include "xbase/error.h"
#include "xbase/names.h"
#include "xbase/xml/objects.h"

namespace xb::xml {

namespace {

// A compiled pattern takes precedence and may match anywhere in the text. Otherwise the comparison
// is exact, and an absent criterion lets every text through.
bool text_matches(const std::optional<std::string>& want, const std::shared_ptr<const io::Regex>& re,
                  const std::string& have) {
  if (re) {
    std::vector<io::RegexGroup> groups;
    return re->search(have, 0, groups);
  }
  return !want || *want == have;
}

// An absent criterion gives no pattern, and text_matches then accepts anything. An empty string is
// still compiled.
std::shared_ptr<const io::Regex> pattern_of(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  std::string error;
  auto re = io::Regex::compile(*text, io::RegexFlags{}, error);
  if (!re) {
    Error e = Error::generic(ErrorCode::Arg, "XML", 1, "Invalid regular expression: " + error);
    e.operation = "TXMLITERATORREGEX:FIND";
    e.args = make_array({Value(*text)});
    raise_value(std::move(e));
  }
  return re;
}

}  // namespace

// All given criteria must hold, and the attribute name and value must be met by the same
// attribute: looking for id with value 7 does not match a node with id="3" and n="7".
bool Criteria::matches(pugi::xml_node n) const {
  if (!text_matches(name, name_re, name_of(n))) return false;
  if (!text_matches(data, data_re, data_of(n))) return false;
  // Without this exit a node that has no attributes could never match a search by name or data
  // alone.
  if (!attribute && !value) return true;
  for (pugi::xml_attribute at : n.attributes()) {
    if (text_matches(attribute, attribute_re, to_cp852(at.name())) &&
        text_matches(value, value_re, to_cp852(at.value()))) {
      return true;
    }
  }
  return false;
}

Criteria criteria_of(std::span<const Value> args, bool regex) {
  Criteria c;
  // The slots follow the argument order of Find: name, attribute, value, data.
  std::optional<std::string>* slots[] = {&c.name, &c.attribute, &c.value, &c.data};
  for (std::size_t i = 0; i < 4; ++i) {
    const Value v = message_arg(args, i);
    // An argument that is not a string leaves its criterion absent. An empty string is a
    // criterion: in a scan it matches only empty text.
    if (v.is_string()) *slots[i] = v.str();
  }
  c.regex = regex;
  if (regex) {
    c.name_re = pattern_of(c.name);
    c.attribute_re = pattern_of(c.attribute);
    c.value_re = pattern_of(c.value);
    c.data_re = pattern_of(c.data);
  }
  return c;
}

std::string IteratorObject::class_name() const {
  switch (kind) {
    case Kind::Scan: return "TXMLITERATORSCAN";
    case Kind::Regex: return "TXMLITERATORREGEX";
    default: return "TXMLITERATOR";
  }
}

void IteratorObject::start(TreePtr t, pugi::xml_node node) {
  tree = std::move(t);
  top = current = node;
}

// The position moves only when a node is returned. At the end it stays on the last one, so GetNode
// still gives that node.
Value IteratorObject::next() {
  if (!current) return Value();
  for (pugi::xml_node n = next_in_tree(current, top); n; n = next_in_tree(n, top)) {
    if (kind == Kind::Plain || criteria.matches(n)) {
      current = n;
      return node_value(tree, n);
    }
  }
  return Value();
}

Value IteratorObject::find(std::span<const Value> args) {
  if (kind != Kind::Plain) criteria = criteria_of(args, kind == Kind::Regex);
  current = top;
  // The top has to be tested here, since next() begins with the node after the current one.
  if (current && (kind == Kind::Plain || criteria.matches(current))) return node_value(tree, current);
  return next();
}

Value IteratorObject::send(std::string_view message, std::span<const Value> args) {
  const std::string m = upper_name(message);
  const Value self(std::static_pointer_cast<Object>(shared_from_this()));
  if (m == "NEW") {
    // Without a node argument the iterator keeps its position. A fresh one then has no current
    // node, and Next, Find and GetNode give NIL.
    if (NodeObject* n = node_of(message_arg(args, 0))) start(n->tree, n->node);
    return self;
  }
  if (m == "NEXT") return next();
  if (m == "FIND") return find(args);
  if (m == "REWIND") {
    // The position is now the top itself, so the following Next looks from the first node below
    // it.
    current = top;
    return self;
  }
  if (m == "GETNODE") return node_value(tree, current);
  return Object::send(message, args);
}

}  // namespace xb::xml
