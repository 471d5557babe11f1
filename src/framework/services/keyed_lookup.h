// The look-up of a keyed table by the text of its order-1 key, shared by
// the statement tables (VF_GRSD ...) and the engine catalogs (VF_CMPS ...).
//
// The key is the concatenation of the key fields' stored texts ("FIS+ORD+NR").
// A key shorter than the table's matches the first record whose key begins
// with it (pass keys padded for exact matches). With `current_first` the
// record the table stands on is taken without a seek when its key equals the
// sought one exactly and it is not deleted. A table without an index is
// searched from the top for the first live record whose key begins with the
// sought one. When the key is found, or when SET SOFTSEEK is on, the table
// stays on the record reached and its name (the name field as stored) and
// counter (NB_UPD) are returned; otherwise it goes back to the record it
// stood on, the name is blanks of the name field's width and the counter 0.
// The table's order and the current work area are as they were.
//
// A seek that lands on a record whose key does not begin with the sought
// key, or on a deleted record, means the index is damaged: the program ends
// (H_END code 1, "Indecsii fisierului " + the table's user name + " distrusi !").
#pragma once

#include <string>
#include <string_view>

namespace xb::table {
class WorkArea;
}

namespace services {

struct KeyedTable {
  std::string_view key;         // the key fields joined by "+"
  std::string_view name_field;  // "" when the table has none
  std::string_view user_name;   // when its catalog slot names none
  bool current_first = false;
};

struct KeyedLookup {
  bool found = false;
  std::string name;
  int counter = 0;
};

KeyedLookup keyed_lookup(xb::table::WorkArea& area, const KeyedTable& table, std::string_view key);

}  // namespace services
