/*
 * Builds a header line by joining the non-empty pieces, dropping them from the front until the
 * rest fits, and giving the left text the room that remains.
 */
#include "print/page_header.h"

namespace print {

namespace {

std::string page_header_join(const std::vector<std::string>& pieces, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < pieces.size(); ++i) {
    if (pieces[i].empty()) continue;
    if (!out.empty()) out += ' ';
    out += pieces[i];
  }
  return out;
}

}  // namespace

std::string page_header_line(const std::string& left, const std::vector<std::string>& pieces, int width) {
  if (width <= 0) return {};
  const std::size_t w = static_cast<std::size_t>(width);
  std::string right = page_header_join(pieces, 0);
  for (std::size_t from = 1; right.size() > w && from < pieces.size(); ++from) right = page_header_join(pieces, from);
  if (right.size() >= w) return right.substr(0, w);
  // `right` is shorter than `w` here, so the unsigned subtraction cannot wrap. Width 20 with "Pag.
  // 7" leaves 12 characters of text and one blank.
  std::string line = left.substr(0, right.empty() ? w : w - right.size() - 1);
  line.resize(w - right.size(), ' ');
  line += right;
  return line;
}

}  // namespace print
