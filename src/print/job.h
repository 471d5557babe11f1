// The device layer of a print job: one job at a time per workstation, from
// H_BEGPRINT to H_ENDPRINT, writing through the runtime's printer device
// (xbase/io/printer.h).
//
// Order of use: fill the print object (H_NEWPRINT, then the print dialog or
// the caller), then run_job(object, body): H_BEGPRINT, the body inside a
// protected block, H_ENDPRINT always. The body starts every page with
// H_NEWPG (at least once, for the first page), positions with the printer
// device (or DEVPOS) and writes with H_PDEVOUT. The body is interrupted by
// a break (xb::Break) when the user presses Esc between pages, when the
// page range ends, or when the printer is abandoned; run_job catches it and
// still ends the job, so the destination is closed and catalogued with the
// pages printed so far.
//
// Destinations: "D" a disk list: <directory of `lst`><code>.LST, catalogued
// in `lst` (INLIST) when it opens and when it closes; "P" the device name
// (H_PDEVICE): the `prn` catalog path ("PRN" without one) with its pattern,
// or a "|command" used as written. A spool list (extension LST) is written
// under "~~~" and renamed at the end. A print command whose exit status is
// not 0 is reported after the job: "Listare nereusita: <command> (cod n) !".
//
// Printer status: 0 normal, 1 stop without the final eject, 10 abort output
// (the printer question answered Abandon).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "print/print_object.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace print {

// H_BEGPRINT: true when the destination is open and the job has begun.
// False with nothing left open when a job is already current, the printer
// is not ready, the spool directory is missing or the open was abandoned.
bool H_BEGPRINT(PrintObject& o);
// H_ENDPRINT: final eject (unless a disk list or an aborted output), close,
// catalogue or rename, reset the page range and counters, restore the
// caller's printer settings and bottom row.
void H_ENDPRINT(PrintObject& o);
// H_NEWPG: true when a new page was begun, false when `lines` still fit.
// `lines` NIL: always a new page. `titles` true prints the titles. `flags`:
// a text of the letters C (code), D (date), P (page); false: no header;
// anything else: "CDP". May break (Esc, end of the page range).
bool H_NEWPG(PrintObject& o, const xb::Value& lines = {}, bool titles = false, const xb::Value& flags = {});
// H_EJECT: ends the page by the eject mode (slot 24).
void H_EJECT(PrintObject& o);
// H_PDEVOUT: writes at the print position; a text unless `raw` goes through
// the markup of the current print object. A break passes through.
void H_PDEVOUT(const xb::Value& value, const std::string& picture = {}, bool raw = false);
// H_PDEVICE: see the header comment; `new_name` "-" forgets the name held.
// `mode` NIL or "<": the "~~~" name for a spool list; ">": the final name.
std::string H_PDEVICE(const xb::Value& new_name, const xb::Value& mode, const std::optional<PrintObject>& o);
std::string H_NULPRN();
// H_PRNSTATUS: the previous status; a number sets it.
int H_PRNSTATUS(const xb::Value& status = {});
// H_PRINTTEST: true when printing may go on (see printer_test.cc).
bool H_PRINTTEST(bool forced);
void H_PRINTWCB(PrintObject& o);
std::string H_PRINISEQ(const PrintObject& o);
int H_PGOFFSET(const PrintObject& o);
// H_STESCSECV: the emphasis flag of the section the name begins with
// ("titl", "capt", "grtitl", "grval", "sfgr"); no name: all on.
void H_STESCSECV(const xb::Value& name = {}, bool flag = true);
// H_ESCSECV: a bold toggle at a section's start ("..._inc") or end
// ("..._sf") marker; the print position is kept.
void H_ESCSECV(PrintObject& o, const std::string& marker);
// H_TEXTATTR: "B", "I", "U" toggle bold, italic, underline; "F" + digit
// selects a font, "F" alone the default one; the print position is kept.
void H_TEXTATTR(const std::string& attribute);

// The current print object, if a job is running.
std::optional<PrintObject> current_print();

// H_BEGPRINT, the body in a protected block, H_ENDPRINT. False when the job
// could not begin (the body did not run).
bool run_job(PrintObject& o, const std::function<void()>& body);

// The file-name pattern of the `prn` catalog path, for a list code, the
// time of day (seconds), a date, the workstation id and the application
// code (pure; see H_PDEVICE).
std::string device_pattern(const std::string& file_name, const std::string& code, double seconds,
                           const xb::Value& date, const std::string& station, const std::string& appl);

// The answer to a printer error that may be retried (installed in the
// error handler): the forced printer test; false sets the status to 10.
bool printer_error_answer();

// Installs the printer error answer and the end hook that closes the print
// file, on the running runtime.
void install_print_hooks();

void register_job_functions(xb::Registry& r);

}  // namespace print
