// The national bank's exchange-rate files as published (the latest-rates
// file holds one Cube, the yearly file every Cube of a year):
//
//   <DataSet xmlns="http://www.bnr.ro/xsd">
//     <Header><PublishingDate>2024-01-12</PublishingDate>...</Header>
//     <Body>...<Cube date="2024-01-12">
//       <Rate currency="EUR">4.9742</Rate>
//       <Rate currency="HUF" multiplier="100">1.2969</Rate>
//     </Cube>...</Body>
//   </DataSet>
//
// The reading is strict, because a money table is never filled from a
// partly wrong file: the whole file is refused when it is not well-formed
// XML, has no DataSet of the bank's namespace, no PublishingDate holding a
// valid "aaaa-ll-zz" date, a Cube without a valid "aaaa-ll-zz" date, a rate
// element without a currency, a currency twice in one Cube, a multiplier
// that is not a whole number of at least 1, or a rate text that is not a
// non-negative decimal.
//
// A rate is lei for one unit: the decimal quotient of the text by the
// multiplier, rounded half away from zero to 6 decimals, computed on the
// decimal digits (never through a binary fraction): "1.2969" with
// multiplier 100 is 0.012969.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/date.h"

namespace reference {

inline constexpr std::string_view kBankNamespace = "http://www.bnr.ro/xsd";

struct BankCube {
  xb::Date day;
  std::vector<std::pair<std::string, double>> rates;  // currency, lei per unit (6 decimals)
};

struct BankFile {
  xb::Date published;  // PublishingDate
  std::vector<BankCube> cubes;  // in document order
};

// False (and `file` left empty) when the text is not a rate file as above.
bool parse_bank_file(std::string_view text, BankFile& file);

// The rate of a rate text and a multiplier text ("" = 1), or false when
// either is not as required.
bool bank_rate(std::string_view text, std::string_view multiplier, double& rate);

// "aaaa-ll-zz" as a date; the empty date for anything else.
xb::Date bank_date(std::string_view text);

}  // namespace reference
