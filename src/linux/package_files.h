// Statement packages: four tables in one directory named after the package
// (1 to 4 characters, upper case):
//   "B_" + name + "_G.DBF"  alias pgrs  groups          (structure of GRSD)
//   "B_" + name + "_S.DBF"  alias psit  statements      (of SITB)
//   "B_" + name + "_R.DBF"  alias pdrd  row descriptions (of DRDB)
//   "B_" + name + "_C.DBF"  alias pcor  correlations    (of CORB)
// No index files; read in record order. Files are made upper case and found
// without regard to case (packages written elsewhere).
//
//   X_NAMEVALID(name)   no forbidden character in the trimmed name (blank,
//                       quotes, ~ ^ * - + = | \ [ ] : ; < > , . ? /), and
//                       not empty.
//   GETPACK(dir)        the complete packages of a directory, {name padded to
//                       4, date of the _G file}, in name order.
//   CREATEPACK(dir, name, structures)  makes the four files empty, with the
//                       structures given (those of the open statement
//                       tables). Files of the name that exist already are
//                       first renamed to ".BAK" (an older one replaced), so
//                       nothing is lost; the caller asks before.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "xbase/date.h"
#include "xbase/table/dbf_format.h"

namespace utility {

// The four parts of a package, in the order of their letters.
inline constexpr std::array<char, 4> kPackageParts = {'G', 'S', 'R', 'C'};
inline constexpr std::array<const char*, 4> kPackageAliases = {"pgrs", "psit", "pdrd", "pcor"};
// The statement tables they mirror (catalog aliases).
inline constexpr std::array<const char*, 4> kDatabaseAliases = {"grsd", "sitb", "drdb", "corb"};

bool X_NAMEVALID(const std::string& name);

// "B_" + name + "_" + part + ".DBF" (the name trimmed).
std::string package_file_name(const std::string& name, char part);
// The existing file of a part in `dir` (case-insensitive match), or "".
std::string find_package_file(const std::string& dir, const std::string& name, char part);
// How many of the four files exist.
int package_parts_present(const std::string& dir, const std::string& name);

struct PackageListEntry {
  std::string name;  // padded to 4
  xb::Date date;     // of the _G file
};
std::vector<PackageListEntry> GETPACK(const std::string& dir);

// Creates the four files; the text of the failure, or nothing.
std::optional<std::string> CREATEPACK(const std::string& dir, const std::string& name,
                                      const std::array<std::vector<xb::dbf::Field>, 4>& structures);

}  // namespace utility
