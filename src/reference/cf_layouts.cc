/*
 * Describes the tables dict, cf and funi as data. Small makers turn a name and widths into field
 * descriptors, the field functions gather these into record structures, and the table functions
 * join a structure to its names and index key. The tables are function-local statics, built on the
 * first call, so the references handed out stay valid until the program ends.
 */
#include "reference/cf_layouts.h"

#include <string>

namespace reference {
namespace {

xb::dbf::Field cf_char(std::string name, int length) { return {std::move(name), 'C', length, 0, 0}; }
xb::dbf::Field cf_number(std::string name, int length, int decimals) {
  return {std::move(name), 'N', length, decimals, 0};
}
xb::dbf::Field cf_logical(std::string name) { return {std::move(name), 'L', 1, 0, 0}; }
xb::dbf::Field cf_counter() { return cf_number("NB_UPD", statements::kCounterWidth, 0); }

// With den2 set, DEN2 goes straight after DEN, so ORD, REZ and NB_UPD each move one place on;
// fields must be found by name, not position.
Fields dict_fields_of(bool den2) {
  Fields f = {cf_char("RUB", kRubricWidth), cf_char("TERM", kTermWidth), cf_number("LUNG", 2, 0),
              cf_logical("UPPER"),          cf_char("TIP", 10),          cf_char("DEN", kCfDenWidth)};
  if (den2) f.push_back(cf_char("DEN2", kCfDenWidth));
  f.push_back(cf_char("ORD", 3));
  f.push_back(cf_logical("REZ"));
  f.push_back(cf_counter());
  return f;
}

}  // namespace

Fields dict_fields() { return dict_fields_of(false); }
Fields dict_fields_with_den2() { return dict_fields_of(true); }

Fields cf_fields() {
  return {cf_char("COD", kCfCodeWidth), cf_char("DENUMIRE", 50),      cf_char("TLEG", 30),
          cf_char("RARG", 30),          cf_char("RVAL", 30),          cf_char("TIP", 1),
          cf_number("VALOARE", 15, 2),  cf_char("VALCOD", kCfValcodWidth), cf_counter()};
}

Fields funi_fields() {
  return {cf_char("COD", kCfCodeWidth), cf_number("ARGI", 15, 2), cf_number("ARGS", 15, 2),
          cf_number("CFIX", 15, 2),     cf_number("CPRO", 6, 2),  cf_counter()};
}

const Table& dict_table() {
  static const Table t{"dict", "DICT", "DICT", "RUB+TERM", "Dictionar", dict_fields};
  return t;
}

const Table& dict_table_with_den2() {
  static const Table t{"dict", "DICT", "DICT", "RUB+TERM", "Dictionar", dict_fields_with_den2};
  return t;
}

const Table& cf_table() {
  static const Table t{"cf", "CF", "CF", "COD", "Constante si functii", cf_fields};
  return t;
}

// With the widths made here the key has 27 characters: COD in 12, then ARGI in 15, so 100 is
// written as nine blanks and "100.00".
const Table& funi_table() {
  static const Table t{"funi", "FUNI", "FUNI", "COD+STR(ARGI,15,2)", "Functii pe intervale", funi_fields};
  return t;
}

}  // namespace reference
