/*
 * Checks, completes, normalises and takes apart file paths under the rules of one PathSystem, kept
 * as runtime state, which sets the separator and whether drives and network names exist.
 * Validation splits a path into tokens and walks them with a small grammar that also counts the
 * depth. Resolution is a chain: a leading %NAME% is replaced, separators are translated, the
 * current directory is put in front, ".." is folded away, and finally the server directory may be
 * swapped for a workstation drive. The remaining functions cut or join strings, or fill
 * placeholders in file names.
 */
#include "framework/services/paths.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "framework/services/blanks.h"
#include "framework/services/company.h"
#include "framework/services/end.h"
#include "framework/services/station.h"
#include "platform/workstation.h"
#include "xbase/io/directories.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

namespace services {

namespace {

// Tokens of a path.
enum Token { kDrive = 1, kPathName = 2, kUp = 3, kSeparator = 4, kNetwork = 5, kEnd = 9 };

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The character no file name may hold under the rules (the separator ends a
// name instead).
bool forbidden(const PathSystem& ps, char c) {
  // Both slashes are refused under either system. Since tokens stops a name at the system's own
  // separator, it is the foreign one that makes a path malformed there.
  switch (c) {
    case '\\':
    case '/':
    case '*':
    case '?':
      return true;
    case ':':
      return ps.windows;
    default:
      return false;
  }
}

// The tokens of a path, or nothing when a character or a run of separators
// makes it malformed.
std::optional<std::vector<Token>> tokens(const PathSystem& ps, std::string_view p) {
  // A well-formed result ends with kEnd, which lets valid look at the current token without a
  // bounds check. For example, "/a/../b" gives separator, name, separator, up, separator, name,
  // end.
  std::vector<Token> out;
  std::size_t i = 0;
  const char sep = ps.separator;
  for (;;) {
    if (i == p.size()) {
      out.push_back(kEnd);
      return out;
    }
    const char c = p[i];
    if (c == sep) {
      std::size_t run = 0;
      while (i + run < p.size() && p[i + run] == sep) ++run;
      // A double separator is taken as a network prefix wherever it stands; valid then accepts it
      // only at the start and only under Windows rules.
      if (run >= 3) return std::nullopt;
      if (run == 2) {
        if (i + 2 == p.size()) return std::nullopt;
        out.push_back(kNetwork);
        i += 2;
      } else {
        out.push_back(kSeparator);
        ++i;
      }
      continue;
    }
    // Tested at the start of each component, so a drive in the middle of a path also becomes a
    // token, which valid refuses there.
    if (ps.windows && is_letter(c) && i + 1 < p.size() && p[i + 1] == ':') {
      out.push_back(kDrive);
      i += 2;
      continue;
    }
    // Only a whole component counts as a step up; "..x" is an ordinary name. So is a single ".",
    // which therefore adds to the depth.
    if (c == '.' && i + 1 < p.size() && p[i + 1] == '.' && (i + 2 == p.size() || p[i + 2] == sep)) {
      out.push_back(kUp);
      i += 2;
      continue;
    }
    while (i < p.size() && p[i] != sep) {
      if (forbidden(ps, p[i])) return std::nullopt;
      ++i;
    }
    out.push_back(kPathName);
  }
}

// Depth is the level reached relative to the start: "/a/b/../c" goes 1, 2, 1, 2. A relative path
// may end below zero, as "a/../.." does at -1, while a rooted one may never climb above its root.
// An empty path is invalid, and a refused path reports depth 0.
bool valid(const PathSystem& ps, std::string_view path_in, bool wildcards, int& depth) {
  depth = 0;
  std::string path = trim(path_in);
  // Wildcards are allowed in the last component only. They are masked with a harmless character on
  // this local copy, so that the tokenizer accepts them there and still refuses them in a
  // directory.
  if (wildcards) {
    const std::size_t last = path.rfind(ps.separator);
    for (std::size_t i = last == std::string::npos ? 0 : last + 1; i < path.size(); ++i) {
      if (path[i] == '*' || path[i] == '?') path[i] = '_';
    }
  }
  const auto t = tokens(ps, path);
  if (!t) return false;
  std::size_t i = 0;
  bool rooted = false;
  int d = 0;
  // The index moves only past a token that has been checked not to be kEnd, so it never leaves the
  // list.
  auto at = [&] { return (*t)[i]; };
  switch (at()) {
    case kNetwork:
      if (!ps.windows) return false;
      ++i;
      if (at() != kPathName) return false;
      ++i;
      // A server name alone is complete, at depth 0. With a share the path is rooted at depth 1,
      // so one ".." may still drop the share but a second one is refused.
      if (at() == kEnd) break;
      if (at() != kSeparator) return false;
      ++i;
      if (at() == kEnd) break;
      if (at() != kPathName) return false;
      ++i;
      rooted = true;
      d = 1;
      break;
    case kDrive:
      ++i;
      if (at() == kSeparator) {
        rooted = true;
        ++i;
      }
      if (at() == kEnd) break;
      if (at() == kPathName) {
        d = 1;
      } else if (at() == kUp && !rooted) {
        d = -1;
      } else {
        return false;
      }
      ++i;
      break;
    case kSeparator:
      rooted = true;
      ++i;
      if (at() == kEnd) break;
      if (at() != kPathName) return false;
      d = 1;
      ++i;
      break;
    case kPathName:
      d = 1;
      ++i;
      break;
    case kUp:
      d = -1;
      ++i;
      break;
    default:
      return false;
  }
  while (at() != kEnd) {
    if (at() != kSeparator) return false;
    ++i;
    // One trailing separator is accepted and does not change the depth.
    if (at() == kEnd) break;
    if (at() == kPathName) {
      ++d;
    } else if (at() == kUp) {
      --d;
      if (rooted && d < 0) return false;
    } else {
      return false;
    }
    ++i;
  }
  depth = d;
  return true;
}

bool is_bare_drive(const PathSystem& ps, std::string_view p) {
  return ps.windows && p.size() == 2 && is_letter(p[0]) && p[1] == ':';
}

bool has_drive(const PathSystem& ps, std::string_view p) {
  return ps.windows && p.size() >= 2 && is_letter(p[0]) && p[1] == ':';
}

// H_ABSPATH puts separators around the result, so the directory is expected without leading or
// trailing ones; an empty string stands for the root.
std::string current_dir_of(const PathSystem& ps, std::string_view drive) {
  if (ps.current_dir) return ps.current_dir(drive);
  return xb::io::current_dir();
}

// The workstation's drive mapping: one-letter environment variables naming
// a directory, longest directory first. Built once per runtime.
struct DriveMap {
  bool built = false;
  std::vector<std::pair<std::string, std::string>> drives;  // {"P:", "/srv/data"}
};

// Expects a path that starts with "%". For "%DATA%/x" it gives DATA and sets end to 5, the closing
// "%". Without a closing one, end is npos, which the caller must test before using the name.
std::string name_of_env_reference(std::string_view path, std::size_t& end) {
  end = path.find('%', 1);
  return end == std::string_view::npos ? std::string() : std::string(path.substr(1, end - 1));
}

}  // namespace

// Gives a reference to the live rules: assigning through it changes every path function of this
// runtime.
PathSystem& path_system() { return xb::rt().state<PathSystem>(); }

// Only builds the rules; they take effect once stored through path_system().
PathSystem windows_path_system(std::string current_drive,
                               std::function<std::string(std::string_view drive)> current_dir) {
  PathSystem ps;
  ps.windows = true;
  ps.separator = '\\';
  ps.current_drive = std::move(current_drive);
  ps.current_dir = std::move(current_dir);
  return ps;
}

bool H_PATHVALID(std::string_view path, int* depth, std::string_view options) {
  // The depth goes through a local so that callers who do not need it can pass null.
  int d = 0;
  const bool wildcards = options.find('G') != std::string_view::npos || options.find('g') != std::string_view::npos;
  const bool ok = valid(path_system(), path, wildcards, d);
  if (depth) *depth = d;
  return ok;
}

// Only a reference at the very start is replaced, and the value is not searched for further ones.
// With soft set, a failure returns the path unchanged and fills error; otherwise it ends the
// program.
std::string H_MAPPATH(std::string_view path, bool soft, std::string* error) {
  if (error) error->clear();
  if (path.empty() || path[0] != '%') return std::string(path);
  std::size_t end = 0;
  const std::string name = name_of_env_reference(path, end);
  if (end == std::string_view::npos) return std::string(path);
  const bool well_formed =
      !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return is_letter(c) || is_digit(c) || c == '_'; });
  if (!well_formed) {
    // The first letter is missing on purpose: the fatal message starts with "v" and the returned
    // one with "V".
    const std::string text = "ariabila de mediu incorecta la mapare: %" + name + "%";
    if (!soft) H_END(1, "v" + text);
    if (error) *error = "V" + text;
    return std::string(path);
  }
  // Trailing blanks are dropped first, so a variable holding only blanks counts as undefined.
  const std::string value = rtrim(platform::env_or_empty(name));
  if (value.empty()) {
    const std::string text = "ariabila de mediu: " + name + " nu este definita !";
    if (!soft) H_END(1, "v" + text);
    if (error) *error = "V" + text;
    return std::string(path);
  }
  return value + std::string(path.substr(end + 1));
}

