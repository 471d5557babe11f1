// The field-id scanner and the whole-token replace over any text, checked
// against plain models built on regular expressions: tokens are the runs
// [A-Z_][A-Z0-9_]* the scanner sees, and a whole-token occurrence of an id is
// a maximal run of token characters equal to it. The first byte picks the
// declared codes and the ids replaced; the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_ids.h"

namespace {

std::string model_translate(std::string_view text, const engine::FileCodes& codes) {
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  const std::string s(text.substr(a, b - a));
  static const std::regex token("[A-Z_][A-Z0-9_]*");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), token); it != std::sregex_iterator(); ++it) {
    const std::string t = it->str();
    out += s.substr(last, static_cast<std::size_t>(it->position()) - last);
    bool id = t.size() >= 2 && t.size() <= 6;
    bool coded = false;
    for (const std::string& c : codes) coded = coded || (!c.empty() && t.compare(0, 2, c) == 0);
    out += (id && coded) ? "<" + t + ">" : t;
    last = static_cast<std::size_t>(it->position()) + t.size();
  }
  out += s.substr(last);
  return out;
}

std::string model_replace(std::string_view text, const std::string& from, const std::string& to, bool* found) {
  static const std::regex run("[A-Z0-9_]+");
  const std::string s(text);
  std::string out;
  std::size_t last = 0;
  *found = false;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), run); it != std::sregex_iterator(); ++it) {
    const std::string t = it->str();
    out += s.substr(last, static_cast<std::size_t>(it->position()) - last);
    if (t == from) *found = true;
    out += t == from ? to : t;
    last = static_cast<std::size_t>(it->position()) + t.size();
  }
  out += s.substr(last);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::vector<engine::FileCodes> code_sets = {{"J_"}, {"J_", "P_"}, {""}, {}, {"AB", "J_"}};
  static const std::vector<std::string> ids = {"J_01", "J_", "P_1", "J_011", "A", "J_A1"};
  const engine::FileCodes& codes = code_sets[data[0] % code_sets.size()];
  const std::string& from = ids[(data[0] / 5) % ids.size()];
  const std::string& to = ids[(data[0] / 30) % ids.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string got = engine::translate_ids(text, codes, [](std::string_view id) {
    std::string marked = "<";
    marked.append(id).append(">");
    return marked;
  });
  if (!text.empty() && got != model_translate(text, codes)) std::abort();
  if (text.empty() && !got.empty()) std::abort();

  bool found = false;
  if (engine::replace_field_id(text, from, to) != model_replace(text, from, to, &found)) std::abort();
  if (engine::contains_field_id(text, from) != found) std::abort();
  const std::string first = engine::first_field_id(text, codes);
  if (!first.empty() && !engine::is_field_id(first, codes)) std::abort();
  return 0;
}
