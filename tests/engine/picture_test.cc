/*
 * Runs field_picture over a table of independent cases and compares the picture string it builds
 * from a field's type, width and decimals, the use it is meant for and the width shown.
 */
#include "engine/picture.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Groups of 3 take 4 characters with their comma: width 8 holds two groups, 7 lacks just the last
// comma, and 9 fits neither way, so it falls back to plain text.
TEST(Picture, Table) {
  struct Case {
    PictureField field;
    PictureUse use;
    // 0 keeps the field's own width. A number of width 10 browsed in 12 gets a 12-character
    // picture, while input in 8 keeps its 10 characters and scrolls with @S8; the scroll width
    // stops at 999.
    int shown;
    std::string expected;
  } const cases[] = {
      {{'N', 10, 2}, PictureUse::Browse, 12, "999999999.99"},
      {{'N', 10, 2}, PictureUse::Input, 8, "@S8 9999999.99"},
      {{'N', 5, 0}, PictureUse::Input, 0, "99999"},
      {{'N', 5, 0}, PictureUse::Print, 7, "9999999"},
      {{'N', 1, 3}, PictureUse::Input, 0, ".999"},  // decimals past the width: no crash
      {{'C', 8}, PictureUse::Input, 5, "@S5 !!!!!!!!"},
      {{'C', 8}, PictureUse::Browse, 0, "!!!!!!!!"},
      {{'C', 8}, PictureUse::Browse, 10, "!!!!!!!!!!"},
      {{'T', 20}, PictureUse::Input, 10, "@xS10 " + std::string(20, 'X')},
      {{'T', 20}, PictureUse::Print, 0, "@x " + std::string(20, 'X')},
      {{'F', 20}, PictureUse::Input, 0, "@x " + std::string(20, 'X')},
      {{'D', 8}, PictureUse::Input, 0, "@D"},
      {{'M', 10}, PictureUse::Input, 0, ""},
      {{'L', 1}, PictureUse::Input, 0, ""},
      {{'T', 8, 0, 3}, PictureUse::Input, 0, "@x XXX,XXX,"},
      {{'T', 7, 0, 3}, PictureUse::Input, 0, "@x XXX,XXX,"},  // one longer than the field, kept
      {{'T', 8, 0, 3}, PictureUse::Browse, 5, "@xS5 XXX,XXX,"},
      {{'T', 9, 0, 3}, PictureUse::Input, 0, "@x " + std::string(9, 'X')},  // not a multiple: plain text
      {{'C', 5, 0, 0, true}, PictureUse::Input, 0, "!XX!X"},
      {{'N', 1500, 0}, PictureUse::Input, 1200, "@S999 " + std::string(1500, '9')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_picture(c.field, c.use, c.shown), c.expected)
        << c.field.type << c.field.width << " use " << static_cast<char>(c.use) << " at " << c.shown;
  }
}

}  // namespace
}  // namespace engine