std::string H_TRPATH(std::string_view path, std::string_view target) {
  std::string t = xb::upper_name(trim(target));
  // Without a target the separators become those of the current rules, which is what H_OSPATH
  // relies on.
  if (t.empty()) t = path_system().windows ? "W" : "L";
  std::string out(path);
  if (t == "L") {
    std::replace(out.begin(), out.end(), '\\', '/');
  } else if (t == "W") {
    std::replace(out.begin(), out.end(), '/', '\\');
  } else {
    H_END(1, "h_TrPath() -targetOS -parametru eronat !");
  }
  return out;
}

std::string H_OSPATH(std::string_view path, bool soft, std::string* error) {
  // Mapping comes first so that separators inside the variable's value are translated too.
  return H_TRPATH(H_MAPPATH(path, soft, error));
}

std::string H_ABSPATH(std::string_view path_in) {
  const PathSystem& ps = path_system();
  const std::string path = H_OSPATH(trim(path_in));
  const std::string sep(1, ps.separator);
  // With the directory "home/u" this gives "/home/u/", and at the root a single separator, never a
  // doubled one that would read as a network name.
  auto under = [&](const std::string& dir) { return dir.empty() ? sep : sep + dir + sep; };
  if (!ps.windows) {
    if (!path.empty() && path[0] == ps.separator) return path;
    // An empty path therefore becomes the current directory with a trailing separator.
    return under(current_dir_of(ps, {})) + path;
  }
  if (path.size() >= 2 && path[0] == ps.separator && path[1] == ps.separator) return path;
  // A path without a drive belongs to the current one. "\x" keeps its root and gains only the
  // drive, while "D:x" is completed with the current directory of D:, not with that of the current
  // drive.
  std::string drive = ps.current_drive;
  std::string rest = path;
  if (has_drive(ps, path)) {
    drive = path.substr(0, 2);
    rest = path.substr(2);
  }
  if (!rest.empty() && rest[0] == ps.separator) return drive + rest;
  return drive + under(current_dir_of(ps, drive)) + rest;
}

