#include "engine/imports.h"

#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "framework/services/catalog.h"

namespace engine {

std::string import_call(std::string_view token) {
  const std::string id(token);
  if (id.size() < 2) return id;
  const std::string code = id.substr(0, 2);
  const std::string current = current_code();
  if (code == current) return id;
  const int other = find_file(code);
  if (other == 0) return id;
  std::string key;
  {
    CurrentFileGuard keep;
    const int slot = set_current_file(other);
    if (slot == 0) return id;
    const std::optional<services::CatalogEntry> entry = services::catalog_entry(slot);
    if (entry) key = entry->key;
  }
  if (key.find_first_not_of(' ') == std::string::npos) return id;
  std::string call = "ImpI('";
  call.append(code).append("','").append(key_over_current_file(key, code, current)).append("','");
  call.append(field_column(id)).append("')");
  return call;
}

std::string translate_for_record_work(std::string_view text) {
  return translate_ids(text, declared_codes(), [](std::string_view id) { return import_call(id); });
}

std::string translate_to_columns(std::string_view text) {
  return translate_ids(text, declared_codes(), [](std::string_view id) { return field_column(id); });
}

}  // namespace engine
