/*
 * Decides whether a package's four files can be used: each part is found, opened and read through,
 * and the first failure is returned as text, or nothing when all pass. check_package empties the
 * program's error block for as long as it runs, so a damaged table raises an exception, which
 * check_package_part turns into the reason.
 */
#include "linux/package_check.h"

#include <vector>

#include "linux/package_files.h"
#include "linux/table_area.h"
#include "xbase/error.h"
#include "xbase/runtime.h"

namespace utility {

namespace {

// The fields a part must have as character fields.
std::vector<std::string> required_package_fields(char part) {
  std::vector<std::string> names;
  auto numbered = [&names](const char* prefix) {
    // Zero-padded to two digits: prefix "CP" gives CP01 to CP09, then CP10 to CP15.
    for (int i = 1; i <= 15; ++i) names.push_back(prefix + std::string(i < 10 ? "0" : "") + std::to_string(i));
  };
  switch (part) {
    case 'G':
      names = {"COD"};
      numbered("CP");
      break;
    case 'S':
      names = {"COD"};
      break;
    case 'R':
      names = {"CODS", "CODR"};
      numbered("C");
      names.push_back("TR");
      names.push_back("PRIM");
      break;
    default:
      names = {"CODS", "CODC"};
  }
  return names;
}

std::optional<std::string> check_package_part(const std::string& dir, const std::string& name, char part) {
  const std::string file = find_package_file(dir, name, part);
  if (file.empty()) return "fisier inexistent";
  try {
    TableArea area(file, "PKCHECK", true);
    if (!area.open()) return "fisierul nu se deschide";
    xb::table::WorkArea& t = area.table();
    for (const std::string& field : required_package_fields(part)) {
      const int i = t.field_index(field);
      if (i < 0) return "lipseste campul " + field;
      if (t.fields()[static_cast<std::size_t>(i)].type != 'C') return "campul " + field + " nu este de tip caracter";
    }
    // The values are thrown away. Reading each field of each record is what makes a damaged one
    // raise its error here, before a transfer has begun.
    for (t.go_top(); !t.eof(); t.skip(1)) {
      for (std::size_t i = 0; i < t.fields().size(); ++i) t.get(static_cast<int>(i));
    }
  } catch (const xb::ErrorException& e) {
    return e.error.description.empty() ? e.error.summary() : e.error.description;
  }
  return std::nullopt;
}

}  // namespace

// The old block is saved in previous_ before it is emptied, so the destructor puts back exactly
// what was there, also when an exception unwinds.
QuietTableErrors::QuietTableErrors() : previous_(xb::rt().error_block) { xb::rt().error_block = xb::Value(); }
QuietTableErrors::~QuietTableErrors() { xb::rt().error_block = previous_; }

std::optional<std::string> check_package(const std::string& dir, const std::string& name) {
  QuietTableErrors quiet;
  for (char part : kPackageParts) {
    if (std::optional<std::string> reason = check_package_part(dir, name, part)) {
      return kPackageErrorPrefix + package_file_name(name, part) + " - " + *reason;
    }
  }
  return std::nullopt;
}

}  // namespace utility
