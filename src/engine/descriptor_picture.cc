/*
 * Turns a field descriptor into a picture, and into an index-key expression built on that picture.
 * descriptor_picture copies type, width and decimals, then works out what else the picture needs:
 * the dictionary's term width for a 'D' reference, and whether this is the period field.
 * index_field_text first has the current file's descriptors loaded, then passes the matching one
 * through it.
 */
#include "engine/descriptor_picture.h"

#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "reference/dictionary_lookup.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

// The significant term width of a dictionary rubric; 0 when it does not exist.
int picture_rubric_width(const std::string& rubric) {
  // A blank rubric or an absent dict slot answers 0 before any table is opened.
  if (xb::trimmed(rubric).empty() || services::slot_of("dict") == 0) return 0;
  services::TableUse use;
  if (!use.open(xb::Value("dict"), "R")) return 0;
  xb::table::WorkArea* dict = xb::table::work_areas().find("dict");
  if (!dict || !reference::VF_DICT(xb::padded(rubric, 12)).found) return 0;
  const int width = reference::dict_term_width(*dict);
  use.close();
  return width;
}

// The codes arrive upper-cased, so an entry stored as "per1" counts too.
bool picture_period_declared() {
  for (const std::string& code : declared_codes()) {
    if (code.compare(0, 3, "PER") == 0) return true;
  }
  return false;
}

}  // namespace

int rubric_term_width(const std::string& rubric) { return picture_rubric_width(rubric); }

std::string descriptor_picture(const FieldDescriptor& field, PictureUse use, int shown) {
  PictureField f;
  f.type = field.type();
  f.width = field.width();
  f.decimals = field.decimals();
  if (field.reference_kind() == 'D') f.term_width = picture_rubric_width(field.reference());
  // A two-character code such as AB gives "AB03  ", matching the six-character padded ids.
  std::string period_id = current_code();
  period_id.append("03  ");
  f.period = field.id() == period_id && picture_period_declared();
  return field_picture(f, use, shown);
}

std::string index_field_text(std::string_view id) {
  // Descriptor ids are padded to six, so " ab03" is looked up as "AB03  ".
  std::string wanted = xb::padded(xb::trimmed(id), 6);
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (load_descriptors()) {
    for (const xb::Value& item : current_entry().descriptors().arr().items) {
      const FieldDescriptor d(item);
      if (d.id() != wanted) continue;
      std::string text = "TRANSFORM(";
      text.append(field_column(d.id())).append(",'").append(descriptor_picture(d, PictureUse::Input)).append("')");
      return text;
    }
  }
  return "\"\"";
}

}  // namespace engine