std::string H_TRUEPATH(std::string_view path) {
  const PathSystem& ps = path_system();
  const std::string abs = H_ABSPATH(path);
  int depth = 0;
  // This guarantees that no ".." climbs above the root, so the folding below finds a component to
  // drop for each one. Wildcards in the last component pass.
  if (!valid(ps, abs, true, depth)) H_END(2, "Catalog eronat " + std::string(path) + " ! ");
  // The head that stays: drive and root, or the network name.
  std::size_t head = 0;
  if (has_drive(ps, abs)) head = 2;
  if (head < abs.size() && abs[head] == ps.separator) {
    ++head;
    if (ps.windows && head < abs.size() && abs[head] == ps.separator) {
      // For "\\srv\share\a" the search from index 2 finds the separator at 5, so the head is
      // "\\srv\" and the share is handled as an ordinary component.
      head = abs.find(ps.separator, head + 1);
      head = head == std::string::npos ? abs.size() : head + 1;
    }
  }
  std::string out = abs.substr(0, head);
  const bool trailing = abs.size() > head && abs.back() == ps.separator;
  std::vector<std::string> parts;
  std::string cur;
  // Runs one step past the end so that the last component is stored too.
  for (std::size_t i = head; i <= abs.size(); ++i) {
    if (i == abs.size() || abs[i] == ps.separator) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += abs[i];
    }
  }
  std::vector<std::string> kept;
  // Reading from the end, each ".." cancels the nearest earlier name not yet cancelled. For a, b,
  // "..", c it keeps c, counts one, drops b and keeps a, giving a and c. Consecutive ".." simply
  // add up.
  int skip = 0;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (*it == "..") {
      ++skip;
    } else if (skip == 0) {
      kept.push_back(*it);
    } else {
      --skip;
    }
  }
  std::reverse(kept.begin(), kept.end());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += ps.separator;
    out += kept[i];
  }
  // A trailing separator survives only after a name; when nothing is kept, the head already ends
  // the path.
  if (trailing && !kept.empty()) out += ps.separator;
  if (is_bare_drive(ps, out)) out += ps.separator;
  return out;
}

