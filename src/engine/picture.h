// Display pictures of engine fields: for a browse column, for input and
// display on a record screen, and for print.
//
// Pure: what the picture depends on (type, width, decimals, the dictionary
// rubric's term width, whether the field is a period field) is handed in.
// Numbers inside the picture are written without leading blanks.
#pragma once

#include <string>

namespace engine {

enum class PictureUse : char { Browse = '2', Input = '3', Print = '5' };

struct PictureField {
  char type = 'C';      // C T F N D M
  int width = 0;        // the field's width (descriptor item 3)
  int decimals = 0;     // descriptor item 4
  int term_width = 0;   // term width of its dictionary rubric; 0 = no rubric
  bool period = false;  // the file code + "03" field while a period file is declared
};

// The picture for the use at display width `shown` (0 = the field's width).
std::string field_picture(const PictureField& field, PictureUse use, int shown = 0);

}  // namespace engine
