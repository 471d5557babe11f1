/*
 * Builds the column lists of the engine's catalogs, together with the export codes and the labels
 * of the TFL kinds. Each structure function returns a new vector put together with the small
 * catalog_ helpers, so a caller may change its copy freely. The export codes are the one shared
 * piece: cmps_structure derives its condition columns from them and depends on their order.
 */
#include "engine/catalog_layouts.h"

namespace engine {

namespace {

xb::dbf::Field catalog_char(std::string name, int width) { return {std::move(name), 'C', width, 0, 0}; }
xb::dbf::Field catalog_num(std::string name, int width, int decimals = 0) {
  return {std::move(name), 'N', width, decimals, 0};
}
xb::dbf::Field catalog_logical(std::string name) { return {std::move(name), 'L', 1, 0, 0}; }

}  // namespace

// Built on first use and kept for the rest of the program, so the reference stays valid. The nine
// digit codes come before the ten letter codes, 19 in all.
const std::vector<std::string>& export_codes() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> c;
    for (char d = '1'; d <= '9'; ++d) c.push_back(std::string("E") + d);
    for (char l = 'A'; l <= 'J'; ++l) c.push_back(std::string("E") + l);
    return c;
  }();
  return codes;
}

std::string export_condition_column(std::string_view export_code) {
  std::string c(export_code);
  c.append("COND");
  return c;
}

std::vector<xb::dbf::Field> cmps_structure(bool with_late_exports) {
  std::vector<xb::dbf::Field> f = {catalog_char("COMP", 6), catalog_char("DENUM", 30), catalog_char("TIP", 1),
                                   catalog_num("LGE", 3),   catalog_num("LGZ", 2),     catalog_char("COND", 6)};
  const std::vector<std::string>& codes = export_codes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Index 9 is "EA", the first letter code: stopping there leaves the nine columns E1COND to
    // E9COND instead of 19.
    if (i >= 9 && !with_late_exports) break;
    f.push_back(catalog_char(export_condition_column(codes[i]), 6));
  }
  // The elements of an initializer list are const, so the loop takes copies, which can then be
  // moved into the vector.
  for (xb::dbf::Field x : {catalog_char("RUBR", 12), catalog_char("FISN", 4), catalog_char("FVAL", 100),
                           catalog_char("FINI", 100), catalog_char("FF", kMarkPositions), catalog_char("TF", 50),
                           catalog_char("FG", kMarkPositions), catalog_char("TG", 20), catalog_char("LL", 15)}) {
    f.push_back(std::move(x));
  }
  for (int i = 1; i <= 4; ++i) f.push_back(catalog_char("TL" + std::to_string(i), 50));
  f.push_back(catalog_logical("DESCH"));
  f.push_back(catalog_logical("REZ"));
  f.push_back(catalog_logical("REZL"));
  f.push_back(catalog_num("NB_UPD", 3));
  return f;
}

// The first three widths shape the order-1 key, 6 + 2 + 30 = 38 characters; changing one shifts
// the parts after it. kAnyCondition fills the 30 of TIPF exactly.
std::vector<xb::dbf::Field> cmpf_structure() {
  return {catalog_char("COMP", 6), catalog_char("FEXP", 2), catalog_char("TIPF", 30),
          catalog_char("FCALC", kFormulaWidth), catalog_num("NB_UPD", 3)};
}

// FIS, ORD and NR join into a key of 2 + 1 + 2 = 5 characters, with the kind as the third.
std::vector<xb::dbf::Field> tfl_structure() {
  std::vector<xb::dbf::Field> f = {catalog_char("FIS", 2), catalog_char("ORD", 1), catalog_char("NR", 2),
                                   catalog_char("TIP", 8), catalog_char("DENUM", 30)};
  for (int i = 1; i <= 4; ++i) f.push_back(catalog_char("EXPL" + std::to_string(i), 50));
  for (int i = 1; i <= 6; ++i) f.push_back(catalog_char("OPER" + std::to_string(i), 100));
  f.push_back(catalog_char("FILC", 6));
  f.push_back(catalog_char("FILV", 100));
  f.push_back(catalog_char("TIPF", 5));
  f.push_back(catalog_char("FILT", 100));
  for (int i = 1; i <= 3; ++i) f.push_back(catalog_char("GR" + std::to_string(i), 6));
  for (int i = 1; i <= 3; ++i) f.push_back(catalog_logical("FF" + std::to_string(i)));
  f.push_back(catalog_char("TIPL", 1));
  f.push_back(catalog_num("NFLUT", 2));
  f.push_back(catalog_num("NCOL", 3));
  f.push_back(catalog_num("LAT", 4));
  f.push_back(catalog_num("NB_UPD", 3));
  return f;
}

// A label must fit the 8 characters of TFL.TIP, which "INC./SF." and "OPERATIE" already fill.
std::string tfl_kind_label(char kind) {
  switch (kind) {
    case kTflHooks: return "INC./SF.";
    case kTflInitial: return "INITIAL";
    case kTflOperation: return "OPERATIE";
    case kTflWindow: return "FISIER";
    case kTflScreen: return "ARTICOL";
    case kTflList: return "LISTA";
    case kTflExport: return "EXPORT";
    default: return {};
  }
}

}  // namespace engine
