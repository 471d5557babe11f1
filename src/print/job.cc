/*
 * Runs a print job from opening its destination to closing it and giving the caller's printer
 * settings back. run_job brackets a body between H_BEGPRINT and H_ENDPRINT, and the job state
 * shared by these functions holds the current object, the device name, the status and the saved
 * settings. The destination is a list file on disk, a spool file for a named queue, or the device
 * worked out from the catalog path. Status 10 means the printer was abandoned: it is set when an
 * error is answered that way, travels outward with a Break, and makes the ending discard the
 * output. Only one job can be current at a time.
 */
#include "print/job.h"

#include "print/escape_text.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/error_handler.h"
#include "framework/services/gcmd.h"
#include "framework/services/paths.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "print/inlist.h"
#include "print/job_state.h"
#include "print/markup.h"
#include "print/type_tables.h"
#include "xbase/io/printer.h"
#include "xbase/names.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/areas.h"
#include "xbase/term/output.h"
#include "xbase/term/term.h"

namespace print {

using xb::Value;
using detail::job_state;
using detail::JobState;

namespace detail {

int section_of(std::string_view name) {
  const std::string lower = [&] {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  }();
  for (int i = 0; i < 5; ++i) {
    // The name need only begin with a section name, so a marker with a suffix such as "_sf" finds
    // the same section.
    if (lower.rfind(kSections[i], 0) == 0) return i;
  }
  return -1;
}

bool open_destination(const std::string& name) {
  // The setting is changed before the open and stays changed on failure; H_BEGPRINT puts the
  // caller's value back through restore_caller.
  xb::rt().settings.printfile = name;
  try {
    return xb::io::printer().open(name, false);
  } catch (const xb::Break&) {
    return false;  // the printer question answered Abandon
  }
}

}  // namespace detail

namespace {

std::string two(int n) {
  char buf[8];
  // The remainder lets a four-digit year be passed as it is: 1998 gives "98".
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

// Replaces every `what` in `s` by `with`; true when one was found.
bool replace_all(std::string& s, const std::string& what, const std::string& with) {
  bool any = false;
  // The search goes on after the inserted text, so a replacement that contains the sought text
  // cannot loop forever. The sought text must not be empty.
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
    any = true;
  }
  return any;
}

std::string application_code() { return services::rtrim(xb::rt().vars.get("H_APPLCODE").str_or()); }

// The `prn` catalog path: the entry's directory and file name joined; ""
// without one. A path holding a command is the command from its "|".
std::string prn_path() {
  const int slot = services::slot_of("prn");
  if (!slot) return {};
  const std::optional<services::CatalogEntry> e = services::catalog_entry(slot);
  if (!e) return {};
  const std::string dir = services::trim(e->path);
  const std::string name = services::trim(e->name);
  // A name that already begins with the directory is taken as the full path, so the directory is
  // not put in front twice.
  std::string full = dir.empty() || name.rfind(dir, 0) == 0 ? name : name.empty() ? dir : services::H_ADDSL(dir) + name;
  const std::size_t bar = full.find('|');
  if (bar == std::string::npos) return full;
  full = full.substr(bar);
  // A command kept in the directory field alone may end in a slash; without this "|lpr/" would run
  // with the slash attached.
  if (full.size() > 1 && full.back() == '/' && name.empty()) full.pop_back();
  return full;
}

// The device name given by the general command FN_PRN, when the catalog has
// the command table and the command is there; nothing otherwise.
std::optional<std::string> command_device(const std::string& path, const std::optional<PrintObject>& o) {
  if (!services::slot_of("gcmd") || !services::GCMD_BEGIN("FN_PRN")) return std::nullopt;
  xb::PrivateFrame frame;
  // The command sees the print object and the path as private variables and answers by changing
  // FN_PRN. A value that is no string or is unchanged counts as no answer, and the caller goes on
  // to the pattern.
  frame.declare("PRINTO", o ? o->value() : Value());
  frame.declare("FN_PRN", Value(path));
  std::string status;
  services::GCMD_RUN("", status);
  services::GCMD_END();
  const Value v = xb::rt().vars.get("FN_PRN");
  if (!v.is_string() || v.str() == path) return std::nullopt;
  return v.str();
}

std::string compute_device(const std::optional<PrintObject>& o) {
  const std::string path = prn_path();
  if (path.empty()) return "PRN";
  if (path.front() == '|') return path;
  if (std::optional<std::string> named = command_device(path, o)) return *named;
  const std::string file = services::H_FILENAME(path);
  xb::Clock& clock = xb::rt().clock();
  // Only the file name is a pattern, so letters in the directory are never replaced. Without a
  // print object the code is "\x01", which makes device_pattern leave the runs of "c" alone.
  const std::string done = device_pattern(file, o ? o->code() : std::string("\x01"), clock.seconds(),
                                          Value(clock.today()), services::H_STATID(), application_code());
  if (done == file) return path;
  return path.substr(0, path.size() - file.size()) + done;
}

// The directory part of a name exists (an empty one is the current one).
bool directory_exists(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return true;
  struct stat st {};
  // The slash is kept in the tested path so that "/x" checks "/" and not an empty name.
  return ::stat(name.substr(0, slash + 1).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool spool_check(const std::string& name) {
  if (!name.empty() && name.front() == '|') return true;
  if (xb::io::is_port_name(name)) return true;
  if (directory_exists(name)) return true;
  // A slash is certain to be found here, because directory_exists accepts a name without one.
  const std::size_t slash = name.find_last_of('/');
  ui::H_MESERR("Cat.spooler inexistent: " + name.substr(0, slash + 1) + " !", 0);
  return false;
}

}  // namespace

std::string detail::disk_list_name(const PrintObject& o) {
  return services::alias_path("lst") + o.code() + ".LST";
}

namespace {

// Gives back what the job changed; the job is no longer current.
void restore_caller(JobState& st) {
  xb::Settings& s = xb::rt().settings;
  s.printer = st.saved_printer_on;
  // A saved name of PRN is not written back; the setting then keeps the name the job gave it.
  if (!xb::iequals(services::trim(st.saved_printfile), "PRN")) s.printfile = st.saved_printfile;
  s.device = st.saved_device;
  st.bottom_row.reset();
  st.current.reset();
  st.device.reset();
}

void take_date_and_time(PrintObject& o) {
  xb::Clock& clock = xb::rt().clock();
  for (;;) {
    const xb::Date before = clock.today();
    const double seconds = clock.seconds();
    // Date and time are two readings. If midnight falls between them both are taken again, so
    // 23:59 is not paired with the next day's date or 00:00 with the day before.
    if (clock.today() != before) continue;
    o.set_date(Value(before));
    o.set_time(xb::time_text(seconds).substr(0, 5));
    return;
  }
}

}  // namespace

// Fills the placeholders in a file name from the list code, the time, the date, the station and
// the application code. A name without placeholders comes back as it was.
std::string device_pattern(const std::string& file_name, const std::string& code, double seconds,
                           const Value& date, const std::string& station, const std::string& appl) {
  std::string s = file_name;
  bool any = false;
  if (code != "\x01") {
    const std::string c = services::trim(code);
    // Each run of "c", from the last run to the first.
    for (std::size_t end = s.rfind('c'); end != std::string::npos;) {
      std::size_t start = end;
      while (start > 0 && s[start - 1] == 'c') --start;
      const std::size_t run = end - start + 1;
      // A run takes the last characters of the code: "ccc.lst" with code "AB123" gives "123.lst".
      // A shorter code replaces the whole run, so "ccccc" with "AB" gives "AB".
      const std::string put = c.size() > run ? c.substr(c.size() - run) : c;
      s.replace(start, run, put);
      any = true;
      // The search goes on to the left of the run, so a "c" that came from the code is not
      // replaced again; start 0 ends it before start - 1 would wrap around.
      end = start == 0 ? std::string::npos : s.rfind('c', start - 1);
    }
  }
  const long t = static_cast<long>(seconds);
  const int hh = static_cast<int>(t / 3600 % 24), mm = static_cast<int>(t / 60 % 60), ss = static_cast<int>(t % 60);
  int year = 0, month = 0, day = 0;
  if (date.is_date() && !date.date().empty()) date.date().ymd(year, month, day);
  char y4[8];
  std::snprintf(y4, sizeof y4, "%04d", year);
  // The longest pattern must go first, since "tt" also matches inside "tttttt". At 13:05:09 the
  // three give "130509", "0509" and "09". The same order holds for "aaaa" and "aa".
  any |= replace_all(s, "tttttt", two(hh) + two(mm) + two(ss));
  any |= replace_all(s, "tttt", two(mm) + two(ss));
  any |= replace_all(s, "tt", two(ss));
  any |= replace_all(s, "aaaa", y4);
  any |= replace_all(s, "aa", two(year));
  any |= replace_all(s, "ll", two(month));
  any |= replace_all(s, "zz", two(day));
  any |= replace_all(s, "ss", station);
  any |= replace_all(s, "x", appl);
  return any ? s : file_name;
}

// Returns the device name held before the call and, when a string is given, holds that for the
// next one. The name "-" drops the held name and returns it without computing one.
std::string H_PDEVICE(const Value& new_name, const Value& mode, const std::optional<PrintObject>& o) {
  JobState& st = job_state();
  if (new_name.is_string() && new_name.str() == "-") {
    const std::string held = st.device.value_or("");
    st.device.reset();
    return held;
  }
  if (!st.device) st.device = compute_device(o);
  std::string name = *st.device;
  if (new_name.is_string()) st.device = new_name.str();
  // While a job writes, "/spool/A12.LST" is named "/spool/A12.~~~". H_ENDPRINT asks again with ">"
  // to get the final name.
  const bool temporary = mode.is_nil() || (mode.is_string() && mode.str().rfind('<', 0) == 0);
  const bool command = !name.empty() && name.front() == '|';
  if (temporary && !command && xb::iequals(services::H_FILEEXT(name), "LST")) {
    name.replace(name.size() - 3, 3, "~~~");
  }
  return name;
}

std::string H_NULPRN() { return "NUL"; }

// Returns the old status; an argument that is no number only reads it.
int H_PRNSTATUS(const Value& status) {
  JobState& st = job_state();
  const int old = st.status;
  if (status.is_number()) st.status = static_cast<int>(status.num());
  return old;
}

std::optional<PrintObject> current_print() {
  JobState& st = job_state();
  if (!st.current) return std::nullopt;
  return PrintObject(st.current);
}

void H_PRINTWCB(PrintObject& o) {
  int column = H_PGOFFSET(o);
  for (PrintColumn& c : o.columns()) {
    c.set_print_column(column);
    column += c.width();
  }
  // With a page offset of 5 and widths 10 and 20, the columns start at 5 and 15 and the width
  // becomes 30. An object whose columns add up to nothing keeps the width it had.
  if (column - H_PGOFFSET(o) > 0) o.set_width(column - H_PGOFFSET(o));
}

std::string H_PRINISEQ(const PrintObject& o) {
  // The system prefix and the name section choose the device; they are no
  // printer bytes.
  return route_of_init(o.init_sequence()).rest + o.font_sequence(o.font()) + o.line_density_sequence() + o.char_density_sequence();
}

// Page 0, before the first page, counts as even and takes the even margin.
int H_PGOFFSET(const PrintObject& o) { return o.page() % 2 == 0 ? o.left_even() : o.left_odd(); }

void H_STESCSECV(const Value& name, bool flag) {
  JobState& st = job_state();
  if (!name.is_string()) {
    // Without a section name all sections are switched on, whatever the flag says.
    st.emphasis.fill(true);
    return;
  }
  const int i = detail::section_of(name.str());
  if (i >= 0) st.emphasis[static_cast<std::size_t>(i)] = flag;
}

void H_ESCSECV(PrintObject& o, const std::string& marker) {
  (void)o;
  JobState& st = job_state();
  const int i = detail::section_of(marker);
  if (i < 0) return;
  xb::io::PrinterDevice& p = xb::io::printer();
  const int row = p.prow(), col = p.pcol();
  bool& flag = st.emphasis[static_cast<std::size_t>(i)];
  const bool end = marker.find("_sf") != std::string::npos;
  // With the flag off neither the start nor the end marker sends the toggle byte, but the end
  // marker raises the flag again. Switching a section off therefore lasts for one occurrence of
  // it.
  if (flag) H_PDEVOUT(Value(std::string(1, '\x0F')));
  if (end) flag = true;
  // The position is put back because the control byte takes no room on the paper.
  p.setprc(row, col);
}

void H_TEXTATTR(const std::string& attribute) {
  const std::string a = xb::upper_name(attribute);
  if (a.empty()) return;
  std::string bytes(1, a[0] == 'B' ? '\x0F' : a[0] == 'I' ? '\x0E' : a[0] == 'U' ? '\x11' : a[0] == 'F' ? '\x15' : '\0');
  // Only "F" takes a second character: "F2" sends 0x15 and "2". Longer texts for the other
  // letters, and unknown letters, send nothing.
  if (bytes[0] == '\0' || (a[0] != 'F' && a.size() > 1)) return;
  if (a[0] == 'F' && a.size() > 1) bytes += a[1];
  xb::io::PrinterDevice& p = xb::io::printer();
  const int row = p.prow(), col = p.pcol();
  H_PDEVOUT(Value(bytes));
  p.setprc(row, col);
}

void H_PDEVOUT(const Value& value, const std::string& picture, bool raw) {
  xb::PrivateFrame frame;
  frame.declare("H_XDEVOUTIND", Value(true));
  const Value& v = value.deref();
  std::string text = !picture.empty() ? xb::transform(v, picture) : v.is_string() ? v.str() : xb::display_text(v);
  // Markup is translated only in strings printed during a job. The toggles are stored back in the
  // object so that an attribute opened in one call still holds in the next.
  if (v.is_string() && !raw) {
    if (std::optional<PrintObject> o = current_print()) {
      Markup m = markup_of(*o);
      text = translate_markup(text, m);
      store_toggles(*o, m);
    }
  }
  // A printer error answered Reluare is retried by the device itself;
  // Abandon (status 10) breaks out to the print body.
  xb::io::printer().out(text);
}

namespace {

// The size of the object's paper type (empty when the type is unknown).
PaperSize paper_of(const PrintObject& o) {
  services::TableUse use;
  // A table that cannot be opened gives the same empty size as an unknown paper type.
  if (!use.open(Value("paps"), "SR")) return {};
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int was = areas.current_number();
  PaperSize size;
  if (VF_PAPS(o.paper_type())) size = paper_type_of(xb::table::aliased_table("paps")).size;
  areas.select(was);
  return size;
}

}  // namespace

bool H_BEGPRINT(PrintObject& o) {
  JobState& st = job_state();
  if (st.current) return false;  // one job at a time
  st.bottom_row = std::make_unique<ui::BottomRowKeeper>();
  ui::H_MESHLP("Asteptati !");
  xb::Settings& s = xb::rt().settings;
  s.margin = 0;
  st.device.reset();
  st.emphasis.fill(true);
  st.current = o.array();
  // Computes the name once and holds it. Later calls in the job get this same name, so clock parts
  // in a pattern cannot differ between the temporary and the final file.
  H_PDEVICE(Value(), Value(), o);
  o.set_code(file_name_filter(o.code()));
  o.set_column_index(0);
  o.set_page(0);
  o.set_level(0);
  if (o.bottom_margin() < 1) o.set_bottom_margin(1);
  H_PRINTWCB(o);
  take_date_and_time(o);
  // Saved before open_destination overwrites the print file setting; restore_caller depends on
  // these three values on both the failing and the normal way out.
  st.saved_printer_on = s.printer;
  st.saved_printfile = s.printfile;
  st.saved_device = s.device;
  bool open = false;
  if (o.to_disk()) {
    // The list is catalogued when it is whole (H_ENDPRINT): until then it
    // is written beside its name.
    open = detail::open_destination(detail::disk_list_name(o));
  } else if (o.to_printer() && !route_of_init(o.init_sequence()).queue.empty()) {
    // The spool file takes the output first and is sent only by H_ENDPRINT. Text options are
    // worked out for WIN and WIS queues, while a DOS job keeps them empty.
    const SiniRoute route = route_of_init(o.init_sequence());
    if (detail::queue_ready(route.queue)) {
      detail::QueueJob job{route.queue, route.system, detail::queue_spool_name(), xb::trim(o.name()), {}};
      if (route.system != "DOS") job.options = detail::text_job_options(o.char_density(), o.line_density(), paper_of(o));
      open = detail::open_destination(job.spool);
      if (open) st.queue = job;
    }
  } else if (o.to_printer()) {
    if (H_PRINTTEST(false)) {
      const std::string name = H_PDEVICE(Value(), Value(), o);
      open = spool_check(name) && detail::open_destination(name);
    }
  }
  // Also reached when the destination is neither disk nor printer, because no branch above has
  // opened anything.
  if (!open) {
    st.status = 0;
    restore_caller(st);
    return false;
  }
  s.device = "PRINTER";
  st.status = 0;
  // A range that starts on a later page does not get its initialisation bytes here. The position
  // is set to 0,0 afterwards because those bytes print nothing.
  if (o.first_page() <= 1) {
    xb::io::printer().raw(H_PRINISEQ(o));
    xb::io::printer().setprc(0, 0);
  }
  if (o.monitor().is_block()) xb::eval(o.monitor(), {o.value()});
  return true;
}

void H_ENDPRINT(PrintObject& o) {
  JobState& st = job_state();
  // From here H_PDEVOUT finds no current job and passes strings on without translating markup.
  st.current.reset();
  xb::io::PrinterDevice& p = xb::io::printer();
  const auto guarded = [&](const std::function<void()>& step) {
    try {
      step();
    } catch (const xb::Break&) {
      st.status = 10;  // the printer was abandoned while ending
    }
  };
  if (o.to_disk()) {
    // A disk list gets no closing page eject; a printed one gets it only when it was not
    // abandoned.
    p.setprc(0, 0);
  } else if (st.status == 0) {
    guarded([&] { H_EJECT(o); });
  }
  // Kept before closing, since the name is still needed for the catalog, the rename and the
  // messages.
  const std::string closed = p.name();
  if (st.status == 10) p.discard();
  const bool aborted = st.status == 10;
  int exit_status = 0;
  guarded([&] { exit_status = p.close(); });
  // Still open means the close itself was broken off; the pending output is dropped so that the
  // second close has nothing left to write.
  if (p.is_open()) {
    p.discard();
    exit_status = p.close();
  }
  st.status = 0;
  if (o.to_disk()) {
    // Catalogued only when the list was put in place whole.
    struct stat file {};
    if (!aborted && exit_status == 0 && ::stat(closed.c_str(), &file) == 0) {
      std::tm tm{};
      localtime_r(&file.st_mtime, &tm);
      // The catalogued date and time are those of the finished file, not of the job's start. The C
      // fields count years from 1900 and months from 0, so 99 and 11 mean December 1999.
      o.set_date(Value(xb::Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)));
      o.set_time(two(tm.tm_hour) + ":" + two(tm.tm_min));
      INLIST(o);
    }
  } else if (closed.size() > 3 && closed.compare(closed.size() - 3, 3, "~~~") == 0 &&
             std::filesystem::exists(closed)) {
    // Must run before restore_caller, which drops the held device name this call relies on.
    const std::string final_name = H_PDEVICE(Value(), Value(">"), o);
    if (!xb::iequals(final_name, closed)) {
      std::error_code ec;
      // An old file of the final name is removed first. The result of the removal is overwritten
      // by the rename's, so a missing old file raises no message.
      std::filesystem::remove(final_name, ec);
      std::filesystem::rename(closed, final_name, ec);
      if (ec) ui::H_MESERR("Fisierul nu poate fi redenumit: " + closed, 0);
    }
  }
  o.set_column_index(0);
  o.set_page(0);
  o.set_first_page(0);
  o.set_last_page(0);
  o.set_level(0);
  const bool command = !closed.empty() && closed.front() == '|';
  if (st.queue) {
    // Copied and cleared before sending, which has to wait until the spool file is closed.
    const detail::QueueJob job = *st.queue;
    st.queue.reset();
    detail::send_queue_job(job, aborted);
  }
  restore_caller(st);
  // Drops keys typed during the job so that they do not answer the next window.
  xb::keyboard().clear();
  // The message drops the bar: "|lpr" ending with code 1 shows "Listare nereusita: lpr (cod 1) !".
  if (command && exit_status != 0) {
    ui::H_MESERR("Listare nereusita: " + closed.substr(1) + " (cod " + std::to_string(exit_status) + ") !", 0);
  }
}

// False means that the job never began and the body did not run. A job broken off by a Break still
// gives true; any other exception ends the job first and then goes on to the caller.
bool run_job(PrintObject& o, const std::function<void()>& body) {
  if (!H_BEGPRINT(o)) return false;
  try {
    body();
  } catch (const xb::Break&) {
    // Esc, the end of the page range or an abandoned printer.
  } catch (...) {
    H_ENDPRINT(o);
    throw;
  }
  H_ENDPRINT(o);
  return true;
}

bool printer_error_answer() {
  if (H_PRINTTEST(true)) return true;
  // Set before returning false, so that the ending code finds status 10 and discards the output
  // instead of writing it.
  job_state().status = 10;
  return false;
}

void install_print_hooks() {
  services::set_printer_error_answer([](const xb::Error&) { return printer_error_answer(); });
  services::end_state().hooks.close_printer = [] {
    // The end of the program: what cannot be written any more is dropped.
    xb::io::PrinterDevice& p = xb::io::printer();
    if (job_state().status == 10) p.discard();
    try {
      p.close();
    } catch (...) {
      // A close that throws is repeated after a discard, with nothing left to write.
      p.discard();
      p.close();
    }
  };
}

}  // namespace print
