/*
 * Finds out about printers in two separate ways: by running lpstat and reading its output, and by
 * reading a list file with fields split at ";". The CUPS questions all go through lpstat(), where
 * a command that fails, is missing or takes too long yields no output, which callers report as
 * "not ready" or an empty list. The list file is read once into a cache, and GETPRINTERS and
 * GETDEFAULTPRINTER work on its records. The replaceable probe and the cache each have their own
 * mutex.
 */
#include "platform/printers.h"

#include <csignal>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/process.h"

#include "xbase/io/printer.h"
#include "xbase/text_lines.h"

namespace platform {

namespace {

struct Probe {
  std::mutex mutex;
  std::function<bool()> probe;
};

Probe& probe_state() {
  static Probe p;
  return p;
}

// What a CUPS command prints, run with LC_ALL=C; nothing when it could not
// run or did not exit with 0.
std::optional<std::string> lpstat(std::vector<std::string> args) {
  ProcessRun run;
  run.argv = std::move(args);
  run.argv.insert(run.argv.begin(), "lpstat");
  // The callers look for English phrases in the output, which another locale would translate.
  run.env = {{"LC_ALL", "C"}};
  // Applies to each command, so a check that needs two of them can take up to 10 seconds. On a
  // timeout run_process gives status -1, which the test below treats like any other failure.
  run.limit = std::chrono::milliseconds(5000);
  ProcessResult r = run_process(run);
  if (!r.started || r.status != 0) return std::nullopt;
  return std::move(r.out);
}

// A CUPS destination name: printable, no blank, tab, "/" or "#".
bool destination_name(const std::string& s) {
  if (s.empty() || s.size() > 127) return false;
  // Unsigned, so that bytes above 0x7F pass; as negative chars they would count as below the blank
  // and be refused.
  for (unsigned char c : s)
    if (c <= ' ' || c == 0x7F || c == '/' || c == '#') return false;
  return true;
}

// The name `lpstat -d` gives, "" when none.
std::string cups_default() {
  const std::optional<std::string> out = lpstat({"-d"});
  if (!out) return {};
  // "system default destination: Laser" gives "Laser"; output without such a line gives "".
  const std::string prefix = "system default destination: ";
  for (const std::string& line : xb::text_lines(*out))
    if (line.rfind(prefix, 0) == 0 && destination_name(line.substr(prefix.size()))) return line.substr(prefix.size());
  return {};
}

// compare cuts the count to the length of s, so a text shorter than p simply does not match.
bool starts_with(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

void install_printer_ports() {
  std::signal(SIGPIPE, SIG_IGN);
  // The port's name is ignored: every port gets the same command.
  xb::io::set_port_command([](const std::string&) { return std::string(kPortCommand); });
}

bool cups_default_accepts() {
  const std::string name = cups_default();
  if (name.empty()) return false;
  const std::optional<std::string> accepting = lpstat({"-a", name});
  // The text right after the name matters: neither "Laser2 accepting requests" nor "Laser not
  // accepting requests" passes for "Laser".
  return accepting && starts_with(*accepting, name + " accepting requests");
}

std::vector<SystemPrinter> cups_printers() {
  std::vector<SystemPrinter> out;
  const std::optional<std::string> names = lpstat({"-e"});
  if (!names) return out;
  for (const std::string& line : xb::text_lines(*names)) {
    if (line.empty()) continue;
    if (!destination_name(line)) return {};  // another shape: no list
    out.push_back({line, false});
  }
  if (out.empty()) return out;
  const std::string def = cups_default();
  for (SystemPrinter& p : out) p.is_default = !def.empty() && p.name == def;
  return out;
}

bool cups_queue_ready(const std::string& name) {
  if (!destination_name(name)) return false;
  const std::optional<std::string> state = lpstat({"-p", name});
  if (!state) return false;
  // The closing blank keeps a question about "Laser" from matching the line of "Laser2".
  const std::string head = "printer " + name + " ";
  bool enabled = false;
  for (const std::string& line : xb::text_lines(*state))
    if (starts_with(line, head) && line.find("disabled") == std::string::npos && line.find("enabled") != std::string::npos)
      enabled = true;
  const std::optional<std::string> accepting = lpstat({"-a", name});
  return enabled && accepting && starts_with(*accepting, name + " accepting requests");
}

std::vector<std::vector<std::string>> read_printer_list_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;  // a blank line (the last line's end too) is no record
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = line.find(';', start);
      // Empty fields are kept: "a;b;;d;e" gives five fields, the third one empty.
      fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // GETPRINTERS and GETDEFAULTPRINTER index fields 0 to 4 without checking, and rely on this
    // minimum. One short line discards the whole list.
    if (fields.size() < 5) return {};
    out.push_back(std::move(fields));
  }
  return out;
}

namespace {

struct ListCache {
  std::mutex mutex;
  std::optional<std::vector<std::vector<std::string>>> list;
};

ListCache& list_cache() {
  static ListCache c;
  return c;
}

}  // namespace

// The path counts just on the call that fills the cache. The reference stays good until
// forget_printer_list drops the list.
const std::vector<std::vector<std::string>>& cached_printer_list(const std::string& path) {
  ListCache& c = list_cache();
  std::lock_guard lock(c.mutex);
  // A missing file stores an empty list, which still counts as read, so the file is not tried
  // again.
  if (!c.list) c.list = read_printer_list_file(path);
  return *c.list;
}

void forget_printer_list() {
  std::lock_guard lock(list_cache().mutex);
  list_cache().list.reset();
}

std::vector<ListedPrinter> GETPRINTERS(const std::vector<std::vector<std::string>>& list, bool full,
                                       bool local_only) {
  std::vector<ListedPrinter> out;
  for (const std::vector<std::string>& r : list) {
    // The comparison respects case: "local" is left out.
    if (local_only && !starts_with(r[2], "LOCAL")) continue;
    if (full) out.push_back({{r[0], r[1], r[2], r[3]}});
    else out.push_back({{r[0]}});
  }
  return out;
}

std::string GETDEFAULTPRINTER(const std::vector<std::vector<std::string>>& list) {
  for (const std::vector<std::string>& r : list)
    if (starts_with(r[4], "D")) return r[0];
  return {};
}

bool printer_ready() {
  std::function<bool()> probe;
  {
    // The probe is copied under the lock and called after its release, so a slow one does not hold
    // up set_printer_probe, and a probe may itself call that function without a deadlock.
    std::lock_guard lock(probe_state().mutex);
    probe = probe_state().probe;
  }
  return probe ? probe() : cups_default_accepts();
}

void set_printer_probe(std::function<bool()> probe) {
  std::lock_guard lock(probe_state().mutex);
  probe_state().probe = std::move(probe);
}

}  // namespace platform
