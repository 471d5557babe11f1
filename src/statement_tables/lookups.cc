/*
 * Finds records of the statement tables by key and reports whether they exist, with their name and
 * update counter. The VF_ functions pick a table entry and pass it to lookup(), which runs the
 * shared keyed search on the open area. SR_TDRDB moves drdb to the title row governing a row code,
 * after which current_row_title() can read its title.
 */
#include "statement_tables/lookups.h"

#include <optional>
#include <vector>

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/keyed_lookup.h"
#include "framework/services/lookup.h"
#include "statement_tables/encodings.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"

namespace statements {
namespace {

using xb::table::aliased_table;
using xb::table::WorkArea;

// Tables without a descriptive field (grsi, rndb, corb) give an empty field name.
std::string_view name_field(const StatementTable& table) {
  if (table.alias == "grsd") return "DENUMIRE";
  if (table.alias == "sitb") return "DENUM";
  if (table.alias == "drdb") return "TITLU";
  return {};
}

}  // namespace

Lookup lookup(const StatementTable& table, std::string_view key) {
  WorkArea& area = aliased_table(table.alias);
  const services::KeyedLookup found =
      services::keyed_lookup(area, {table.key, name_field(table), table.user_name, false}, key);
  return {found.found, found.name, found.counter};
}

// The result is dereferenced unchecked, so each literal alias here must match an entry of
// statement_tables().
Lookup VF_GRSD(std::string_view code) { return lookup(*statement_table("grsd"), code); }
Lookup VF_GRSI(std::string_view code) { return lookup(*statement_table("grsi"), code); }
Lookup VF_SITB(std::string_view code) { return lookup(*statement_table("sitb"), code); }
Lookup VF_DRDB(std::string_view key) { return lookup(*statement_table("drdb"), key); }
Lookup VF_RNDB(std::string_view key) { return lookup(*statement_table("rndb"), key); }
Lookup VF_CORB(std::string_view key) { return lookup(*statement_table("corb"), key); }

bool SR_TDRDB(std::string_view statement, std::string_view row) {
  WorkArea& area = aliased_table("drdb");
  const std::uint32_t saved_record = area.recno();
  const int saved_order = area.order();
  const int cods = area.field_index("CODS");
  const int tip = area.field_index("TIP");
  const std::string statement_key = key_part(statement);

  area.set_order(1);
  // A miss lands on the next greater key or at the end, so one step back reaches the last row
  // before the wanted code. With rows 0010 and 0020, code 0015 lands on 0020 and steps back to
  // 0010.
  if (!area.seek(xb::Value(key_part(statement) + key_part(row)), /*soft=*/true)) area.skip(-1);
  auto title = [&] { return !area.deleted() && area.raw(tip) == std::string_view(&kTitleRow, 1); };
  while (!area.bof() && !area.eof() && !title()) area.skip(-1);
  // The backward walk does not stop at the statement's first row and may end on another
  // statement's title, hence the CODS check.
  const bool governed = !area.bof() && !area.eof() && title() && area.raw(cods) == statement_key;
  // On success the area stays on the title row; only a failure restores the record, while the
  // order is restored either way.
  if (!governed) area.go_to(saved_record);
  area.set_order(saved_order);
  return governed;
}

std::string current_row_title() {
  WorkArea& area = aliased_table("drdb");
  return DRDB_TITLU(area.raw(area.field_index("TITLU")));
}

}  // namespace statements
