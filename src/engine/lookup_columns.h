// The columns of a lookup window over an engine file (HLP_SAL, HLP_N8),
// built over the looked-up file's descriptors.
//
// Each column shows the field's table column "S"+id (a date as
// "aaaa.ll.zz"), headed by the field's title centred in max(title length,
// width), filtered by prefix ("C", "D"), by containment in the upper-cased
// value ("T") or numerically ("N"), with the F1 help of that predicate (a
// date: the calendar). A field the file does not have gives no column.
//
// caller_columns: the caller's list, each element a field id or a table
//   {CAMP id, ATRIB flags, FILTRU filter text, NINDEX order, CHEIE .T. for
//   the column whose value is returned}.
// built_in_columns: the sets of "L_", "P_", "N_", "N1" and "G_" (the key
//   returned); false for any other code.
// transaction_columns: the set of "T_": T_03, T_04, T_05, T_053 (only with
//   T_05), T_050, T_07X, T_07Y, T_08, T_11, T_12, T_13, T_14, T_A3 (filter
//   ">0"), T_B1, each on the order it leads; T_03, T_04, T_050, T_07X,
//   T_07Y, T_08 and T_B1 only when order 1's key holds their column. The
//   filters of T_03, T_04, T_05 start from the caller's values for the
//   suffixes 03, 04, 05, those of T_11, T_12, T_13 from E1, E2, E3.
// transaction_return: what a "T_" lookup types, by the calling input's
//   suffix: 050 -> ST_050; 07X -> ST_08 as "ZZ/LL/AA"; E4 -> ST_14;
//   A0 -> ST_B1 through T_B1's input picture; "" for any other input.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/field_descriptor.h"
#include "xbase/value.h"

namespace engine {

struct LookupColumns {
  std::vector<xb::Value> columns;
  std::string returned;  // the expression typed back, "" none
};

class LookupBuilder {
 public:
  explicit LookupBuilder(std::vector<FieldDescriptor> fields) : fields_(std::move(fields)) {}

  const FieldDescriptor* field(const std::string& id) const;
  std::string title(const std::string& id) const;
  int width(const std::string& id) const;
  // A field's column; false when the file has no such field. Order 0: the
  // field's own (the order it leads), -1 none.
  bool add(const std::string& id, int order = -1, const std::string& flags = "", const std::string& filter = "",
           std::string heading = {}, xb::Value f1 = {});
  // The name made of two fields, joined by a blank, within `room`.
  void add_name(const std::string& first, const std::string& second, const std::string& heading, int room);

  LookupColumns out;

 private:
  std::vector<FieldDescriptor> fields_;
};

void caller_columns(LookupBuilder& b, const xb::Value& columns);
bool built_in_columns(LookupBuilder& b, const std::string& code);

// `caller(suffix)`: the calling file's value for the field code + suffix,
// "" when it has none. `key1`: the key text of the looked-up file's order 1.
void transaction_columns(LookupBuilder& b, const std::function<std::string(const std::string&)>& caller,
                         const std::string& key1);
std::string transaction_return(const LookupBuilder& b, const std::string& calling_suffix);

}  // namespace engine
