// The destination of an export: what the destination dialog proposes and
// how it checks what is typed.
//
// A file is asked for a single export and for every XLS export, a
// directory for a selective XML or DBF export. Proposed, when the catalog
// has the export directory "bexp": for a file, that directory + the
// statement code (the group letter for a selective XLS export) + "." +
// "XML", "DBF" or "XLS"; for a directory, that directory without its final
// separator; otherwise blank.
#pragma once

#include <string>
#include <string_view>

namespace formula {

// "XML", "DBF" or "XLS" for the formats "XLSXML", "DBF" and "XLS".
std::string export_extension(std::string_view format);
// A directory is asked (selective XML or DBF).
bool asks_directory(std::string_view format, std::string_view mode);
// `name`: the statement code, or the group letter of a selective XLS run.
std::string proposed_destination(std::string_view format, std::string_view mode, std::string_view name);

// NUMEVALID: "" when the file is acceptable, else the message: "Cale de
// acces + nume fisier incorect !" (not well formed), "Nume fisier absent !"
// (no last component, or an existing directory), "Catalog inexistent !"
// (its directory missing), "Extensie fisier incorecta !" (an extension
// other than the format's).
std::string NUMEVALID(std::string_view path, std::string_view format);
// X_PATHVALID: "" when the directory exists, else "Catalog
// inexistent/neaccesibil !".
std::string X_PATHVALID(std::string_view path);
// X_PATH: the file manager's start directory: for an entry ending ".DBF"
// its directory, otherwise the entry as typed.
std::string X_PATH(std::string_view entry);

}  // namespace formula
