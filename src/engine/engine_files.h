// The engine files the host declares: the PRIVATE array X_FISIERE of file
// entries, and the current file (X_INDEX, its position in X_FISIERE, and
// X_FIL, its catalog slot / work area; 0 = none).
//
// An entry is an array read by stored expressions too (x_fisiere[n,2]):
//   1 file code C2 ("" disables the entry)   2 plural name   3 singular name
//   4 field descriptors, NIL = not loaded    5 position of the period field
//   6 codes opened read-write with it (optional)
//   8 codes opened with it instead of the default set (optional)
//  10 level (optional)
// Entries may be shorter; the optional slots read as NIL past the end.
// Every routine that switches the current file puts it back on every path:
// hold a CurrentFileGuard.
#pragma once

#include <string>
#include <string_view>

#include "engine/field_ids.h"
#include "xbase/record_view.h"

namespace engine {

inline constexpr std::string_view kFilesVariable = "X_FISIERE";
inline constexpr std::string_view kIndexVariable = "X_INDEX";
inline constexpr std::string_view kSlotVariable = "X_FIL";

class FileEntry : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 5;

  // The entry the host declares for a file: {code, "", "", NIL, 0}.
  static FileEntry create(std::string code) {
    FileEntry e(make(kSlots));
    e.set(1, xb::Value(std::move(code)));
    e.set(2, xb::Value(std::string()));
    e.set(3, xb::Value(std::string()));
    e.set(5, xb::Value(0));
    return e;
  }

  std::string code() const { return text(1); }
  std::string plural() const { return text(2); }
  std::string singular() const { return text(3); }
  const xb::Value& descriptors() const { return slot(4); }
  bool loaded() const { return slot(4).is_array(); }
  int period_field() const { return static_cast<int>(number(5)); }
  const xb::Value& write_with() const { return slot(6); }
  const xb::Value& open_with() const { return slot(8); }
  const xb::Value& level() const { return slot(10); }
  const xb::Value& at(std::size_t n) const { return slot(n); }

  void set_names(std::string plural, std::string singular) {
    set(2, xb::Value(std::move(plural)));
    set(3, xb::Value(std::move(singular)));
  }
  void set_descriptors(xb::Value list) { set(4, std::move(list)); }
  void set_code(std::string code) { set(1, xb::Value(std::move(code))); }
};

// The number of entries of X_FISIERE (0 when it is not an array).
int file_count();
// Entry n (1-based); a view of nothing outside X_FISIERE.
FileEntry file_entry(int n);
// The codes of the entries, upper-cased, empty ones left out.
FileCodes declared_codes();

// SAL_FINDEX: the position of the entry whose code equals `code` exactly;
// 0 when none (an empty code finds nothing).
int find_file(std::string_view code);
// GET_XFISOBJ: slot n of the first entry whose code begins with `code`
// (right-trimmed when it is text); "" when none.
xb::Value file_slot_of(std::string_view code, int n);

// X_INDEX and X_FIL as numbers (0 when not numbers).
int current_file();
int current_slot();
// X_SETFIS: X_INDEX := n; X_FIL := the variable "fil_"+code, 0 when n is 0,
// the code is empty or the variable holds no number. Returns X_FIL.
int set_current_file(int n);
// The current file's entry and code ("" when none).
FileEntry current_entry();
std::string current_code();

// Puts X_INDEX (and with it X_FIL) back as they were when it was made.
class CurrentFileGuard {
 public:
  CurrentFileGuard();
  ~CurrentFileGuard();
  CurrentFileGuard(const CurrentFileGuard&) = delete;
  CurrentFileGuard& operator=(const CurrentFileGuard&) = delete;

 private:
  int index_;
  int slot_;
};

}  // namespace engine
