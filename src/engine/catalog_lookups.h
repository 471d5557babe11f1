// Look-ups in the engine catalogs by their order-1 key (VF_CMPS on COMP,
// VF_TFL on FIS+ORD+NR, VF_CMPF on COMP+FEXP+TIPF), on the catalog's open
// work area ("cmps", "tfl", "cmpf"). The row the catalog stands on is taken
// when its key equals the sought one exactly; else the key is sought, a
// shorter key finding the first row that begins with it (a bare file code
// walks that file's rows). Found, or with SET SOFTSEEK on, the row stays
// current; otherwise the catalog goes back to its row. A seek landing on a
// row that cannot be it ends the program ("Indecsii fisierului ... distrusi
// !"). See services/keyed_lookup.h.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class Catalog { Fields, Formulas, Windows };

struct CatalogLookup {
  bool found = false;
  std::string description;  // DENUM as stored ("" for CMPF); blanks when not found
  int counter = 0;          // NB_UPD; 0 when not found
};

// Raises the runtime's "alias does not exist" error when the catalog is not open.
CatalogLookup catalog_lookup(Catalog catalog, std::string_view key);

}  // namespace engine
