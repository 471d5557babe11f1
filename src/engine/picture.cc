/*
 * Turns a field's type and widths into the picture string used to show or edit it. field_picture
 * settles the display width and the period case, then picks a builder by type. Input pictures
 * cover the whole field and scroll when it is wider than its place on the screen, while other uses
 * mostly fit the display width. Nothing is kept between calls.
 */
#include "engine/picture.h"

#include <algorithm>

namespace engine {

namespace {

std::string picture_number(int n) { return std::to_string(std::clamp(n, 0, 999)); }

std::string picture_text_prefix(int width, int shown, bool scroll_allowed) {
  if (scroll_allowed && width > shown) {
    std::string p = "@xS";
    p.append(picture_number(shown));
    p.push_back(' ');
    return p;
  }
  return "@x ";
}

// A width that holds whole terms, each followed by a comma, gets a mask of terms whatever the use.
// Term width 4 makes a step of 5, so widths 10 and 9 (its last comma left out) both give
// "XXXX,XXXX,". Other widths fall through to a plain run of X.
std::string picture_of_text(const PictureField& f, PictureUse use, int shown) {
  const int width = std::max(f.width, 0);
  if (f.term_width > 0 && width > 0) {
    const int step = f.term_width + 1;
    int repeats = 0;
    if (width % step == 0) repeats = width / step;
    else if ((width + 1) % step == 0) repeats = (width + 1) / step;
    if (repeats > 0) {
      std::string p = picture_text_prefix(width, shown, true);
      for (int i = 0; i < repeats; ++i) {
        p.append(static_cast<std::size_t>(f.term_width), 'X');
        p.push_back(',');
      }
      return p;
    }
  }
  if (use == PictureUse::Input) {
    std::string p = picture_text_prefix(width, shown, true);
    p.append(static_cast<std::size_t>(width), 'X');
    return p;
  }
  std::string p = "@x ";
  p.append(static_cast<std::size_t>(std::max(shown, 0)), 'X');
  return p;
}

// The point counts in the width: width 8 with 2 decimals gives "99999.99". The lower bound of 0
// protects the unsigned length when the decimals fill the width.
std::string picture_of_number(const PictureField& f, PictureUse use, int shown) {
  const int width = std::max(f.width, 0);
  std::string digits;
  if (f.decimals > 0) {
    digits.append(static_cast<std::size_t>(std::max(width - f.decimals - 1, 0)), '9');
    digits.push_back('.');
    digits.append(static_cast<std::size_t>(f.decimals), '9');
  } else {
    digits.append(static_cast<std::size_t>(width), '9');
  }
  // Width 8 in 5 columns gives "@S5 " before the digits, so all of them can still be typed.
  if (use == PictureUse::Input && width > shown) {
    std::string p = "@S";
    p.append(picture_number(shown));
    p.push_back(' ');
    p.append(digits);
    return p;
  }
  // Extra nines widen the picture to the column: width 4 shown in 6 gives "999999". A number wider
  // than its column keeps all its digits.
  if (use != PictureUse::Input && width < shown) {
    std::string p(static_cast<std::size_t>(shown - width), '9');
    p.append(digits);
    return p;
  }
  return digits;
}

}  // namespace

std::string field_picture(const PictureField& field, PictureUse use, int shown) {
  if (shown <= 0) shown = field.width;
  // Tested before the type, so a period field gets this picture whatever its type is.
  if (field.period) return "!XX!X";
  switch (field.type) {
    case 'C': {
      if (use == PictureUse::Input) {
        std::string p;
        // Width 12 shown in 5 gives "@S5 " and twelve "!"; browse and print give just five.
        if (field.width > shown) {
          p = "@S";
          p.append(picture_number(shown));
          p.push_back(' ');
        }
        p.append(static_cast<std::size_t>(std::max(field.width, 0)), '!');
        return p;
      }
      return std::string(static_cast<std::size_t>(std::max(shown, 0)), '!');
    }
    case 'T':
    case 'F':
      return picture_of_text(field, use, shown);
    case 'N':
      return picture_of_number(field, use, shown);
    case 'D':
      return "@D";
    // Memo fields and unknown types get an empty picture.
    default:
      return {};
  }
}

}  // namespace engine
