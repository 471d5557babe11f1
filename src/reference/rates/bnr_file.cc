#include "reference/rates/bnr_file.h"

#include <cstdint>

#include "xbase/blanks.h"
#include "xbase/xml/tree.h"

namespace reference {
namespace {

using Int128 = __int128;

// White space around texts of the file (XML allows line ends and tabs).
constexpr std::string_view kXmlBlanks = " \t\r\n";
// More significant digits than a rate or multiplier ever has: refused.
constexpr int kMaxBankDigits = 18;
// Rates above this many millionths (a thousand million lei) are refused.
constexpr Int128 kMaxBankMillionths = Int128(1000000000) * 1000000;

Int128 power_of_ten(int n) {
  Int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Digits with an optional point and decimals: the digits as a whole number
// and the count of decimals. False for anything else.
bool bank_decimal(std::string_view text, Int128& digits, int& decimals) {
  digits = 0;
  decimals = -1;
  int count = 0;
  for (char c : text) {
    if (c == '.') {
      if (decimals >= 0) return false;
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (++count > kMaxBankDigits) return false;
      digits = digits * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    } else {
      return false;
    }
  }
  if (decimals < 0) decimals = 0;
  return count > 0;
}

bool is_element(pugi::xml_node n, const char* name) {
  return n.type() == pugi::node_element && std::string_view(n.name()) == name;
}

pugi::xml_node first_element(pugi::xml_node top, const char* name) {
  return top.find_node([name](pugi::xml_node n) { return is_element(n, name); });
}

bool read_cube(pugi::xml_node cube, BankCube& out) {
  out.day = bank_date(cube.attribute("date").value());
  if (out.day.empty()) return false;
  for (pugi::xml_node rate = cube.first_child(); rate; rate = rate.next_sibling()) {
    if (rate.type() != pugi::node_element) continue;
    const std::string currency = xb::xml::to_cp852(xb::trimmed(rate.attribute("currency").value(), kXmlBlanks));
    if (currency.empty()) return false;
    for (const auto& [seen, value] : out.rates) {
      if (seen == currency) return false;
    }
    double value = 0;
    if (!bank_rate(xb::trimmed(rate.child_value(), kXmlBlanks), rate.attribute("multiplier").value(), value)) {
      return false;
    }
    out.rates.emplace_back(currency, value);
  }
  return true;
}

}  // namespace

xb::Date bank_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
      if (text[k] < '0' || text[k] > '9') return {};
      parts[i] = parts[i] * 10 + (text[k] - '0');
    }
  }
  return xb::Date::from_ymd(parts[0], parts[1], parts[2]);
}

bool bank_rate(std::string_view text, std::string_view multiplier, double& rate) {
  Int128 digits = 0;
  int decimals = 0;
  if (!bank_decimal(text, digits, decimals)) return false;
  Int128 times = 1;
  const std::string_view m = xb::trimmed(multiplier, kXmlBlanks);
  if (!m.empty()) {
    int multiplier_decimals = 0;
    if (!bank_decimal(m, times, multiplier_decimals) || multiplier_decimals != 0 || m.find('.') != m.npos ||
        times < 1) {
      return false;
    }
  }
  // millionths = digits * 10^6 / (10^decimals * times), half away from zero.
  const Int128 numerator = digits * 1000000;
  const Int128 denominator = power_of_ten(decimals) * times;
  // Non-negative, so rounding half up is rounding half away from zero (an
  // odd denominator never leaves an exact half).
  const Int128 millionths = (numerator + denominator / 2) / denominator;
  if (millionths > kMaxBankMillionths) return false;
  rate = static_cast<double>(static_cast<std::int64_t>(millionths)) / 1e6;
  return true;
}

bool parse_bank_file(std::string_view text, BankFile& file) {
  file = {};
  xb::xml::Tree tree;
  if (tree.parse(text).code != xb::xml::kOk) return false;
  const pugi::xml_node set = first_element(tree.document(), "DataSet");
  if (!set || std::string_view(set.attribute("xmlns").value()) != kBankNamespace) return false;
  const pugi::xml_node published = first_element(set, "PublishingDate");
  if (!published) return false;
  BankFile read;
  read.published = bank_date(xb::trimmed(published.child_value(), kXmlBlanks));
  if (read.published.empty()) return false;
  bool sound = true;
  set.find_node([&](pugi::xml_node n) {
    if (!is_element(n, "Cube")) return false;
    BankCube cube;
    sound = read_cube(n, cube);
    if (sound) read.cubes.push_back(std::move(cube));
    return !sound;  // the first unsound Cube ends the walk
  });
  if (!sound) return false;
  file = std::move(read);
  return true;
}

}  // namespace reference
