#include "engine/delimited_export.h"

#include <algorithm>

#include "xbase/blanks.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace engine {

const std::vector<DelimitedKey>& delimited_defaults() {
  static const std::vector<DelimitedKey> keys = {
      {"SEP_CIMP", "Separator cimp:", "\",\""},
      {"TIP_C", "Cimp caracter:", "'\"'+STRTRAN(RTRIM(ValCimp),'\"','\"\"')+'\"'"},
      {"TIP_T", "Cimp text:", "'\"'+STRTRAN(RTRIM(ValCimp),'\"','\"\"')+'\"'"},
      {"TIP_N", "Cimp numeric:", "LTRIM(STR(ValCimp,LgCimp,ZecCimp))"},
      {"TIP_D", "Cimp data calend.:", "IIF(EMPTY(ValCimp),\"\",DTOS(ValCimp))"},
      {"TIP_L", "Cimp logic:", "IIF(ValCimp,\"T\",\"F\")"},
      {"TIP_M", "Cimp memo:", "NIL"},
      {"SF_FIS", "Sir sf.fisier:", "CHR(26)"},
  };
  return keys;
}

std::string delimited_formula_key(char type, const std::map<std::string, std::string>& formulas) {
  std::string key = "TIP_";
  key += type;
  if (formulas.count(key)) return key;
  if (type == 'F' && formulas.count("TIP_T")) return "TIP_T";
  return {};
}

DelimitedNative delimited_native(std::string_view formula) {
  const std::vector<DelimitedKey>& d = delimited_defaults();
  const auto text_of = [&d](std::string_view key) -> std::string_view {
    for (const DelimitedKey& k : d)
      if (k.key == key) return k.formula;
    return {};
  };
  if (formula == text_of("TIP_C") || formula == text_of("TIP_T")) return DelimitedNative::quoted;
  if (formula == text_of("TIP_N")) return DelimitedNative::number;
  if (formula == text_of("TIP_D")) return DelimitedNative::date;
  if (formula == text_of("TIP_L")) return DelimitedNative::logical;
  if (formula == text_of("TIP_M")) return DelimitedNative::nothing;
  return DelimitedNative::none;
}

DelimitedOutcome delimited_native_append(DelimitedNative kind, const xb::Value& v, int width, int decimals,
                                         std::string& out) {
  switch (kind) {
    case DelimitedNative::nothing: return DelimitedOutcome::nil;
    case DelimitedNative::quoted: {
      if (!v.is_string()) return DelimitedOutcome::unhandled;
      out += '"';
      for (const char c : xb::rtrimmed(v.str())) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
      return DelimitedOutcome::text;
    }
    case DelimitedNative::number: {
      // STR's own limits stay with STR.
      if (!v.is_number() || width > 255 || decimals > 99) return DelimitedOutcome::unhandled;
      const std::string s = xb::str_number(v.number(), width < 1 ? -1 : width, std::max(0, decimals));
      out += xb::ltrimmed(s);
      return DelimitedOutcome::text;
    }
    case DelimitedNative::date:
      if (!v.is_date()) return DelimitedOutcome::unhandled;
      if (!v.date().empty()) out += xb::dtos(v.date());
      return DelimitedOutcome::text;
    case DelimitedNative::logical:
      if (!v.is_logical()) return DelimitedOutcome::unhandled;
      out += v.logical() ? 'T' : 'F';
      return DelimitedOutcome::text;
    case DelimitedNative::none: break;
  }
  return DelimitedOutcome::unhandled;
}

}  // namespace engine
