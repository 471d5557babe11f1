// The file manager (kind "d", a list window): the system's file picker. It
// lists the subdirectories and the matching files of one directory, lets
// the user walk up and down the tree and gives back the chosen path.
//
// The starting text (APARAM[4]) is a directory, optionally ending in a mask
// with "*" or "?" (lower-cased; matching ignores ASCII case). Empty: the
// current directory with the all-files mask; a malformed text: the same; a
// well-formed one naming a missing or unreadable directory shows only "..".
// Entries: ".." first below the root, then the directories, then the
// matching files, each group by the upper-cased extension-aligned name (then
// the upper-cased name, then the raw bytes). Links to directories are
// directories (".." goes back the way the user came); a dangling link is a
// file of size 0. Names are bytes: the chosen path keeps them exactly; a
// name in valid UTF-8 is shown in code page 852, any other byte for byte.
// The current directory of the process never changes.
//
// Keys: Enter (or a double click, or the "Enter" button) on a directory
// enters it; on a file, and Ctrl Enter, Alt Enter or "Alege" on any entry,
// chooses it: APARAM[5] := directory + name and the run ends with true. Esc
// ends with false. Enter with no entries gives the invalid-key signal.
#pragma once

#include <string>

#include "framework/ui/records.h"
#include "xbase/registry.h"

namespace ui {

// The state of a file manager: a list state plus the asked-for text, the
// choice and the extra-element flag.
class FileManagerState : public xb::RecordView {
 public:
  using RecordView::RecordView;
  std::string asked() const { return text(4); }
  std::string chosen() const { return text(5); }
  void set_chosen(std::string s) { set(5, Value(std::move(s))); }
  bool extra_element() const { return flag(6); }
};

Value H_NEWFILEMAN(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& state);
// H_FILEMAN: runs a file manager as a pop-up (palette "*"); the chosen path,
// or "" when refused.
std::string H_FILEMAN(const Value& top, const Value& left, const Value& bottom, const std::string& path);
// H_RESCANFMAN: reads the directory again, repaints the list and the title.
void H_RESCANFMAN(const Value& w);

// The text a file name is shown as: code page 852 for valid UTF-8, else the
// bytes themselves.
std::string shown_name(const std::string& name);

void register_file_manager_functions(xb::Registry& r);

}  // namespace ui
