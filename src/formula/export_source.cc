/*
 * Gathers the texts that head an exported statement and offers the export to stored expressions.
 * The registered function takes the code from the current "sitb" record, has statement_export_of
 * fill in names, company, date and time, and passes the result to EXPORTSIT.
 */
#include "formula/export_source.h"

#include <cstdio>
#include <vector>

#include "formula/statement_rows.h"
#include "framework/services/company.h"
#include "framework/ui/messages.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"

namespace formula {

namespace {

std::string company_text(std::string_view field) { return xb::trim(services::X_SOCDATA(field).str_or()); }

// The area's field as stored, the area put back on the record it stood on.
std::string looked_up(std::string_view alias, statements::Lookup (*look)(std::string_view), std::string_view key,
                      std::string_view field) {
  // `alias` must name the area that `look` positions, since the field is read from there. The
  // guard is taken before the lookup moves the record, and the text is read before it is released.
  xb::table::WorkArea* a = xb::table::work_areas().find(alias);
  if (!a) return {};
  xb::AreaGuard keep(*a);
  if (!look(key).found) return {};
  return rows::text_of(*a, field);
}

// Hours and minutes only: 54321 seconds give "15:05".
std::string time_of_day() {
  const int s = static_cast<int>(xb::rt().clock().seconds());
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", (s / 3600) % 24, (s / 60) % 60);
  return text;
}

}  // namespace

StatementExport statement_export_of(const std::string& code, const std::string& format,
                                    const std::string& destination) {
  StatementExport e;
  e.format = format;
  e.destination = destination;
  e.code = code;
  // The lookup key is always four characters, cut or padded with blanks: "B1" becomes "B1  ", and
  // its group key is "B". An empty code therefore still gives a valid one-character group key, a
  // blank.
  std::string key = code.substr(0, 4);
  key.resize(4, ' ');
  e.name = xb::rtrim(looked_up("sitb", statements::VF_SITB, key, "DENUM"));
  e.period = xb::trim(looked_up("grsi", statements::VF_GRSI, key.substr(0, 1), "CP_S"));
  e.company = company_text("LG_NAME");
  if (e.company.empty()) e.company = company_text("SH_NAME");
  e.locality = company_text("LOCALITATE");
  e.fiscal_code = company_text("COD_FISCAL");
  e.date = xb::rt().clock().today();
  e.time = time_of_day();
  return e;
}

void register_export_source_functions(xb::Registry& r) {
  r.add("EXPORTSIT", [](xb::Args& a) {
    xb::table::WorkArea* sitb = xb::table::work_areas().find("sitb");
    if (!sitb || sitb->eof()) return xb::Value(false);
    const std::string code = xb::trim(rows::text_of(*sitb, "COD"));
    std::vector<std::string> journal;
    const bool ok = EXPORTSIT(statement_export_of(code, a.str(0), a.str(1)), journal);
    // Lines are shown whatever the result.
    for (const std::string& line : journal) ui::H_MESERR(line);
    return xb::Value(ok);
  });
}

}  // namespace formula
