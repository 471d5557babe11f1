// Text pieces of an imported line and the stored export operand lists over
// any bytes. The first byte picks the check; the rest is the text.
//   even: the line cut at a separator (its next one or two bytes): the
//         numbered pieces joined by the separator give the line back, the
//         following pieces are the same, and length pieces never overrun;
//   odd:  both operand lists read from the text; a list that reads is
//         written again and reads back the same operands.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/export_formula_text.h"
#include "engine/text_pieces.h"

namespace {

void eo_check(bool ok) {
  if (!ok) std::abort();
}

void eo_pieces(std::string_view data) {
  if (data.size() < 2) return;
  const std::size_t sep_size = 1 + (static_cast<unsigned char>(data[0]) & 1);
  if (data.size() <= sep_size) return;
  const std::string separator(data.substr(1, sep_size));
  const std::string line(data.substr(1 + sep_size));
  engine::TextLineCursor numbered, following;
  numbered.start(line);
  following.start(line);
  std::string joined;
  int pieces = 1;
  for (std::size_t at = line.find(separator); at != std::string::npos; at = line.find(separator, at + separator.size()))
    ++pieces;
  for (int n = 1; n <= pieces; ++n) {
    const std::string p(engine::piece_by_separator(numbered, separator, n));
    eo_check(p == engine::piece_by_separator(following, separator, std::nullopt));
    if (n > 1) joined += separator;
    joined += p;
  }
  eo_check(joined == line);
  eo_check(engine::piece_by_separator(following, separator, std::nullopt).empty());
  engine::TextLineCursor by_length;
  by_length.start(line);
  for (std::size_t i = 0; i < data.size() && i < 16; ++i) {
    const int len = static_cast<unsigned char>(data[i]) % 7 - 1;
    const std::string_view p = (i % 3 == 0) ? engine::piece_by_length(by_length, len, static_cast<int>(i) - 2)
                                            : engine::piece_by_length(by_length, len, std::nullopt);
    eo_check(p.size() <= static_cast<std::size_t>(len < 0 ? 0 : len));
  }
  eo_check(engine::without_quote(line, separator).size() <= line.size());
}

void eo_operands(std::string_view text) {
  for (int list = 1; list <= 2; ++list) {
    const std::optional<engine::ExportOperands> ops = engine::read_export_operands(text, list);
    if (!ops) continue;
    const std::vector<std::string> texts(ops->begin(), ops->end());
    const std::string written = engine::write_export_operands(texts);
    if (written.find("};{") != std::string::npos) continue;  // such an operand cannot be stored
    const std::optional<engine::ExportOperands> again = engine::read_export_operands(written, 1);
    eo_check(again.has_value() && *again == *ops);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) eo_pieces(text);
  else eo_operands(text);
  return 0;
}
