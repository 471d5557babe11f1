// Jobs for a named CUPS queue. A printer type whose initialisation string
// begins with a system prefix (ESC "DOS", ESC "WIN", ESC "WIS") followed by
// a name section ESC "p" NAME 0 sends its jobs to the CUPS queue NAME: the
// job is written to a spool file of its own and handed to
// `lp -d NAME -t TITLE` (argument vector, LC_ALL=C) when it ends. DOS jobs
// go raw (`-o raw`); WIN and WIS jobs go as text converted from CP852 to
// UTF-8, so that the queue's filters render them, with the page layout the
// dialog chose as job options (text_job_options). The prefix and the name
// section are never written to the output.
//
// A queue that is not enabled and accepting, and an `lp` that fails, go
// through the printer question (Reluare tries again, Abandon gives up with
// "Listare nereusita: lp -d NAME (cod n) !").
#pragma once

#include <string>
#include <vector>

#include "print/page_layout.h"

namespace print::detail {

struct QueueJob {
  std::string queue;
  std::string system;
  std::string spool;  // the file the job is written to
  std::string title;
  std::vector<std::string> options;  // each goes after "-o" (text jobs)
};

// The layout of a text job for the queue's text filter: characters and
// lines per inch, the orientation of the paper (landscape when the sheet
// is wider than long; none for continuous paper), no margins of the
// filter's own (the list carries its margins) and long lines cut, never
// wrapped (a wrapped line would break the boxes and the page count).
std::vector<std::string> text_job_options(int cpi, int lpi, const PaperSize& paper);

// Whether a named queue is ready, asking the printer question while it is
// not; false when the user abandons.
bool queue_ready(const std::string& queue);
// A fresh spool file for a queue job, created empty (mode 0600) at a name
// nobody can foresee in the temporary directory; its name ("" when none
// could be made).
std::string queue_spool_name();
// Hands the spool file to the queue (nothing when `abandoned`), through the
// printer question on failure; the spool file is removed.
void send_queue_job(const QueueJob& job, bool abandoned);
// The printer question (printer_question.cc); true for " Reluare ".
bool ask_printer(bool with_retry);

}  // namespace print::detail
