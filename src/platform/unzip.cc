/*
 * Unpacks an archive with an external unzip program in two runs: the first lists the entries, the
 * second extracts them. Between the two, parse_zip_listing() turns the listing into entries,
 * zip_entry_fault() examines each one, and the sizes are added up against a limit. One refused
 * entry stops the work before the extraction starts. Failures come back as a Romanian message with
 * a common prefix.
 */
#include "platform/unzip.h"

#include <cctype>

#include "platform/process.h"

namespace platform {

namespace {

constexpr std::string_view kUnzipError = "Eroare dezarhivare: ";

// The fields of a zipinfo entry line before the name: mode, version, system,
// size, type, compressed size, method, date, time.
constexpr int kZipFieldsBeforeName = 9;

// Tells entry lines from the rest of the listing: "Archive:" is long enough, but its first letter
// is not an entry type.
bool zip_mode_field(std::string_view field) {
  return field.size() >= 7 && std::string_view("-dl?bcps").find(field[0]) != std::string_view::npos;
}

// Guards the std::stoull call below, which throws on text without digits; an empty field is
// refused too.
bool zip_all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Skips leading blanks and newlines, so a message that starts with an empty line still gives its
// first real line. Text with nothing else gives "".
std::string first_line_of(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == '\n' || text[at] == ' ')) ++at;
  const std::size_t end = text.find('\n', at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

std::vector<ZipEntry> parse_zip_listing(std::string_view listing) {
  std::vector<ZipEntry> entries;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find('\n', at);
    if (end == std::string_view::npos) end = listing.size();
    const std::string_view line = listing.substr(at, end - at);
    at = end + 1;
    // Split the leading fields; the name is the rest after the time.
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    // Runs of blanks count as one separator between fields. The loop stops with pos on the blank
    // after the ninth field, so the name is taken from pos + 1 and keeps its own blanks, leading
    // ones included.
    while (static_cast<int>(fields.size()) < kZipFieldsBeforeName && pos < line.size()) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      const std::size_t start = pos;
      while (pos < line.size() && line[pos] != ' ') ++pos;
      if (pos > start) fields.push_back(line.substr(start, pos - start));
    }
    // Lines that do not look like an entry are skipped without an error. A line with one blank and
    // nothing after the time passes and gives an empty name, which zip_entry_fault() refuses.
    if (static_cast<int>(fields.size()) < kZipFieldsBeforeName || !zip_mode_field(fields[0]) ||
        !zip_all_digits(fields[3]) || !zip_all_digits(fields[5]) || pos + 1 > line.size())
      continue;
    ZipEntry e;
    e.kind = fields[0][0];
    // Any 19-digit number fits in 64 bits, while a longer one could make std::stoull throw; such a
    // size is pinned to the maximum and so exceeds any smaller total limit.
    e.size = fields[3].size() > 19 ? UINT64_MAX : std::stoull(std::string(fields[3]));
    e.name = std::string(line.substr(pos + 1));
    if (!e.name.empty() && e.name.back() == '\r') e.name.pop_back();
    entries.push_back(std::move(e));
  }
  return entries;
}

// Returns the first reason found, or "" when the entry is acceptable.
std::string zip_entry_fault(const ZipEntry& e) {
  if (e.kind != '-' && e.kind != 'd' && e.kind != '?') return e.kind == 'l' ? "legatura simbolica" : "tip de intrare nepermis";
  if (e.name.empty()) return "nume gol";
  if (e.name.front() == '/') return "nume absolut";
  // A "^" that really belongs to the name is refused as well, because the listing does not tell
  // the two cases apart.
  for (char c : e.name) {
    const auto u = static_cast<unsigned char>(c);
    // zipinfo shows a control character as "^" and a letter.
    if (u < 0x20 || u == 0x7F || c == '^') return "caracter de control in nume";
    if (c == '\\') return "bara inversa in nume";
  }
  // Catches names with a drive letter, such as "C:x".
  if (e.name.size() >= 2 && e.name[1] == ':') return "nume absolut";
  std::size_t at = 0;
  // Compares whole path components: "a/../b" is refused at its second one, while "a..b" passes.
  while (at <= e.name.size()) {
    std::size_t end = e.name.find('/', at);
    if (end == std::string::npos) end = e.name.size();
    if (e.name.compare(at, end - at, "..") == 0 && end - at == 2) return "iese din catalogul destinatie";
    at = end + 1;
  }
  return "";
}

UnzipResult safe_unzip(const std::string& zip, const std::string& directory, const UnzipLimits& limits) {
  UnzipResult r;
  const auto fail = [&r](std::string_view what) {
    r.message = std::string(kUnzipError).append(what);
    return r;
  };
  ProcessRun list;
  list.argv = {limits.program, "-Z", "-l", zip};
  // The limit holds for each run separately, so both together may take twice as long.
  list.limit = limits.wait;
  const ProcessResult listed = run_process(list);
  if (!listed.started) return fail("programul " + limits.program + " nu poate fi pornit");
  if (listed.timed_out || listed.status != 0)
    return fail(first_line_of(listed.out.empty() || listed.status == 9 ? listed.err + listed.out : listed.out));
  const std::vector<ZipEntry> entries = parse_zip_listing(listed.out);
  if (entries.size() > limits.max_entries) return fail("prea multe intrari in arhiva");
  std::uint64_t total = 0;
  for (const ZipEntry& e : entries) {
    if (const std::string why = zip_entry_fault(e); !why.empty()) return fail(e.name + " (" + why + ")");
    // An oversized entry sets the total just past the limit instead of being added. With a limit
    // of 100 and a total of 60, adding a size of UINT64_MAX would wrap round to 59 and pass; this
    // way it becomes 101 and is refused.
    total = e.size > limits.max_total ? limits.max_total + 1 : total + e.size;
    if (total > limits.max_total) return fail("dimensiunea totala a arhivei depaseste limita");
  }
  ProcessRun extract;
  // With -o existing files are overwritten without a question, which nobody could answer, since
  // the child's standard input is empty and closed.
  extract.argv = {limits.program, "-o", "-q", zip, "-d", directory};
  extract.env = {{"TZ", "GMT+2"}};
  extract.limit = limits.wait;
  const ProcessResult done = run_process(extract);
  if (done.timed_out) return fail("timpul de dezarhivare a expirat");
  // Standard output is preferred for the message, and standard error is used when it is empty.
  if (!done.started || done.status != 0) return fail(first_line_of(done.out.empty() ? done.err : done.out));
  r.ok = true;
  return r;
}

}  // namespace platform
