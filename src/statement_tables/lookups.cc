#include "statement_tables/lookups.h"

#include <optional>
#include <vector>

#include "framework/services/catalog.h"
#include "framework/services/end.h"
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

// The fields whose texts, joined, make a table's key.
std::vector<int> key_fields(WorkArea& area, const StatementTable& table) {
  std::vector<int> fields;
  std::string_view key = table.key;
  while (!key.empty()) {
    const auto plus = key.find('+');
    fields.push_back(area.field_index(key.substr(0, plus)));
    key = plus == std::string_view::npos ? std::string_view{} : key.substr(plus + 1);
  }
  return fields;
}

bool key_begins_with(WorkArea& area, const std::vector<int>& fields, std::string_view key) {
  std::string record_key;
  for (int f : fields) {
    if (f >= 0) record_key += area.raw(f);
  }
  return record_key.compare(0, key.size(), key) == 0 && record_key.size() >= key.size();
}

std::string_view name_field(const StatementTable& table) {
  if (table.alias == "grsd") return "DENUMIRE";
  if (table.alias == "sitb") return "DENUM";
  if (table.alias == "drdb") return "TITLU";
  return {};
}

// The table's name for users: its catalog slot's, which is its work area.
std::string user_name_of(const WorkArea& area, const StatementTable& table) {
  const int slot = services::slot_of_area(area.number());
  const std::string name = slot ? services::slot_user_name(slot) : std::string();
  return name.empty() ? std::string(table.user_name) : name;
}

[[noreturn]] void end_for_damaged_index(const WorkArea& area, const StatementTable& table) {
  services::H_END(1, "Indecsii fisierului " + user_name_of(area, table) + " distrusi !");
}

}  // namespace

Lookup lookup(const StatementTable& table, std::string_view key) {
  WorkArea& area = aliased_table(table.alias);
  const std::uint32_t saved_record = area.recno();
  const int saved_order = area.order();
  const std::vector<int> fields = key_fields(area, table);
  const bool soft = xb::rt().settings.softseek;

  bool found = false;
  if (area.order_count() == 0) {
    area.go_top();
    for (; !area.eof(); area.skip(1)) {
      if (!area.deleted() && key_begins_with(area, fields, key)) break;
    }
    found = !area.eof();
  } else {
    area.set_order(1);
    found = services::seek_or_end(area, xb::Value(std::string(key)), soft, user_name_of(area, table));
    if (found && (area.deleted() || !key_begins_with(area, fields, key))) {
      area.set_order(saved_order);
      end_for_damaged_index(area, table);
    }
  }

  Lookup result;
  result.found = found;
  const std::string_view name = name_field(table);
  const int name_index = name.empty() ? -1 : area.field_index(name);
  if (found || soft) {
    if (name_index >= 0) result.name = std::string(area.raw(name_index));
    const int counter = area.field_index("NB_UPD");
    if (counter >= 0) result.counter = static_cast<int>(area.get(counter).num_or(0));
  } else {
    area.go_to(saved_record);
    if (name_index >= 0) result.name.assign(static_cast<std::size_t>(area.fields()[name_index].length), ' ');
  }
  area.set_order(saved_order);
  return result;
}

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
  if (!area.seek(xb::Value(key_part(statement) + key_part(row)), /*soft=*/true)) area.skip(-1);
  auto title = [&] { return !area.deleted() && area.raw(tip) == std::string_view(&kTitleRow, 1); };
  while (!area.bof() && !area.eof() && !title()) area.skip(-1);
  const bool governed = !area.bof() && !area.eof() && title() && area.raw(cods) == statement_key;
  if (!governed) area.go_to(saved_record);
  area.set_order(saved_order);
  return governed;
}

std::string current_row_title() {
  WorkArea& area = aliased_table("drdb");
  return DRDB_TITLU(area.raw(area.field_index("TITLU")));
}

}  // namespace statements
