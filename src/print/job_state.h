// The module state of the device layer, shared by the job routines
// (job.cc), the page routines (page.cc) and the printer test
// (printer_test.cc). Not for use outside src/print.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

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

}  // namespace print::detail
