// The office program that converts the files we write (SpreadsheetML to
// XLS, Word XML through the word processor), started headless.
//
// The program is the one the environment variable VARMOLT_SOFFICE names,
// else "soffice" on PATH; it is started from an argument vector (no shell)
// in a process group of its own, with a private profile directory (two runs
// must never share one), and waited for in real time up to a bound, after
// which the whole group is killed. The program answers 0 even when it could
// not load the source, so success is the output file being there, written
// since the start; its standard error is kept for the message.
#pragma once

#include <string>

namespace platform {

struct OfficeConversion {
  std::string source;      // the file to convert
  std::string input_filter;  // --infilter, e.g. "MS Excel 2003 XML"
  std::string convert_to;  // --convert-to, e.g. "xls" or "xml:MS Word 2003 XML"
  std::string out_dir;     // where the program writes (must differ from the source's directory for "xml")
  std::string profile_dir; // the private user installation
  double timeout_seconds = 120;
};

struct OfficeResult {
  bool started = false;  // false: no program to start
  bool ok = false;       // the output file is there
  bool timed_out = false;
  std::string output;      // the output file's path
  std::string first_error; // the first non-empty line of its standard error
};

// The program to start: VARMOLT_SOFFICE, else "soffice".
std::string office_program();
// True when office_program() names something that can be started.
bool office_available();

OfficeResult run_office_conversion(const OfficeConversion& c);

// The conversions run by this process and the wall time they took, for
// measuring an export's share.
struct OfficeStats {
  int runs = 0;
  double seconds = 0;
};
const OfficeStats& office_stats();

}  // namespace platform