std::string H_ADDPATH(std::string_view name_in, std::string_view dir_in, bool trailing) {
  const PathSystem& ps = path_system();
  const std::string name = trim(name_in);
  std::string dir = trim(dir_in);
  // A bare drive gets no separator: "C:" with "x" stays "C:x", relative to that drive's current
  // directory, instead of moving to its root.
  if (!dir.empty() && !is_bare_drive(ps, dir) && dir.back() != ps.separator) dir += ps.separator;
  // A name that carries its own root or drive wins, and the directory is dropped.
  std::string out = (!name.empty() && (name[0] == ps.separator || has_drive(ps, name))) ? name : dir + name;
  return trailing ? H_ADDSL(out) : out;
}

std::string H_STPATH(std::string_view path) {
  const PathSystem& ps = path_system();
  const std::string full = H_TRUEPATH(path);
  DriveMap& map = xb::rt().state<DriveMap>();
  if (!map.built) {
    // The environment is read on the first call only; later changes to these variables have no
    // effect in this runtime.
    map.built = true;
    // Only absolute directories map; kept without their trailing separator
    // ("/" becomes "", which is a prefix of every absolute path).
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      std::string dir = rtrim(platform::env_or_empty(std::string(1, letter)));
      if (dir.empty() || dir[0] != ps.separator) continue;
      while (!dir.empty() && dir.back() == ps.separator) dir.pop_back();
      map.drives.push_back({std::string(1, letter) + ":", dir});
    }
    // The longest directory must come first, because the loop below stops at the first match: a
    // mapping of /srv/data has to win over one of /srv. Equal lengths stay in letter order.
    std::stable_sort(map.drives.begin(), map.drives.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  }
  std::string out = full;
  for (const auto& [drive, dir] : map.drives) {
    // A whole leading run of components, never part of a name.
    const bool boundary = full.size() == dir.size() || (full.size() > dir.size() && full[dir.size()] == ps.separator);
    if (boundary && full.compare(0, dir.size(), dir) == 0) {
      const std::string rest = full.substr(dir.size());
      out = drive + (rest.empty() ? std::string(1, ps.separator) : rest);
      break;
    }
  }
  // The separators follow the workstation's system, not the one this code runs on. Unless the
  // variable names Linux, "P:/x" leaves as "P:\x". A path that no drive covers is translated in
  // the same way.
  return H_TRPATH(out, H_STOS("l").find("linux") != std::string::npos ? "L" : "W");
}

