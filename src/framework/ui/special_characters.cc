/*
 * Holds the character codes of the help pages and turns them into lines of text.
 * show_special_characters walks the pages by index, has each one formatted under a numbered title,
 * and hands the finished list to the help index.
 */
#include "framework/ui/special_characters.h"

#include "framework/ui/help_index.h"
#include "xbase/value.h"

namespace ui {

const std::vector<std::vector<int>>& special_character_pages() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::vector<int>> pages = {
      {143, 137, 149, 134, 136, 147, 142, 139, 154, 132, 161, 129, 160, 141, 163, 133, 140, 151, 131, 153, 150,
       144, 148, 152, 130, 162},
      {160, 143, 130, 144, 161, 162, 148, 153, 147, 163, 129, 154, 150},
      {224, 225, 226, 235, 238, 228, 233, 145, 230, 227, 229, 231, 237, 234},
      {176, 243, 171, 177, 242, 172, 178, 174, 253, 219, 175, 244, 220, 240, 245, 221, 241, 251, 222, 247, 166,
       223, 246, 167}};
  return pages;
}

std::vector<std::string> special_character_lines(std::size_t page) {
  std::vector<std::string> lines = {"Car  Cod"};
  const auto& pages = special_character_pages();
  // A page number past the end gives the heading alone, not an error.
  if (page >= pages.size()) return lines;
  for (const int code : pages[page]) {
    std::string line(1, static_cast<char>(code));
    line.append("    ");
    const std::string digits = std::to_string(code);
    // Pads the code to three places: 143 is appended as it is, while a two-digit code such as 65
    // would get one blank before it.
    if (digits.size() < 3) line.append(3 - digits.size(), ' ');
    line.append(digits);
    lines.push_back(std::move(line));
  }
  return lines;
}

void show_special_characters() {
  auto list = xb::make_array();
  for (std::size_t p = 0; p < special_character_pages().size(); ++p) {
    std::string title = "Caractere speciale ";
    title.append(std::to_string(p + 1));
    list->items.push_back(key_lines_page(title, special_character_lines(p)));
  }
  show_help_index(xb::Value(list), "memochars");
}

}  // namespace ui
