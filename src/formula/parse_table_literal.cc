// The formula language's LL(1) parse table, written out: for each nonterminal,
// the production to expand on each lookahead ("ee" = end of the formula).
// tests/formula/language_test.cc rebuilds it from the grammar and compares
// it entry by entry.
#include "formula/language.h"

namespace formula {

// The outer key is the nonterminal being expanded and the inner key the lookahead token. By the
// LL(1) rule, a pair with no entry is a syntax error, so a missing line rejects formulas just as a
// wrong number misreads them. Production numbers run from 1 to 75 without gaps, and each belongs
// to one nonterminal, so inserting a production in the grammar shifts every later number here. For
// example, S picks 1 on "sid", 2 on "nr" and 3 on "rul". Rows without an "ee" entry, such as SST,
// cannot be expanded at the end of the formula.
const ll1::ParseTable& INITPTAB() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference; the language makes this first initialisation happen once even with several threads.
  static const ll1::ParseTable table = {
      {"S", {{"sid", 1}, {"sic", 1}, {"sfd", 1}, {"sfc", 1}, {"sia", 1}, {"sip", 1}, {"sfa", 1}, {"sfp", 1},
               {"rdb", 1}, {"rcr", 1}, {"rpd", 1}, {"rpc", 1}, {"spd", 1}, {"spa", 1}, {"spc", 1}, {"spp", 1},
               {"rfd", 1}, {"rfc", 1}, {"nr", 2}, {"st", 2}, {"rd", 2}, {"+", 3}, {"-", 3}, {"rul", 3}}},
      {"SCT", {{"sid", 4}, {"sic", 4}, {"sfd", 4}, {"sfc", 4}, {"sia", 4}, {"sip", 4}, {"sfa", 4}, {"sfp", 4},
               {"rdb", 4}, {"rcr", 4}, {"rpd", 4}, {"rpc", 4}, {"spd", 4}, {"spa", 4}, {"spc", 4}, {"spp", 4},
               {"rfd", 4}, {"rfc", 4}}},
      {"CNT", {{"sid", 5}, {"sic", 6}, {"sfd", 7}, {"sfc", 8}, {"sia", 9}, {"sip", 10}, {"sfa", 11},
               {"sfp", 12}, {"rpd", 13}, {"rpc", 14}, {"rdb", 15}, {"rcr", 16}, {"spd", 17}, {"spa", 18},
               {"spc", 19}, {"spp", 20}, {"rfd", 21}, {"rfc", 22}}},
      {"CODE", {{"num", 23}, {"id", 24}}},
      {"CNTp", {{"ee", 25}, {"+", 26}, {"-", 27}}},
      {"CNTpp", {{"sid", 28}, {"sic", 28}, {"sfd", 28}, {"sfc", 28}, {"sia", 28}, {"sip", 28}, {"sfa", 28},
               {"sfp", 28}, {"rdb", 28}, {"rcr", 28}, {"rpd", 28}, {"rpc", 28}, {"spd", 28}, {"spa", 28},
               {"spc", 28}, {"spp", 28}, {"rfd", 28}, {"rfc", 28}, {"num", 29}, {"id", 29}}},
      {"SST", {{"nr", 30}, {"st", 31}, {"rd", 32}}},
      {"NEp", {{"daca", 33}, {"ee", 33}, {"+", 34}, {"-", 35}, {"*", 36}, {"/", 37}}},
      {"CODE1", {{"num", 38}, {"id", 38}}},
      {"Tp", {{"col", 39}, {"+", 39}, {"-", 39}, {"*", 39}, {"/", 39}, {"daca", 39}, {"ee", 39}, {"la", 40},
               {"rep", 41}, {"si", 42}, {",", 43}}},
      {"VSI", {{"col", 44}, {"+", 44}, {"-", 44}, {"*", 44}, {"/", 44}, {"daca", 44}, {"ee", 44}, {"si", 45},
               {",", 46}}},
      {"Ep", {{"nr", 47}, {"st", 47}, {"rd", 47}, {"num", 48}, {"id", 48}}},
      {"COLE", {{"daca", 49}, {"ee", 49}, {"*", 50}, {"/", 51}, {"+", 52}, {"-", 53}, {"col", 54}}},
      {"CEp", {{"daca", 55}, {"ee", 55}, {"+", 56}, {"-", 57}, {"*", 58}, {"/", 59}}},
      {"CEpp", {{"nr", 60}, {"st", 60}, {"rd", 60}, {"num", 61}, {"id", 61}}},
      {"NUM", {{"num", 62}}},
      {"ID", {{"id", 63}}},
      {"PST", {{"ee", 64}, {"daca", 65}}},
      {"SCTR", {{"rul", 66}, {"+", 67}, {"-", 68}}},
      {"REp", {{"ee", 69}, {"+", 70}, {"-", 71}, {"daca", 72}}},
      {"PDACA", {{">", 73}, {"<", 74}, {"#", 75}}},
  };
  return table;
}

}  // namespace formula
