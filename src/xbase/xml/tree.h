// The storage of one XML document: a parsed or built tree in UTF-8, shared by
// the document object and by every node object that points into it.
//
// Nodes are never freed while the tree lives: a node taken out of the tree
// (unlinked, or moved into another tree) goes to a hidden holding place of
// its own tree, so a node object that still points at it stays valid and
// simply has no parent. Node objects hold the tree by shared pointer; the
// tree ends with the last of them.
//
// Text views of the tree (node names, attribute names and values, text) are
// code page 852, as every runtime string; the document's own text (parse
// input, ToString, files) is UTF-8. Conversion happens here and nowhere else.
//
// Bounds for hostile input: at most kMaxDocumentBytes of text and
// kMaxDepth levels of nesting; entity definitions of a DOCTYPE are never
// expanded (only the five predefined entities and character references are).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace xb::xml {

// Node types as scripts number them.
enum NodeType : int { kTag = 0, kComment = 1, kPi = 2, kDirective = 3, kData = 4, kCdata = 5, kDocument = 6 };

// Parse results (the document's nError).
enum ParseCode : int {
  kOk = 0,
  kIoError = 1,        // the file or handle could not be read
  kTooLarge = 2,       // over kMaxDocumentBytes
  kMalformed = 3,      // not well-formed XML
  kBadEncoding = 4,    // bytes that are not valid in the declared encoding
  kUnknownEncoding = 5,  // an encoding this runtime does not read
  kTooDeep = 6,        // nesting over kMaxDepth
  kEmpty = 7,          // no element at all
};

inline constexpr std::size_t kMaxDocumentBytes = 64u << 20;
inline constexpr std::size_t kMaxDepth = 1000;

struct ParseStatus {
  ParseCode code = kOk;
  std::string message;  // English, with the place: "unclosed tag at line 3, column 7"
  std::size_t line = 0;  // 1-based; 0 when the fault has no place
  std::size_t column = 0;  // 1-based, in characters
};

class Tree {
 public:
  Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // Fills a fresh tree (one no node object points into yet) with the parse
  // of `text` (document bytes). On failure the tree is left empty.
  ParseStatus parse(std::string_view text);

  pugi::xml_node document() const { return doc_; }
  // Where nodes out of the tree are kept.
  pugi::xml_node holding() const { return holding_; }
  bool owns(pugi::xml_node n) const { return n && n.root() == doc_; }

  // Line of a node in the text last parsed (0 when unknown, e.g. a node
  // added later).
  std::size_t line_of(pugi::xml_node n) const;

  // The document text (UTF-8). style: 0 no indentation, 1 two blanks, 2 a
  // tab, 4 three blanks per level. With `declaration`, a document without one
  // begins with the UTF-8 declaration.
  std::string text(int style, bool declaration) const;

 private:
  pugi::xml_document doc_;
  pugi::xml_node holding_;
  std::string source_;  // the parsed UTF-8 text, for line numbers
  mutable std::vector<std::size_t> line_starts_;  // made at the first question
};

using TreePtr = std::shared_ptr<Tree>;

// ---- Navigation as scripts see the tree ------------------------------------
// Text-only content of an element is the element's data, not child nodes;
// the holding place is invisible.

int node_type(pugi::xml_node n);
pugi::xml_node first_child(pugi::xml_node n);
pugi::xml_node next_sibling(pugi::xml_node n);
pugi::xml_node previous_sibling(pugi::xml_node n);
// The parent; an empty node for the document node and for nodes held out of
// the tree.
pugi::xml_node parent(const Tree& t, pugi::xml_node n);
// Next node in document order inside the subtree of `top` (never `top`
// itself again), or an empty node.
pugi::xml_node next_in_tree(pugi::xml_node n, pugi::xml_node top);

// Name, data and attributes in code page 852.
std::string name_of(pugi::xml_node n);
std::string data_of(pugi::xml_node n);
void set_data(pugi::xml_node n, std::string_view cp852);
void set_name(pugi::xml_node n, std::string_view cp852);

// Text in code page 852 -> UTF-8 and back, for names and values.
std::string to_utf8(std::string_view cp852);
std::string to_cp852(std::string_view utf8);

// Nodes between `n` and the document node (0 for the document node).
std::size_t depth_of(pugi::xml_node n);
// "/a/b/c" from the top element down to n (code page 852).
std::string path_of(pugi::xml_node n);
// One node and its subtree as UTF-8 text.
std::string node_text(pugi::xml_node n, int style);

}  // namespace xb::xml
