// Pictures of the current engine file's fields: SAL_PICTURE over a field
// descriptor (the rubric's term width read from the dictionary, the period
// field told by a declared "PER..." file) and SAL_IFLD, a field's value as
// an index-key text.
#pragma once

#include <string>
#include <string_view>

#include "engine/field_descriptor.h"
#include "engine/picture.h"

namespace engine {

// SAL_PICTURE: `shown` 0 = the field's width.
std::string descriptor_picture(const FieldDescriptor& field, PictureUse use, int shown = 0);

// The significant term width of a dictionary rubric; 0 when it does not exist.
int rubric_term_width(const std::string& rubric);

// SAL_IFLD: "TRANSFORM(S<id>,'<input picture>')" for a field of the current
// file, else the text of an empty string ("\"\"").
std::string index_field_text(std::string_view id);

}  // namespace engine
