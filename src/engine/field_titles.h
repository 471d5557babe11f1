// The titles the field form's F1 fills from a field's name:
//   browse_column_title  TF: the name cut to the field's width, padded to 20;
//   screen_label         TG: the first 20 characters of the name;
//   list_title_lines     TL1-TL4 (REFR_TL): successive pieces of the name
//                        of at most the smaller of the width and 20
//                        characters, broken after one of " ;.,-" (the
//                        line cutter's rule; a piece never begins with a
//                        blank), each padded to 20; what does
//                        not fit in four is left out.
// The name is taken right-trimmed; a width below 1 counts as 1.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

std::string browse_column_title(std::string_view name, int width);
std::string screen_label(std::string_view name);
std::array<std::string, 4> list_title_lines(std::string_view name, int width);

}  // namespace engine
