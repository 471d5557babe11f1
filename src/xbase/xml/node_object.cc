// The messages of an XML node (see objects.h).
#include <functional>
#include <unordered_map>

#include "xbase/io/files.h"
#include "xbase/io/handles.h"
#include "xbase/names.h"
#include "xbase/xml/objects.h"

namespace xb::xml {

namespace {

using Method = std::function<Value(NodeObject&, std::span<const Value>)>;

std::string text_arg(std::span<const Value> a, std::size_t i) { return message_arg(a, i).str_or(); }

int style_arg(std::span<const Value> a, std::size_t i) { return static_cast<int>(message_arg(a, i).int_or(0)); }

// Names and values are converted to code page 852 on the way into a new hash. Changing that hash
// does not touch the node until it is assigned back through replace_attributes.
Value attributes_of(pugi::xml_node n) {
  HashPtr h = make_hash();
  for (pugi::xml_attribute at : n.attributes()) h->set(Value(to_cp852(at.name())), Value(to_cp852(at.value())));
  return Value(h);
}

// Only elements and the XML declaration carry attributes; for other nodes, and for an empty name,
// the call does nothing.
void set_attribute(pugi::xml_node n, std::string_view name, std::string_view value) {
  if (name.empty() || (n.type() != pugi::node_element && n.type() != pugi::node_declaration)) return;
  const std::string key = to_utf8(name);
  pugi::xml_attribute at = n.attribute(key.c_str());
  // An existing attribute is reused, so it keeps its place and the element does not get the same
  // name twice, which check_tree would refuse when the written text is parsed again.
  if (!at) at = n.append_attribute(key.c_str());
  at.set_value(to_utf8(value).c_str());
}

// A value that is not a hash leaves the attributes alone, while an empty hash removes them all.
void replace_attributes(pugi::xml_node n, const Value& h) {
  if (!h.is_hash()) return;
  while (n.first_attribute()) n.remove_attribute(n.first_attribute());
  for (const Hash::Entry& e : h.hsh().entries) {
    const Value& v = e.value.deref();
    // A value that is not a string is stored as empty text; the attribute itself is still made.
    set_attribute(n, e.key.str_or(), v.is_string() ? v.str() : std::string());
  }
}

// Types without a case, kDocument among them, become an element, so a script cannot make a second
// document node.
pugi::xml_node_type pugi_type(int type) {
  switch (type) {
    case kComment: return pugi::node_comment;
    case kPi: return pugi::node_pi;
    case kDirective: return pugi::node_doctype;
    case kData: return pugi::node_pcdata;
    case kCdata: return pugi::node_cdata;
    default: return pugi::node_element;
  }
}

// Where a node goes relative to the receiver.
enum class Place { Below, Before, After };

// A node counts as inside itself, which lets attach refuse to put a node below itself with the
// same test.
bool inside(pugi::xml_node n, pugi::xml_node ancestor) {
  for (pugi::xml_node p = n; p; p = p.parent()) {
    if (p == ancestor) return true;
  }
  return false;
}

// Puts `moved` at `place` of `self`; a node of another tree is copied over
// and its object follows the copy. NIL when the tree cannot hold it there.
Value attach(NodeObject& self, const Value& other, Place place) {
  NodeObject* moved = node_of(other);
  // The argument must hold a node object, and a document node cannot be moved.
  if (!moved || moved->node.type() == pugi::node_document) return Value();
  pugi::xml_node target = self.node;
  pugi::xml_node anchor;  // insert before this one, when set
  if (place != Place::Below) {
    // parent() is empty for the document and for a held node. Neither has a place beside it, so
    // the answer is NIL.
    if (!parent(*self.tree, target)) return Value();
    // The raw next_sibling is used on purpose: after the last top-level node it gives the holding
    // element, so the new node lands before that. Inside an element the last node has no
    // successor, the anchor stays empty and the node is appended.
    anchor = place == Place::Before ? target : target.next_sibling();
    target = target.parent();
  } else if (target.type() == pugi::node_document) {
    // New top-level nodes go before the holding element, which must stay last. The navigation
    // functions stop at it, so a node behind it could not be reached.
    anchor = self.tree->holding();
  }
  // Refuses a move that would cut a subtree off from the document. With b below a, b:AddBelow(a)
  // climbs from b to a and gives NIL. A node of another tree is copied, so no such loop can arise.
  if (moved->tree == self.tree && inside(target, moved->node)) return Value();
  pugi::xml_node placed;
  if (moved->tree == self.tree) {
    // Moving keeps the node itself, so other objects pointing at it stay valid. pugixml returns an
    // empty node when the parent cannot hold children, as with AddBelow on a comment, and that
    // becomes NIL below.
    placed = anchor ? target.insert_move_before(moved->node, anchor) : target.append_move(moved->node);
  } else {
    placed = anchor ? target.insert_copy_before(moved->node, anchor) : target.append_copy(moved->node);
    if (placed) {
      // The original is handed to its old tree's holding element and not deleted, because another
      // node object may still point at it.
      moved->tree->holding().append_move(moved->node);
      // Tree and node have to change together: the shared pointer is what keeps the memory behind
      // the node alive.
      moved->tree = self.tree;
      moved->node = placed;
    }
  }
  return placed ? other : Value();
}

Value self_of(NodeObject& n) { return Value(std::static_pointer_cast<Object>(n.shared_from_this())); }

Value clone(NodeObject& n, bool with_children) {
  if (n.node.type() == pugi::node_document) return Value();
  // The copy goes into the holding element of the same tree, so it has no parent or siblings for a
  // script until it is attached somewhere.
  pugi::xml_node copy = n.tree->holding().append_copy(n.node);
  if (!with_children) {
    // Text of an element is its data, kept with it.
    for (pugi::xml_node c = copy.first_child(); c;) {
      // The successor is taken first, because remove_child destroys the node it would be read
      // from.
      pugi::xml_node next = c.next_sibling();
      if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) copy.remove_child(c);
      c = next;
    }
  }
  return node_value(n.tree, copy);
}

// :New(nType, cName, hAttributes, cData) on a node made by TXMLNODE().
Value renew(NodeObject& n, std::span<const Value> a) {
  const Value type = message_arg(a, 0);
  // pugixml fixes the type of a node when it is made, so :New appends a fresh node and points the
  // object at it. A missing type means a tag.
  pugi::xml_node fresh = n.tree->holding().append_child(pugi_type(static_cast<int>(type.int_or(kTag))));
  // The node it was stays held: another object may still point at it.
  n.node = fresh;
  // Parts the type cannot hold are ignored: for a comment, the name and attributes have no effect
  // and only the data is stored.
  set_name(fresh, text_arg(a, 1));
  replace_attributes(fresh, message_arg(a, 2));
  set_data(fresh, text_arg(a, 3));
  return self_of(n);
}

// The table is built once, on first use, and shared by all nodes. Keys are in upper case because
// send looks messages up through upper_name. A leading underscore marks the assignment form of a
// property and returns the assigned value.
const std::unordered_map<std::string, Method>& methods() {
  static const std::unordered_map<std::string, Method> table = {
      {"NTYPE", [](NodeObject& n, auto) { return Value(node_type(n.node)); }},
      {"CNAME", [](NodeObject& n, auto) { return Value(name_of(n.node)); }},
      {"_CNAME",
       [](NodeObject& n, auto a) {
         set_name(n.node, text_arg(a, 0));
         return message_arg(a, 0);
       }},
      {"CDATA", [](NodeObject& n, auto) { return Value(data_of(n.node)); }},
      {"_CDATA",
       [](NodeObject& n, auto a) {
         set_data(n.node, text_arg(a, 0));
         return message_arg(a, 0);
       }},
      {"AATTRIBUTES", [](NodeObject& n, auto) { return attributes_of(n.node); }},
      {"_AATTRIBUTES",
       [](NodeObject& n, auto a) {
         replace_attributes(n.node, message_arg(a, 0));
         return message_arg(a, 0);
       }},
      {"OPARENT", [](NodeObject& n, auto) { return node_value(n.tree, parent(*n.tree, n.node)); }},
      {"OCHILD", [](NodeObject& n, auto) { return node_value(n.tree, first_child(n.node)); }},
      {"ONEXT", [](NodeObject& n, auto) { return node_value(n.tree, next_sibling(n.node)); }},
      {"OPREV", [](NodeObject& n, auto) { return node_value(n.tree, previous_sibling(n.node)); }},
      {"NBEGINLINE", [](NodeObject& n, auto) { return Value(static_cast<long long>(n.tree->line_of(n.node))); }},
      {"NEW", renew},
      {"GETATTRIBUTE",
       [](NodeObject& n, auto a) {
         const pugi::xml_attribute at = n.node.attribute(to_utf8(text_arg(a, 0)).c_str());
         // NIL tells a missing attribute from one that is present with an empty value.
         return at ? Value(to_cp852(at.value())) : Value();
       }},
      {"SETATTRIBUTE",
       [](NodeObject& n, auto a) {
         set_attribute(n.node, text_arg(a, 0), text_arg(a, 1));
         return message_arg(a, 1);
       }},
      {"ADDBELOW", [](NodeObject& n, auto a) { return attach(n, message_arg(a, 0), Place::Below); }},
      {"INSERTBEFORE", [](NodeObject& n, auto a) { return attach(n, message_arg(a, 0), Place::Before); }},
      {"INSERTAFTER", [](NodeObject& n, auto a) { return attach(n, message_arg(a, 0), Place::After); }},
      {"UNLINK",
       [](NodeObject& n, auto) {
         // Nodes without a parent, the document or one already held, are left where they are.
         // Others move to the holding element, which keeps them alive and usable after they leave
         // the document.
         if (parent(*n.tree, n.node)) n.tree->holding().append_move(n.node);
         return self_of(n);
       }},
      {"NEXTINTREE", [](NodeObject& n, auto) { return node_value(n.tree, next_in_tree(n.node, n.tree->document())); }},
      {"DEPTH", [](NodeObject& n, auto) { return Value(static_cast<long long>(depth_of(n.node))); }},
      {"PATH", [](NodeObject& n, auto) { return Value(path_of(n.node)); }},
      {"TOSTRING", [](NodeObject& n, auto a) { return Value(node_text(n.node, style_arg(a, 0))); }},
      {"WRITE",
       [](NodeObject& n, auto a) { return Value(write_text(message_arg(a, 0), node_text(n.node, style_arg(a, 1)))); }},
      {"CLONE", [](NodeObject& n, auto) { return clone(n, false); }},
      {"CLONETREE", [](NodeObject& n, auto) { return clone(n, true); }},
      {"TOARRAY",
       [](NodeObject& n, auto) {
         return Value(make_array({Value(node_type(n.node)), Value(name_of(n.node)), attributes_of(n.node),
                                  Value(data_of(n.node))}));
       }},
  };
  return table;
}

}  // namespace

