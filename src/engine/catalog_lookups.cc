/*
 * Translates a catalog into its alias, key expression, description column and title, and leaves
 * the search itself to services::keyed_lookup on the catalog's work area.
 */
#include "engine/catalog_lookups.h"

#include "engine/catalog_layouts.h"
#include "framework/services/keyed_lookup.h"
#include "xbase/table/areas.h"

namespace engine {

CatalogLookup catalog_lookup(Catalog catalog, std::string_view key) {
  services::KeyedTable table;
  std::string_view alias;
  switch (catalog) {
    case Catalog::Fields:
      alias = kCmpsAlias;
      table = {kCmpsKey, "DENUM", "Descriere cimpuri", true};
      break;
    case Catalog::Formulas:
      alias = kCmpfAlias;
      // No description column is named, since the layout in cmpf_structure has no DENUM.
      table = {kCmpfKey, "", "Formule cimpuri", true};
      break;
    case Catalog::Windows:
      alias = kTflAlias;
      table = {kTflKey, "DENUM", "Ferestre si operatii", true};
      break;
  }
  const services::KeyedLookup found = services::keyed_lookup(xb::table::aliased_table(alias), table, key);
  return {found.found, found.name, found.counter};
}

}  // namespace engine
