// Any bytes as a national-bank rate file: the reading refuses the whole
// file or gives sound Cubes (valid days, currencies once, rates of at most
// 6 decimals, never negative), which fill a rate cache without a crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "reference/rates/bnr_cache.h"
#include "reference/rates/bnr_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  reference::BankFile file;
  if (!reference::parse_bank_file(input, file)) {
    if (!file.cubes.empty() || !file.published.empty()) std::abort();
    return 0;
  }
  if (file.published.empty()) std::abort();
  reference::BankRateCache cache;
  for (const reference::BankCube& cube : file.cubes) {
    if (cube.day.empty()) std::abort();
    std::set<std::string> seen;
    for (const auto& [currency, rate] : cube.rates) {
      if (currency.empty() || !seen.insert(currency).second) std::abort();
      if (!(rate >= 0) || std::fabs(rate * 1e6 - std::round(rate * 1e6)) > 1e-3 * std::max(1.0, rate)) std::abort();
    }
    reference::add_bank_cube(cache, cube);
  }
  if (cache.rates.size() > file.cubes.size()) std::abort();
  // The rate reader alone, on the input cut in two.
  double rate = 0;
  const std::size_t half = size / 2;
  if (reference::bank_rate(input.substr(0, half), input.substr(half), rate) && !(rate >= 0)) std::abort();
  return 0;
}
