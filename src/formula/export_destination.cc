/*
 * Proposes a destination for an export and checks the one typed. The format and the mode decide
 * whether a file or a directory is meant, and the proposal starts from the catalog's "bexp"
 * directory. The two validators return a message for the user, with the empty string meaning
 * acceptance.
 */
#include "formula/export_destination.h"

#include "framework/services/catalog.h"
#include "framework/services/paths.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include <cctype>
#include <optional>

namespace formula {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Slot 0 means the catalog does not know the name; that and a missing entry both give an empty
// string, which leaves the proposal blank.
std::string export_directory() {
  const int slot = services::slot_of("bexp");
  if (!slot) return {};
  const std::optional<services::CatalogEntry> e = services::catalog_entry(slot);
  return e ? e->path : std::string();
}

}  // namespace

std::string export_extension(std::string_view format) {
  return format == "DBF" ? "DBF" : format == "XLS" ? "XLS" : "XML";
}

bool asks_directory(std::string_view format, std::string_view mode) { return mode == "S" && format != "XLS"; }

std::string proposed_destination(std::string_view format, std::string_view mode, std::string_view name) {
  const std::string dir = export_directory();
  if (dir.empty()) return {};
  if (asks_directory(format, mode)) return services::H_CUTSL(dir);
  // The name is trimmed because codes may carry trailing blanks: "B1  " with format "DBF" gives
  // "B1.DBF" in the export directory.
  return services::H_ADDPATH(xb::trim(name) + "." + export_extension(format), dir);
}

// The first failing check decides the message. A bare file name skips the directory check, and a
// name without an extension passes, because the export adds one. The extension is compared in
// upper case, so "a.xml" is accepted for "XLSXML".
std::string NUMEVALID(std::string_view path_in, std::string_view format) {
  const std::string path = xb::trim(path_in);
  if (path.empty() || !services::H_PATHVALID(path)) return "Cale de acces + nume fisier incorect !";
  xb::FileSystem& fs = xb::rt().fs();
  if (services::H_FILENAME(path).empty() || fs.is_dir(path)) return "Nume fisier absent !";
  const std::string dir = services::H_PATH(path);
  if (!dir.empty() && !fs.is_dir(dir)) return "Catalog inexistent !";
  const std::string ext = services::H_FILEEXT(path);
  if (!ext.empty() && upper(ext) != export_extension(format)) return "Extensie fisier incorecta !";
  return {};
}

std::string X_PATHVALID(std::string_view path_in) {
  const std::string path = xb::trim(path_in);
  if (path.empty() || !services::H_PATHVALID(path) || !xb::rt().fs().is_dir(path)) {
    return "Catalog inexistent/neaccesibil !";
  }
  return {};
}

std::string X_PATH(std::string_view entry) {
  const std::string path = xb::trim(entry);
  if (upper(path).ends_with(".DBF")) return services::H_PATH(path);
  return path;
}

}  // namespace formula
