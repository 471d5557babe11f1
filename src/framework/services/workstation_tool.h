// Requests to the workstation tool: a program on the user's workstation
// that watches the command directory (catalog entry `scat`) for command
// files and runs the batch file each names, so that programs start on the
// workstation although this program runs elsewhere.
//
// With name N, workstation id S, temporary directory T (entry `tmp`) and
// command directory C, a request writes T/NS.BAT (lines ending CR LF:
// "@echo off", "echo Ruleaza: " + title, "echo.", for a command holding
// "/wait" in any case "echo Asteptati ... nu inchideti fereastra de comanda
// !" and "echo.", the command, "", "echo " + marker + "%ERRORLEVEL% >" +
// result file) and then C/NS.CMD ("[RUN]", "MODE=/MIN", "DIRECTORY=",
// "EXE=" + batch file, "PARAMETERS="), paths as the workstation sees them
// (H_STPATH). Each file is written as NS.~~~ and renamed (10 tries half a
// second apart), so the tool never reads half a file. The marker N + S +
// "-" + "aaaa.ll.zz" + "-" + "hh:mm:ss" + ":" ties the result file T/NS.REZ
// to the request; its text after the marker, trimmed, is the result.
//
// The wait for the result looks once a second on the runtime's clock; a key
// shortens the second, Esc gives up ("Timpul disponibil pentru asteptare a
// epuizat !", as an elapsed limit does). A result file is read up to three
// times a second apart until it holds the marker and a whole line; else
// "Rularea porgramului extern nu a decurs corect !". The title's characters
// the workstation's command interpreter treats specially are escaped in the
// echo line ("^" before & | < > ^, "%" doubled); a CR or LF in the title or
// the command refuses the request before any file is written.
#pragma once

#include <optional>
#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

struct ToolRequest {
  std::string name;     // N
  std::string command;  // one line for the workstation's interpreter
  std::string title;
  std::optional<double> wait;  // seconds; none: until answered or Esc
};

// The text of the batch and command files (pure, for the tests).
std::string tool_batch_text(const std::string& title, const std::string& command, const std::string& marker,
                            const std::string& result_path);
std::string tool_command_text(const std::string& batch_path);
// The marker of a request made now by N on station S.
std::string tool_marker(const std::string& name, const std::string& station);

// True when the command ran and reported; `result` its code, or the
// failure text ("" when an old file could not be erased).
bool run_tool_request(const ToolRequest& r, std::string& result);

// The routines with their messages (shown as errors when asked).
bool H_RUNQUINDOR(const ToolRequest& r, std::string& result, bool show);
// Whether the file is on the workstation: the tool lists it with "dir".
bool H_STFILEEX(const std::string& name, const std::string& path, std::string& error, bool show);

void register_workstation_tool_functions(xb::Registry& r);

}  // namespace services
