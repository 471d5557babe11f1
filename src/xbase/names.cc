/*
 * Folds and compares names by ASCII letters only, one byte at a time, so the result does not
 * depend on the locale.
 */
#include "xbase/names.h"

namespace xb {

std::string upper_name(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

// Must fold case just as iequals does: names that compare equal need equal hashes, or a hash
// lookup would miss them.
std::size_t NameHash::operator()(std::string_view s) const {
  // FNV-1a over the upper-cased bytes.
  std::size_t h = 1469598103934665603ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(ascii_upper(c));
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace xb
