// The table of special characters that F1 shows in the memo window and in
// the text fields of the engine's record forms: four help pages titled
// "Caractere speciale 1" to "4", each a "Car  Cod" heading over lines of
// a character and its code (right-aligned in 3), shown through the help
// index, which remembers the page last shown for both callers alike. It
// only shows: the user types the character himself.
#pragma once

#include <string>
#include <vector>

namespace ui {

// The codes of each page, in the order shown.
const std::vector<std::vector<int>>& special_character_pages();
// The lines of page `page` (0-based): "Car  Cod", then one per code.
std::vector<std::string> special_character_lines(std::size_t page);
// Shows the table (the help index over the four pages).
void show_special_characters();

}  // namespace ui
