/*
 * Keeps the company data in one cache per runtime and builds from it the address line and the
 * signature lines of reports. BLD_XSOCOBJ or X_WRITE_XS has to fill the cache first; until then
 * the lookups give empty texts. X_SOCDATA is the reader of the field list, and the address, the
 * signature pairs and the owner test all go through it. The signature block also takes program
 * details from the runtime variable H_APPLIDNT.
 */
#include "framework/services/company.h"

#include <algorithm>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/services/station.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

std::string text_of(const xb::Value& v) { return v.is_string() ? trim(v.str()) : std::string(); }

// An odd spare blank goes to the right: "abc" in 6 columns gets 1 blank before and 2 after. The
// early return also keeps the unsigned subtraction below from wrapping round.
std::string centred(const std::string& s, std::size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  const std::size_t left = (width - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

std::string program_item(std::size_t n) {
  const xb::Value id = xb::rt().vars.get("H_APPLIDNT");
  return id.is_array() ? id.arr().at1(n).str_or() : std::string();
}

// Both numbers count from 1, so pair must not be 0. The static nil gives the returned reference
// something lasting to point at when there is no such pair; text_of turns it into an empty string.
const xb::Value& pair_item(std::size_t pair, std::size_t item) {
  static const xb::Value nil;
  const xb::ArrayPtr& s = company_cache().signatures;
  if (!s || pair > s->size()) return nil;
  const xb::Value& p = s->items[pair - 1];
  return p.is_array() ? p.arr().at1(item) : nil;
}

// X_WRITE_XS stores the owner untrimmed, so it is trimmed here before the comparison. Two empty
// names count as equal.
bool data_company_is_owner() { return trim(X_SOCPROG()) == text_of(X_SOCDATA("SH_NAME")); }

}  // namespace

CompanyCache& company_cache() { return xb::rt().state<CompanyCache>(); }

void BLD_XSOCOBJ() {
  xb::table::WorkArea* a = xb::table::work_areas().current();
  CompanyCache& c = company_cache();
  // Both lists are replaced before the work area is checked, so a call without one leaves empty
  // lists and not the previous company's data.
  c.fields = xb::make_array();
  c.signatures = xb::make_array();
  if (!a) return;
  for (std::size_t i = 0; i < a->fields().size(); ++i) {
    xb::Value v = a->get(static_cast<int>(i));
    if (v.is_string()) v = xb::Value(trim(v.str()));
    c.fields->items.push_back(xb::Value(xb::make_array({xb::Value(a->fields()[i].name), v})));
  }
  // This has to follow the loop above, because X_SOCDATA reads the field list just built. A
  // missing field becomes an empty text, so there are always three pairs.
  for (int n = 1; n <= 3; ++n) {
    c.signatures->items.push_back(xb::Value(xb::make_array(
        {xb::Value(text_of(X_SOCDATA("TIT" + std::to_string(n)))), xb::Value(text_of(X_SOCDATA("NAME" + std::to_string(n))))})));
  }
}

std::string X_SOCPROG() { return company_cache().owner; }

xb::Value X_SOCDATA(std::string_view name) {
  const std::string key = name.empty() ? std::string("SH_NAME") : xb::upper_name(name);
  const xb::ArrayPtr& f = company_cache().fields;
  if (!f) return xb::Value("");
  for (const xb::Value& item : f->items) {
    if (item.is_array() && item.arr().at1(1).str_or() == key) return item.arr().at1(2);
  }
  return xb::Value("");
}

void X_WRITE_XS(std::string_view item, const xb::Value& value) {
  CompanyCache& c = company_cache();
  // True when item is a beginning of the full name, in any letter case. The order of the tests
  // below decides short names: "xSoc" picks xSocProg, while "xSocF" reaches xSocFunctii. An empty
  // item matches nothing.
  auto is = [&](std::string_view full) {
    return !item.empty() && item.size() <= full.size() && xb::iequals(full.substr(0, item.size()), item);
  };
  if (is("xSocProg")) {
    c.owner = value.str_or();
  } else if (is("xSocObj")) {
    // A value that is not an array empties the list, so the readers find an array here after a
    // write.
    c.fields = value.is_array() ? value.array() : xb::make_array();
  } else if (is("xSocFunctii")) {
    c.signatures = value.is_array() ? value.array() : xb::make_array();
  } else if (is("xOpt")) {
    c.options = value;
  }
}

std::string X_SOCADRESA(int width) {
  width = std::max(width, 20);
  auto field = [](const char* name) { return text_of(X_SOCDATA(name)); };
  const std::string locality = field("LOCALITATE");
  const std::string county = field("JUDET");
  const std::string sector = field("SECTOR");
  const std::string street = field("STRADA");
  const std::string number = field("NR");
  const std::string block = field("BLOC");
  const std::string stair = field("SCARA");
  const std::string flat = field("AP");
  const std::string postal = field("COD_POSTAL");

  std::string county_part;
  // A sector takes the place of the county; the two are never printed together.
  if (!sector.empty()) {
    county_part = ",sec." + sector;
  } else if (!county.empty()) {
    county_part = ",jud." + county;
  }
  std::string street_part;
  if (!street.empty()) street_part += ",str." + street;
  if (!number.empty()) street_part += ",nr." + number;
  std::string block_part;
  if (block.empty() && stair.empty() && flat.empty()) {
  } else if (block.empty() && stair.empty()) {
    block_part = ",ap." + flat;
  } else if (block.empty()) {
    block_part = ",sc." + stair + "/" + flat;
  } else {
    block_part = ",bl." + block + "/" + stair + "/" + flat;
  }
  // No postal code, no dash before the locality.
  const std::string postal_part = postal.empty() ? std::string() : postal + "-";

  const std::size_t w = static_cast<std::size_t>(width);
  // The locality opens the count because it is printed in every case. The parts are then tried by
  // importance, not in print order. With width 20, a locality of 9 and ",jud.Cluj" (9) make 18, so
  // a street part of 10 is left out.
  std::size_t length = locality.size();
  auto take = [&](const std::string& part) {
    if (length + part.size() > w) return false;
    length += part.size();
    return true;
  };
  const bool with_county = take(county_part);
  const bool with_street = take(street_part);
  // A block means nothing without its street, so it is tried only when the street part was taken.
  // A part that fails adds nothing to the length, so a shorter later one can still fit.
  const bool with_block = with_street && take(block_part);
  const bool with_postal = take(postal_part);
  return (with_postal ? postal_part : "") + locality + (with_street ? street_part : "") +
         (with_block ? block_part : "") + (with_county ? county_part : "");
}

std::string X_SEMNATURA(std::string_view codes_in, int width_in, int line) {
  // A negative width becomes 0 first, since the cast would turn it into a huge unsigned number and
  // every column would seem to fit.
  const std::size_t width = static_cast<std::size_t>(std::max(width_in, 0));
  const bool owner = data_company_is_owner();
  const std::string verified = "Verificat,";
  const std::string made = "Intocmit cu " + program_item(2) + " " + program_item(3) + ",";
  struct Column {
    char code;
    std::string title, name;
    std::size_t width;
  };
  std::vector<Column> cols;
  for (char c : codes_in) {
    Column col{c, "", "", 0};
    if (c >= '1' && c <= '3') {
      col.title = text_of(pair_item(static_cast<std::size_t>(c - '0'), 1));
      col.name = text_of(pair_item(static_cast<std::size_t>(c - '0'), 2));
    } else if (c == 'V') {
      col.title = verified;
    } else if (c == 'I') {
      col.title = made;
      // The owner is named under this column only when the data belong to another company.
      if (!owner) col.name = X_SOCPROG();
    } else {
      continue;
    }
    col.width = std::max(col.title.size(), col.name.size());
    cols.push_back(col);
  }
  // Counts the columns plus one blank between neighbours: widths 10 and 12 need 23.
  auto needed = [&] {
    std::size_t sum = 0;
    for (const Column& c : cols) sum += c.width;
    return sum + (cols.empty() ? 0 : cols.size() - 1);
  };
  // Column "I" is not in the list, so it stays even when it alone is too wide. The std::string
  // keeps the literal's closing zero character out of the loop.
  for (char drop : std::string("123V")) {
    if (width >= needed()) break;
    cols.erase(std::remove_if(cols.begin(), cols.end(), [&](const Column& c) { return c.code == drop; }), cols.end());
  }
  if (cols.empty()) return {};
  if (line == 0) {
    if (owner) return {};
    const std::string text = "Intocmit de " + X_SOCPROG();
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
  }
  std::size_t sum = 0;
  for (const Column& c : cols) sum += c.width;
  const std::size_t n = cols.size();
  const std::size_t spare = width > sum ? width - sum : 0;
  std::size_t gap = 1;
  std::size_t lead = 0;
  // Spare blanks are shared over the gaps and both margins, and the remainder goes to the left
  // margin. Two columns with 32 spare blanks get a gap of 10 and a lead of 10 + 2 = 12. The right
  // margin is not written out.
  if (spare >= n + 1) {
    gap = spare / (n + 1);
    lead = gap + (spare - gap * (n + 1));
  } else if (spare == n) {
    lead = 1;
  }
  std::string out(lead, ' ');
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += std::string(gap, ' ');
    out += centred(line == 1 ? cols[i].title : cols[i].name, cols[i].width);
  }
  return out;
}

void register_company_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("BLD_XSOCOBJ", [](Args&) -> Value {
    BLD_XSOCOBJ();
    return Value(company_cache().fields);
  });
  r.add("H_STATID", [](Args&) -> Value { return Value(H_STATID()); });
  r.add("X_SOCPROG", [](Args&) -> Value { return Value(X_SOCPROG()); }, xb::Purity::Pure);
  r.add("X_SOCDATA", [](Args& a) -> Value { return X_SOCDATA(a.str(0)); }, xb::Purity::Pure);
  r.add("X_WRITE_XS", [](Args& a) -> Value {
    X_WRITE_XS(a.str(0), a[1]);
    return Value();
  });
  r.add("X_SOCADRESA", [](Args& a) -> Value { return Value(X_SOCADRESA(static_cast<int>(a.integer(0, 999)))); },
        xb::Purity::Pure);
  r.add("X_SEMNATURA", [](Args& a) -> Value {
    return Value(X_SEMNATURA(a.str(0), static_cast<int>(a.integer(1, 80)), static_cast<int>(a.integer(2, 1))));
  }, xb::Purity::Pure);
}

}  // namespace services