Value NodeObject::send(std::string_view message, std::span<const Value> args) {
  // The lookup ignores case through upper_name, and a message not in the table goes on to the base
  // class.
  auto it = methods().find(upper_name(message));
  if (it != methods().end()) return it->second(*this, args);
  return Object::send(message, args);
}

// Each call makes a new object, so two objects can stand for the same node and see each other's
// changes. Each one shares ownership of the tree, which therefore outlives the document object if
// need be.
Value node_value(const TreePtr& tree, pugi::xml_node n) {
  if (!n) return Value();
  return Value(std::static_pointer_cast<Object>(std::make_shared<NodeObject>(tree, n)));
}

// The pointer does not own the object: use it only while the value it came from is alive.
NodeObject* node_of(const Value& v) {
  const Value& d = v.deref();
  return d.is_object() ? dynamic_cast<NodeObject*>(d.object().get()) : nullptr;
}

// The node gets a tree of its own, which exists to give it storage. When it is attached elsewhere,
// attach copies it over and switches its object to the new tree.
Value new_free_node() {
  auto tree = std::make_shared<Tree>();
  return node_value(tree, tree->holding().append_child(pugi::node_element));
}

bool write_text(const Value& target, std::string_view text) {
  const Value& t = target.deref();
  if (t.is_string()) return io::memo_write(t.str(), text);
  // A short write counts as failure: the result is true only when the number of bytes written
  // equals the length of the text.
  if (t.is_number()) return io::file_write(static_cast<int>(t.int_or(-1)), text) == text.size();
  return false;
}

}  // namespace xb::xml
