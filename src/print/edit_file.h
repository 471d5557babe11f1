// H_EDITFILE: a text file edited in a full-screen memo window, saved so
// that no save destroys the old file and no station silently overwrites
// another's save.
//
// H_EDITFILE(file, title, line length, page length, flags):
//   - The file is read whole. A file that cannot be read (missing, a
//     directory, a device, no read right) opens no window: "Eroare DOS
//     <code> ptr. fisierul <NAME>" on the help row, false.
//   - The window: rows 1 to the last but one, mode "E", every TAB byte kept,
//     no word wrap, overwrite (Ins switches to inserting). Esc leaves with
//     false and writes nothing.
//   - Ctrl W saves: an unchanged text writes nothing (the file keeps its
//     bytes and date); a text of more than 60000 characters is refused
//     ("Text prea lung, modificare nereusita !"). Otherwise the file is
//     opened, write-locked (fcntl, the lock retries of the program) and its
//     identity (device, inode, size, modification time; and the path still
//     naming that inode) compared with the one read with the text: a file
//     another station saved meanwhile gives "Modificari de alt utilizator.
//     MODIFICARE ABANDONATA !"; an unchanged one is replaced by way of a
//     temporary file beside it (memo_write: the old file intact on any
//     failure, its rights kept), else "Eroare scriere fisier, modificare
//     nereusita !". After every refusal the window opens again on the
//     user's text, so nothing typed is lost.
//   - A file whose line ends were all a lone LF is written with LF, one
//     whose line ends were all a lone CR with CR, any other with CR LF.
//   - Flags "P" or "L": Alt L prints the text being edited (X_LIST with the
//     text printing of the viewer).
#pragma once

#include <optional>
#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace print {

struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  long long size = 0;
  long long mtime_ns = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class EditSave { kSaved, kUnchanged, kTooLong, kChangedMeanwhile, kWriteFailed };

inline constexpr std::size_t kEditFileMaxLength = 60000;

// The file's bytes and identity, or the DOS-style error code.
struct ReadFile {
  std::string bytes;
  FileIdentity identity;
  int error = 0;
};
ReadFile read_for_edit(const std::string& path);

// Saves `text` (already in the file's line-end style) over `path` read as
// `original` with `identity`; `identity` becomes the new file's on success.
EditSave save_edited_file(const std::string& path, const std::string& original, FileIdentity& identity,
                          const std::string& text);

// The edited text (CR LF between lines) in the line-end style of the file's
// original bytes.
std::string in_file_style(const std::string& original, const std::string& edited);

// What a save of the window's text writes over a file read as `original`:
// nothing when the text is the one the file opened as, else the text in the
// file's line-end style.
std::optional<std::string> edited_file_bytes(const std::string& original, const std::string& edited);

bool H_EDITFILE(const std::string& path, const xb::Value& title, const xb::Value& line_length,
                const xb::Value& page_length, const std::string& flags);

void register_edit_file_functions(xb::Registry& r);

}  // namespace print
