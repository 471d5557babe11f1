// The module state of the device layer, shared by the job routines
// (job.cc), the page routines (page.cc) and the printer test
// (printer_test.cc). Not for use outside src/print.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/guards.h"
#include "print/cups_queue.h"
#include "print/print_object.h"
#include "xbase/runtime.h"
#include "xbase/value.h"

namespace print::detail {

inline constexpr const char* kSections[] = {"grtitl", "grval", "titl", "capt", "sfgr"};

struct JobState {
  xb::ArrayPtr current;                 // the current print object
  std::optional<std::string> device;    // the device name held for the job
  int status = 0;                       // 0 normal, 1 no final eject, 10 abort
  std::array<bool, 5> emphasis{true, true, true, true, true};  // by kSections
  // What the job changed and gives back at its end.
  bool saved_printer_on = false;
  std::string saved_printfile;
  std::string saved_device;
  std::unique_ptr<ui::BottomRowKeeper> bottom_row;
  std::optional<QueueJob> queue;        // a job for a named CUPS queue
};

inline JobState& job_state() { return xb::rt().state<JobState>(); }

// The index in kSections of the section a name begins with, or -1.
int section_of(std::string_view name);

// The disk list of a print object: <directory of `lst`><code>.LST.
std::string disk_list_name(const PrintObject& o);

// Opens a name on the printer device (the print file); false when the open
// failed and the printer question was answered Abandon.
bool open_destination(const std::string& name);

// Page pieces shared by H_NEWPG and text printing (page.cc).
// Esc next in the keyboard: "Listare intrerupta !" two rows down, the
// warning, and a break. Other keys are left where they are.
void break_on_escape();
// The header's page pieces of the letters C (code), D (date), P (page), in
// that order.
std::vector<std::string> header_pieces(const PrintObject& o, const std::string& letters);
// The header (text or array of lines) with the pieces at its right
// (page_header_line).
void print_header(const PrintObject& o, const std::vector<std::string>& pieces);
// A title block's text centred in the width, on a new row.
void print_title(PrintObject& o, const xb::Value& block);
// A new row at the page's left margin.
void new_row(const PrintObject& o);

}  // namespace print::detail
