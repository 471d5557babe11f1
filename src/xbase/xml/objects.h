// The XML objects stored expressions work with. What a script may send:
//
// TXMLDOCUMENT() -> a document, empty until New or Read
//   :New([cXml | nHandle] [, nStyle])  parses the text (document bytes, UTF-8
//                                      or as its declaration says) or the
//                                      file behind an open handle -> self
//   :Read(cXml | nHandle [, nStyle])   the same into a new tree -> nStatus
//   :oRoot                             the document node (type 6); its
//                                      children are the top-level nodes
//   :nStatus                           1 when the last parse succeeded, else 0
//   :nError, :cError, :nLine, :nColumn what failed and where (0, "", 0, 0 when
//                                      nothing did; codes in tree.h)
//   :ToString([nStyle])                the document as UTF-8 text
//   :Write(cFile | nHandle [, nStyle]) writes it, with an XML declaration -> .T./.F.
//   :FindFirst([cName], [cAttribute], [cValue], [cData]) -> first matching node
//                                      or NIL; :FindNext() -> the next or NIL
//   :FindFirstRegex(...), :FindNextRegex()  the same with regular expressions
// nStyle: 0 (default) no indentation; 1 two blanks, 2 a tab, 4 three blanks
// per level.
//
// TXMLNODE() -> a node outside any document; :New([nType], [cName],
//   [hAttributes], [cData]) makes it that node -> self
//   :nType (0 tag, 1 comment, 2 processing instruction, 3 directive,
//   4 text, 5 CDATA, 6 document), :cName, :cData (an element's text when it
//   holds nothing but text), :aAttributes (a copy: a hash name -> value),
//   :oParent, :oChild, :oNext, :oPrev (NIL at the ends), :nBeginLine
//   :cName, :cData, :aAttributes may be assigned
//   :GetAttribute(cName) -> text or NIL; :SetAttribute(cName, cValue) -> cValue
//   :AddBelow(oNode), :InsertBefore(oNode), :InsertAfter(oNode) -> oNode, or
//   NIL when the node cannot go there (a node into itself, text at the top)
//   :Unlink() -> self, out of its tree
//   :NextInTree() -> the next node in document order, or NIL
//   :Depth(), :Path() ("/a/b/c"), :ToString([nStyle]), :Write(cFile [, nStyle])
//   :Clone() (without children), :CloneTree(), :ToArray() -> {nType, cName,
//   hAttributes, cData}
//
// TXMLITERATOR(), TXMLITERATORSCAN(), TXMLITERATORREGEX() -> an iterator;
//   :New(oNode) walks the subtree below oNode -> self
//   :Next() -> the next node (the scan and regex ones: the next that matches)
//   or NIL at the end; :Rewind() -> self; :GetNode() -> the current node
//   :Find([cName], [cAttribute], [cValue], [cData]) sets what the scan and
//   regex iterators look for and returns the first match from the top
//   (the top node included) or NIL. A scan compares exactly; a regex
//   iterator searches each pattern anywhere in the text (anchor it with ^ and
//   $). cValue without cAttribute matches the value of any attribute.
//
// Every text a script sees or gives is code page 852.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "xbase/io/regex.h"
#include "xbase/value.h"
#include "xbase/xml/tree.h"

namespace xb::xml {

class NodeObject final : public Object, public std::enable_shared_from_this<NodeObject> {
 public:
  NodeObject(TreePtr t, pugi::xml_node n) : tree(std::move(t)), node(n) {}
  std::string class_name() const override { return "TXMLNODE"; }
  Value send(std::string_view message, std::span<const Value> args) override;

  TreePtr tree;  // changes when the node moves into another tree
  pugi::xml_node node;
};

// A node value for a script; NIL for an empty node.
Value node_value(const TreePtr& tree, pugi::xml_node n);
// The node object inside a value, or nullptr.
NodeObject* node_of(const Value& v);
// A node outside any document (an empty element until :New).
Value new_free_node();

// What a scan or regex walk looks for; an absent criterion matches anything.
struct Criteria {
  std::optional<std::string> name, attribute, value, data;
  bool regex = false;
  std::shared_ptr<const io::Regex> name_re, attribute_re, value_re, data_re;
  bool matches(pugi::xml_node n) const;
};
// Criteria from a call's four arguments; compiles the patterns for a regex
// walk (a pattern that does not compile raises an argument error).
Criteria criteria_of(std::span<const Value> args, bool regex);

class IteratorObject final : public Object, public std::enable_shared_from_this<IteratorObject> {
 public:
  enum class Kind { Plain, Scan, Regex };
  explicit IteratorObject(Kind k) : kind(k) {}
  std::string class_name() const override;
  Value send(std::string_view message, std::span<const Value> args) override;

  void start(TreePtr t, pugi::xml_node top);
  Value find(std::span<const Value> args);
  Value next();

  Kind kind;
  TreePtr tree;
  pugi::xml_node top, current;
  Criteria criteria;
};

class DocumentObject final : public Object, public std::enable_shared_from_this<DocumentObject> {
 public:
  DocumentObject() : tree(std::make_shared<Tree>()) {}
  std::string class_name() const override { return "TXMLDOCUMENT"; }
  Value send(std::string_view message, std::span<const Value> args) override;

  // Parses a text or the file behind a handle into a new tree.
  void read(const Value& source);

  TreePtr tree;
  ParseStatus status;
  bool parsed = false;
  std::shared_ptr<IteratorObject> scan, regex;
};

// The i-th argument of a message, a reference followed; NIL when absent.
inline Value message_arg(std::span<const Value> args, std::size_t i) {
  return i < args.size() ? args[i].deref() : Value();
}

// Writes document text to a file name or an open handle.
bool write_text(const Value& target, std::string_view text);

}  // namespace xb::xml
