// File names as the program builds them: environment references at the
// head of a catalog path (%NAME%), separators translated for the operating
// system, absolute and true paths with ".." resolved, a check that a path is
// well formed, joining a directory and a name, the parts of a path, the path
// as the workstation tool sees it (drive letters), and file-name templates.
//
// Two flavours of path: the Windows one knows drive letters ("C:"), network
// names ("\\server") and "\" as separator; the Linux one has "/" and neither
// drives nor network names, and takes ":" as an ordinary name character. The
// program runs with the flavour of the machine (Linux); the Windows flavour
// serves the workstation tool's paths and is chosen by tests through
// PathSystem.
//
// Nothing here touches the disk except through PathSystem::current_dir.
// Malformed environment references end the program unless the caller asked
// for the soft form, which returns an error text instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// The path rules in force for the running runtime.
struct PathSystem {
  bool windows = false;
  char separator = '/';
  // Windows: the current drive ("C:") and the current directory of a drive,
  // without drive and leading separator ("" at the root).
  std::string current_drive;
  // The current directory of a drive ("" = the current drive), without its
  // leading separator; the runtime's current directory by default.
  std::function<std::string(std::string_view drive)> current_dir;
};

// The running runtime's rules: those of the machine unless a test set others.
PathSystem& path_system();
// Rules of the Windows flavour, for tests and the workstation tool.
PathSystem windows_path_system(std::string current_drive,
                               std::function<std::string(std::string_view drive)> current_dir);

// H_PATHVALID: true when the path is well formed; `depth` gets the number of
// name components after the root (".." counts -1), 0 when not well formed.
// Option "G" lets the file name hold the wildcards * and ?.
bool H_PATHVALID(std::string_view path, int* depth = nullptr, std::string_view options = {});

// H_MAPPATH: a leading %NAME% replaced by the environment variable's value,
// right-trimmed. With `soft`, a bad or undefined name leaves the path as it
// is and puts the message in `error`; without, it ends the program.
std::string H_MAPPATH(std::string_view path, bool soft = false, std::string* error = nullptr);
// H_TRPATH: "L" turns "\" into "/", "W" the reverse; "" the machine's way.
std::string H_TRPATH(std::string_view path, std::string_view target = {});
// H_OSPATH: H_MAPPATH, then separators for the machine.
std::string H_OSPATH(std::string_view path, bool soft = false, std::string* error = nullptr);
// H_ABSPATH: the absolute path (environment reference mapped).
std::string H_ABSPATH(std::string_view path);
// H_TRUEPATH: the absolute path with ".." resolved; a path that is not well
// formed ends the program ("Catalog eronat ...", code 2).
std::string H_TRUEPATH(std::string_view path);
// H_ADDPATH: the name under the directory; a name that begins with a
// separator or a drive stands alone. `trailing` adds a final separator.
std::string H_ADDPATH(std::string_view name, std::string_view dir, bool trailing = false);
// H_STPATH: the true path with the longest matching one-letter environment
// variable's directory replaced by its drive ("P:"), in the separators of
// the workstation's system (H_STOS). Only absolute directories map (their
// trailing separator ignored), case-sensitively and only at a component
// boundary: with P=/srv/data, "/srv/data" gives "P:\" and "/srv/database"
// stays. The directories need not exist.
std::string H_STPATH(std::string_view path);

// Parts of a path.
std::string H_DRIVE(std::string_view path);     // "X:" or ""
std::string H_FILENAME(std::string_view path);  // after the last separator
std::string H_FILEFNAME(std::string_view path); // file name without extension
std::string H_FILEEXT(std::string_view path);   // extension without the dot
std::string H_PATH(std::string_view path);      // the directory part of a valid path
bool H_RESOURCE(std::string_view path);         // a network name
bool H_VALFNAME(std::string_view name);         // usable as a plain file name
std::string H_ADDSL(std::string_view path);     // with one trailing separator
std::string H_CUTSL(std::string_view path);     // without one trailing separator
std::string H_ALLF();                           // the all-files mask
std::string H_DELTODIGIT(std::string_view text);
std::string H_ALIGNEXT(std::string_view name);

// X_FILERIGHT: a path longer than the width shortened from the left:
// "..." and its tail from the first separator within its last width - 4
// characters (without one, its last width - 3 characters).
std::string X_FILERIGHT(std::string_view path, int width);

// H_TRSFFNAME: the template with each placeholder replaced, in list order.
// No pairs: "cif" (the company's fiscal code from its first digit), "aaaa",
// "aa", "ll" (year and month of DATAAPPL) and "ss" (the workstation id).
using Substitutions = std::vector<std::pair<std::string, std::string>>;
std::string H_TRSFFNAME(std::string_view templ, const Substitutions& pairs);
// The same for a stored expression's argument: NIL or an empty array for
// the defaults; anything else that is not a list of text pairs ends the
// program.
std::string H_TRSFFNAME(std::string_view templ, const xb::Value& pairs);

// H_OS / H_STOS: the names of the operating system (H_OS, else OS) and of
// the workstation's (H_STOS); option "l" lowers, "u" raises the case.
std::string H_OS(std::string_view option = {});
std::string H_STOS(std::string_view option = {});

void register_path_functions(xb::Registry& r);

}  // namespace services
