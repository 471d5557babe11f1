/*
 * Starts a command on the user's workstation by exchanging files in two catalog directories, and
 * uses that to test whether a file exists there. run_tool_request clears leftovers, writes the
 * batch file and then the command file, waits for the result file and reads the exit code behind a
 * marker. stfileex builds on it with a directory listing redirected to a text file, which it
 * searches for the name. File names are built from the request name and the station id, so
 * requests sharing both also share their files. The registered functions pass results and error
 * texts back through their arguments.
 */
#include "framework/services/workstation_tool.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "framework/services/app_records.h"
#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/locking.h"
#include "framework/services/paths.h"
#include "framework/services/station.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/term/term.h"

namespace services {

using xb::Value;

namespace {

constexpr const char* kTimeOut = "Timpul disponibil pentru asteptare a epuizat !";
constexpr const char* kBadRun = "Rularea porgramului extern nu a decurs corect !";
constexpr const char* kNoBatch = "Generare fisier comanda nereusita !";
constexpr const char* kNoCommand = "Generare fisier comanda Quindor nereusita !";
constexpr int kEsc = 27;
constexpr int kRenameTries = 10;

bool tool_has_line_end(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened gives an empty string, which read_result takes as a missing marker.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The directory of a catalog entry, or nothing when the entry is missing.
std::optional<std::string> entry_dir(const char* alias) {
  const int slot = slot_of(alias);
  if (slot == 0) return std::nullopt;
  const std::optional<CatalogEntry> e = catalog_entry(slot);
  if (!e) return std::nullopt;
  // An empty catalog path stands for the current directory.
  return H_CUTSL(H_ABSPATH(e->path.empty() ? std::string(".") : e->path));
}

std::string under(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// Writes the text under the ".~~~" name and renames it; true when the file
// is there afterwards.
bool write_renamed(const std::string& dir, const std::string& stem, const std::string& ext, const std::string& text) {
  // The temporary file sits in the same directory as the final one, so the rename stays within one
  // file system and the name appears with its full content.
  const std::string temp = under(dir, stem + ".~~~");
  const std::string final_name = under(dir, stem + ext);
  {
    // The inner scope closes the stream before the rename is tried.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) return false;
  }
  // Ten failed tries cost about 5 seconds (10 times 0.5) before the temporary file is dropped.
  for (int i = 0; i < kRenameTries; ++i) {
    if (std::rename(temp.c_str(), final_name.c_str()) == 0) return true;
    xb::rt().clock().sleep(0.5);
  }
  H_SAFEERASE(temp);
  return exists(final_name);
}

// The caret escapes of the workstation's command interpreter for a text
// that is only shown.
std::string shown_only(const std::string& text) {
  // For example, "50% & more" becomes "50%% ^& more", which the interpreter echoes as the original
  // text.
  std::string out;
  for (char c : text) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (c == '&' || c == '|' || c == '<' || c == '>' || c == '^') out += '^';
    out += c;
  }
  return out;
}

// Waits for the result file; true when it is there.
bool wait_for(const std::string& path, const std::optional<double>& limit, bool& timed_out) {
  xb::Clock& clock = xb::rt().clock();
  const double start = clock.monotonic();
  for (;;) {
    // Existence is tested before the limit, so a file that arrives during the last pause still
    // counts.
    if (exists(path)) return true;
    if (limit && clock.monotonic() - start >= *limit) {
      timed_out = true;
      return false;
    }
    double second = 1.0;
    // The last pause is cut to the time left: a limit of 2.5 gives pauses of about 1, 1 and 0.5
    // seconds. The floor of 0.01 below keeps the argument above zero when the limit runs out
    // between two clock readings.
    if (limit) second = std::min(second, *limit - (clock.monotonic() - start));
    if (xb::keyboard().inkey(std::max(second, 0.01)) == kEsc) {
      timed_out = true;
      return false;
    }
  }
}

// The result after the marker, when the file holds the marker and a whole
// line.
std::optional<std::string> read_result(const std::string& path, const std::string& marker) {
  // The marker must open the file, so a result carrying another request's marker is not accepted.
  const std::string text = read_all(path);
  if (text.compare(0, marker.size(), marker) != 0) return std::nullopt;
  const std::size_t end = text.find_first_of("\r\n", marker.size());
  // Without a line end the file may still be half written; the caller reads it again. Marker + "0
  // \r\n" gives "0".
  if (end == std::string::npos) return std::nullopt;
  return std::string(trimmed(text.substr(marker.size(), end - marker.size())));
}

}  // namespace

std::string tool_marker(const std::string& name, const std::string& station) {
  xb::Clock& clock = xb::rt().clock();
  const std::string d = xb::dtos(clock.today());
  // The eight digits from dtos are cut 4, 2 and 2 into year, month and day.
  return name + station + "-" + d.substr(0, 4) + "." + d.substr(4, 2) + "." + d.substr(6, 2) + "-" +
         xb::time_text(clock.seconds()) + ":";
}

std::string tool_batch_text(const std::string& title, const std::string& command, const std::string& marker,
                            const std::string& result_path) {
  std::string t = "@echo off\r\n";
  t += "echo Ruleaza: " + shown_only(title) + "\r\n";
  t += "echo.\r\n";
  if (ui::lower(command).find("/wait") != std::string::npos) {
    t += "echo Asteptati ... nu inchideti fereastra de comanda !\r\n";
    t += "echo.\r\n";
  }
  // The command goes in unescaped, unlike the title: stfileex needs its ">" to redirect.
  t += command + "\r\n";
  t += "\r\n";
  // The interpreter expands %ERRORLEVEL% when it reaches this line, giving the code the command
  // left. The space before ">" lands in the file, and read_result trims it.
  t += "echo " + marker + "%ERRORLEVEL% >" + result_path + "\r\n";
  return t;
}

std::string tool_command_text(const std::string& batch_path) {
  return "[RUN]\r\nMODE=/MIN\r\nDIRECTORY=\r\nEXE=" + batch_path + "\r\nPARAMETERS=\r\n";
}

bool run_tool_request(const ToolRequest& r, std::string& result) {
  result.clear();
  const std::optional<std::string> c = entry_dir("scat");
  if (!c) {
    result = "scat -nedefinit in Catalogul fisierelor !";
    return false;
  }
  const std::optional<std::string> t = entry_dir("tmp");
  if (!t) {
    result = "tmp -nedefinit in Catalogul fisierelor !";
    return false;
  }
  // A line end in either text would add lines of its own to the batch file.
  if (tool_has_line_end(r.title) || tool_has_line_end(r.command)) {
    result = kNoBatch;
    return false;
  }
  const std::string stem = r.name + H_STATID();
  const std::string rez = under(*t, stem + ".REZ");
  const std::string bat = under(*t, stem + ".BAT");
  // A leftover result file would end the wait at once, so old files go before anything is written.
  // When one cannot be erased, `result` stays empty and H_RUNQUINDOR shows no message.
  for (const std::string& old : {rez, bat, under(*t, stem + ".~~~"), under(*c, stem + ".~~~")}) {
    if (!H_SAFEERASE(old)) return false;
  }
  const std::string marker = tool_marker(r.name, H_STATID());
  bool ok = false;
  // The batch file must be in place before the command file, because the command file is what
  // makes the tool start it.
  if (!write_renamed(*t, stem, ".BAT", tool_batch_text(r.title, r.command, marker, H_STPATH(rez)))) {
    result = kNoBatch;
  } else if (!write_renamed(*c, stem, ".CMD", tool_command_text(H_STPATH(bat)))) {
    result = kNoCommand;
  } else {
    bool timed_out = false;
    if (wait_for(rez, r.wait, timed_out)) {
      // The result file can exist before its line is complete, so it is read up to three times,
      // with at most 2 seconds of pauses in all.
      for (int read = 0; read < 3; ++read) {
        if (read > 0) xb::rt().clock().sleep(1.0);
        if (std::optional<std::string> code = read_result(rez, marker)) {
          result = *code;
          // True means that the command reported, not that it succeeded: a code of "1" also ends
          // here, and the caller finds it in `result`.
          ok = true;
          break;
        }
      }
    }
    if (!ok) result = timed_out ? kTimeOut : kBadRun;
  }
  H_SAFEERASE(rez);
  H_SAFEERASE(bat);
  return ok;
}

bool H_RUNQUINDOR(const ToolRequest& r, std::string& result, bool show) {
  const bool ok = run_tool_request(r, result);
  if (!ok && show && !result.empty()) ui::H_MESERR(result, 0);
  return ok;
}

namespace {

// The name part of a workstation path.
std::string name_part(const std::string& path) {
  // Both "C:\data\a.txt" and "C:a.txt" give "a.txt".
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whole lines are compared with case ignored. "a.txt\r\nB.TXT" is cut into "a.txt", "" and
// "B.TXT": the pair CR LF yields an empty piece, and the last line needs no line end.
bool listed(const std::string& list, const std::string& name) {
  const std::string wanted = ui::lower(name);
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find_first_of("\r\n", at);
    if (end == std::string::npos) end = list.size();
    if (ui::lower(trimmed(list.substr(at, end - at))) == wanted) return true;
    at = end + 1;
  }
  return false;
}

bool stfileex(const std::string& name, const std::string& path, std::string& error) {
  for (char ch : path) {
    // The path is placed between quotes in the command, so a quote or control character is
    // refused. The cast keeps bytes above 127 from counting as negative and thus as below 32.
    if (ch == '"' || static_cast<unsigned char>(ch) < 32) {
      error = "Verificare nereusita " + path + " !";
      return false;
    }
  }
  const std::optional<std::string> t = entry_dir("tmp");
  if (!t) {
    error = "tmp -nedefinit in Catalogul fisierelor !";
    return false;
  }
  const std::string list = under(*t, "DIR_" + H_STATID() + ".TXT");
  // An old listing would otherwise answer for this request.
  if (!H_SAFEERASE(list)) {
    error = "Verificare nereusita " + path + " !";
    return false;
  }
  // No wait limit is set, so the request lasts until the tool answers or Esc is pressed.
  ToolRequest r;
  r.name = name;
  r.command = "dir \"" + path + "\" /b >" + H_STPATH(list);
  r.title = program_name() + "- cautare: " + path;
  std::string code;
  // The exit code is not looked at when the request succeeds; the listing decides whether the file
  // is there.
  if (!run_tool_request(r, code)) {
    error = code;
    return false;
  }
  xb::Clock& clock = xb::rt().clock();
  // The listing gets up to three more seconds to show up after the result has been read.
  for (int s = 0; s < 3 && !exists(list); ++s) clock.sleep(1.0);
  if (!exists(list)) {
    error = "Verificare nereusita " + path + " !";
    return false;
  }
  const bool found = listed(read_all(list), name_part(path));
  H_SAFEERASE(list);
  if (!found) error = path + " nu se gaseste in calea indicata !";
  return found;
}

}  // namespace

bool H_STFILEEX(const std::string& name, const std::string& path, std::string& error, bool show) {
  error.clear();
  const bool ok = stfileex(name, path, error);
  if (!ok && show && !error.empty()) ui::H_MESERR(error, 0);
  return ok;
}

void register_workstation_tool_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_RUNQUINDOR", [](Args& a) {
    ToolRequest q;
    q.name = a.str(0);
    q.command = a.str(1);
    q.title = a.str(2);
    // A missing, zero or negative limit leaves `wait` empty, which means no limit.
    if (a[3].is_number() && a[3].num() > 0) q.wait = a[3].num();
    std::string result;
    const bool ok = H_RUNQUINDOR(q, result, a.logical(5));
    // The fifth argument receives the code or the failure text, whether or not the request
    // succeeded.
    a.set(4, Value(result));
    return Value(ok);
  });
  r.add("H_STFILEEX", [](Args& a) {
    std::string error;
    // Without a fourth argument the program's own name is used for the request files.
    const bool ok = H_STFILEEX(a.has(3) ? a.str(3) : program_name(), a.str(0), error, a.logical(2));
    a.set(1, Value(error));
    return Value(ok);
  });
}

}  // namespace services