std::string H_DRIVE(std::string_view path) {
  const std::string p = trim(path);
  return has_drive(path_system(), p) ? p.substr(0, 2) : std::string();
}

std::string H_FILENAME(std::string_view path) {
  const PathSystem& ps = path_system();
  const std::size_t sep = path.rfind(ps.separator);
  if (sep != std::string_view::npos) return std::string(path.substr(sep + 1));
  // "C:x" has no separator, so the drive is cut off by its length.
  if (has_drive(ps, path)) return std::string(path.substr(2));
  return std::string(path);
}

std::string H_FILEFNAME(std::string_view path) {
  const std::string name = H_FILENAME(path);
  // The last dot counts: "a.tar.gz" gives "a.tar" here and "gz" in H_FILEEXT, neither holding the
  // dot. A name like ".x" gives an empty string.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string H_FILEEXT(std::string_view path) {
  const std::string name = H_FILENAME(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string H_PATH(std::string_view path) {
  if (!H_PATHVALID(path, nullptr, "G")) return {};
  const std::string p = trim(path);
  // Cutting the file name off the end keeps the separator or the drive before it: "a/b.txt" gives
  // "a/" and "C:x" gives "C:". An invalid path gives an empty string.
  return p.substr(0, p.size() - H_FILENAME(p).size());
}

bool H_RESOURCE(std::string_view path) {
  const PathSystem& ps = path_system();
  const std::string p = trim(path);
  // No wildcard option is passed, so a network path with "*" in its last component is refused.
  return ps.windows && p.size() >= 2 && p[0] == ps.separator && p[1] == ps.separator && H_PATHVALID(p);
}

bool H_VALFNAME(std::string_view name) {
  const std::string n = trim(name);
  if (n.empty()) return false;
  const PathSystem& ps = path_system();
  // Both slashes are forbidden, so a name that contains a directory fails as well.
  return std::none_of(n.begin(), n.end(), [&](char c) { return forbidden(ps, c); });
}

std::string H_ADDSL(std::string_view path) {
  const PathSystem& ps = path_system();
  // An empty path or a bare drive stays as it is, because a separator would turn "here" into the
  // root.
  if (path.empty() || is_bare_drive(ps, path) || path.back() == ps.separator) return std::string(path);
  return std::string(path) + ps.separator;
}

std::string H_CUTSL(std::string_view path) {
  // Removes one separator at most, and that of a root too: "/" gives an empty string and "C:\"
  // gives "C:".
  if (!path.empty() && path.back() == path_system().separator) return std::string(path.substr(0, path.size() - 1));
  return std::string(path);
}

std::string H_ALLF() { return path_system().windows ? "*.*" : "*"; }

std::string H_DELTODIGIT(std::string_view text) {
  const std::size_t i = text.find_first_of("0123456789");
  // Only the leading part goes; what follows the first digit stays, letters included. "RO123"
  // gives "123", and a text without digits gives an empty string.
  return i == std::string_view::npos ? std::string() : std::string(text.substr(i));
}

std::string H_ALIGNEXT(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (name.empty() || name[0] == '.' || dot == std::string_view::npos) return std::string(name);
  std::string out(name.substr(0, dot));
  // Puts the extension in column 10: "ab.dbf" becomes "ab", seven blanks and "dbf". A base of nine
  // or more characters is neither cut nor separated from the extension.
  if (out.size() < 9) out.resize(9, ' ');
  out += name.substr(dot + 1, 3);
  return out;
}

std::string X_FILERIGHT(std::string_view path, int width) {
  // Below 4 there is no room for the dots and a character, so the path comes back whole.
  if (width < 4 || path.size() <= static_cast<std::size_t>(width)) return std::string(path);
  const std::string_view tail = path.substr(path.size() - static_cast<std::size_t>(width - 4));
  const std::size_t sep = tail.find(path_system().separator);
  // Prefers to start at a separator. "/srv/data/abc.txt" at width 12 has the tail "/abc.txt" and
  // gives ".../abc.txt". At width 10 the tail "bc.txt" has no separator, so the last 7 characters
  // follow the dots.
  if (sep != std::string_view::npos) return "..." + std::string(tail.substr(sep));
  return "..." + std::string(path.substr(path.size() - static_cast<std::size_t>(width - 3)));
}

std::string H_TRSFFNAME(std::string_view templ, const Substitutions& given) {
  Substitutions pairs = given;
  if (pairs.empty()) {
    const std::string fiscal = X_SOCDATA("COD_FISCAL").str_or();
    xb::Value appl = xb::rt().vars.get("DATAAPPL");
    // The application date decides when it is set and not empty; otherwise it is today's date.
    const xb::Date d = appl.is_date() && !appl.date().empty() ? appl.date() : xb::rt().clock().today();
    const std::string year = std::to_string(d.year());
    std::string month = std::to_string(d.month());
    if (month.size() < 2) month.insert(0, "0");
    // Order matters: "aaaa" must be replaced before "aa", or the year 2024 would come out as
    // "2424".
    pairs = {{"cif", H_DELTODIGIT(trim(fiscal))},
             {"aaaa", year},
             {"aa", year.substr(year.size() - 2)},
             {"ll", month},
             {"ss", H_STATID()}};
  }
  std::string out(templ);
  for (const auto& [placeholder_in, value_in] : pairs) {
    const std::string placeholder = trim(placeholder_in);
    const std::string value = trim(value_in);
    if (placeholder.empty()) continue;
    // The search resumes after the inserted value, so a value that contains its own placeholder
    // cannot loop forever. Later pairs do search the text inserted by earlier ones.
    for (std::size_t at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder, at + value.size())) {
      out.replace(at, placeholder.size(), value);
    }
  }
  return out;
}

std::string H_TRSFFNAME(std::string_view templ, const xb::Value& pairs) {
  // NIL selects the standard placeholders, and so does an empty array, since the resulting list is
  // empty as well.
  if (pairs.is_nil()) return H_TRSFFNAME(templ, Substitutions{});
  if (!pairs.is_array()) H_END(1, "tip parametru eronat in h_TrsfFname()");
  Substitutions list;
  for (const xb::Value& item : pairs.arr().items) {
    const xb::Value& p = item.deref();
    // Every pair must hold two strings; a number is refused rather than converted. Elements after
    // the second are ignored.
    if (!p.is_array() || p.arr().size() < 2 || !p.arr().at1(1).is_string() || !p.arr().at1(2).is_string()) {
      H_END(1, "parametru eronat in h_TrsfFname()");
    }
    list.push_back({p.arr().at1(1).str(), p.arr().at1(2).str()});
  }
  return H_TRSFFNAME(templ, list);
}

namespace {

std::string with_case(std::string s, std::string_view option) {
  if (option == "l" || option == "L") {
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else if (option == "u" || option == "U") {
    for (char& c : s) c = xb::ascii_upper(c);
  }
  return s;
}

}  // namespace

std::string H_OS(std::string_view option) {
  // H_OS takes precedence over the system's own OS variable, so a station can override it.
  std::string os = platform::env_or_empty("H_OS");
  if (os.empty()) os = platform::env_or_empty("OS");
  return with_case(rtrim(os), option);
}

std::string H_STOS(std::string_view option) { return with_case(rtrim(platform::env_or_empty("H_STOS")), option); }

void register_path_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Purity;
  using xb::Value;
  r.add("H_PATHVALID", [](Args& a) -> Value {
    int depth = 0;
    const bool ok = a[0].is_string() && H_PATHVALID(a.str(0), &depth, a.str(2));
    // Set for a non-string argument too, where it is 0, so the caller's variable never keeps an
    // old depth.
    a.set(1, Value(depth));
    return Value(ok);
  });
  // Adapts both functions to script calls: the second argument is the soft flag, false by default,
  // and the third receives the message, or "" on success, which clears an earlier one.
  auto mapping = [](std::string (*fn)(std::string_view, bool, std::string*)) {
    return [fn](Args& a) -> Value {
      std::string error;
      std::string out = fn(a.str(0), a.logical(1, false), &error);
      a.set(2, Value(error));
      return Value(out);
    };
  };
  r.add("H_MAPPATH", mapping(&H_MAPPATH));
  r.add("H_OSPATH", mapping(&H_OSPATH));
  r.add("H_TRPATH", [](Args& a) -> Value { return Value(H_TRPATH(a.str(0), a.str(1))); });
  r.add("H_ABSPATH", [](Args& a) -> Value { return Value(H_ABSPATH(a.str(0))); });
  r.add("H_TRUEPATH", [](Args& a) -> Value { return Value(H_TRUEPATH(a.str(0))); });
  r.add("H_ADDPATH", [](Args& a) -> Value { return Value(H_ADDPATH(a.str(0), a.str(1), a.logical(2, false))); },
        Purity::Pure);
  r.add("H_STPATH", [](Args& a) -> Value { return Value(H_STPATH(a.str(0))); });
  // For the functions that take just a path: an argument that is not a string gives "".
  auto part = [](std::string (*fn)(std::string_view)) {
    return [fn](Args& a) -> Value { return a[0].is_string() ? Value(fn(a.str(0))) : Value(""); };
  };
  r.add("H_DRIVE", part(&H_DRIVE), Purity::Pure);
  r.add("H_FILE", part(&H_FILENAME), Purity::Pure);
  r.add("H_FILENAME", part(&H_FILENAME), Purity::Pure);
  r.add("H_FILEFNAME", part(&H_FILEFNAME), Purity::Pure);
  r.add("H_FILEEXT", part(&H_FILEEXT), Purity::Pure);
  r.add("H_PATH", part(&H_PATH), Purity::Pure);
  r.add("H_ADDSL", part(&H_ADDSL), Purity::Pure);
  r.add("H_CUTSL", part(&H_CUTSL), Purity::Pure);
  r.add("H_DELTODIGIT", part(&H_DELTODIGIT), Purity::Pure);
  r.add("H_ALIGNEXT", part(&H_ALIGNEXT), Purity::Pure);
  r.add("H_RESOURCE", [](Args& a) -> Value { return Value(a[0].is_string() && H_RESOURCE(a.str(0))); },
        Purity::Pure);
  r.add("H_VALFNAME", [](Args& a) -> Value { return Value(a[0].is_string() && H_VALFNAME(a.str(0))); },
        Purity::Pure);
  r.add("H_ALLF", [](Args&) -> Value { return Value(H_ALLF()); }, Purity::Pure);
  r.add("X_FILERIGHT", [](Args& a) -> Value { return Value(X_FILERIGHT(a.str(0), static_cast<int>(a.integer(1, 35)))); },
        Purity::Pure);
  r.add("H_TRSFFNAME", [](Args& a) -> Value { return Value(H_TRSFFNAME(a.str(0), a[1])); });
  r.add("H_OS", [](Args& a) -> Value { return Value(H_OS(a.str(0))); }, Purity::Pure);
  r.add("H_STOS", [](Args& a) -> Value { return Value(H_STOS(a.str(0))); }, Purity::Pure);
}

}  // namespace services
