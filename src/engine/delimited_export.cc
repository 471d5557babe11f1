#include "engine/delimited_export.h"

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

std::string delimited_line(const std::vector<std::optional<std::string>>& values, std::string_view separator) {
  std::string out;
  bool first = true;
  for (const std::optional<std::string>& v : values) {
    if (!v) continue;
    if (!first) out += separator;
    out += *v;
    first = false;
  }
  return out;
}

}  // namespace engine
