// Any bytes as an XML document: the parse ends with a tree or an error that
// says where, never a crash; walking the tree ends; a parsed tree written
// out parses again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xbase/xml/tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  xb::xml::Tree tree;
  const xb::xml::ParseStatus status = tree.parse(input);
  if (status.code != xb::xml::kOk) {
    if (status.message.empty()) std::abort();
    if (xb::xml::first_child(tree.document())) std::abort();
    return 0;
  }
  std::size_t nodes = 0;
  const pugi::xml_node top = tree.document();
  for (pugi::xml_node n = xb::xml::first_child(top); n; n = xb::xml::next_in_tree(n, top)) {
    if (++nodes > size + 1) std::abort();  // every node stands on at least one byte
    (void)xb::xml::name_of(n);
    (void)xb::xml::data_of(n);
    (void)xb::xml::path_of(n);
    if (xb::xml::depth_of(n) > xb::xml::kMaxDepth) std::abort();
    for (pugi::xml_attribute a : n.attributes()) (void)xb::xml::to_cp852(a.value());
  }
  const std::string text = tree.text(0, false);
  xb::xml::Tree again;
  if (again.parse(text).code != xb::xml::kOk) std::abort();
  if (again.text(0, false) != text) std::abort();
  (void)tree.text(1, true);
  return 0;
}
