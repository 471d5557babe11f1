/*
 * Decides from its arguments alone whether a group's dates and names are acceptable, how a chosen
 * directory is written, and which commands a pull-down offers. The checks return an empty string
 * to accept and the message to show otherwise. period_dates_error runs the date checks in order,
 * the last one relying on what the earlier ones established. Directories are compared in one
 * common form and get their final separators at the end. No state is kept between calls.
 */
#include "statements/screens/group_rules.h"

#include <algorithm>

#include "framework/services/blanks.h"

namespace statements::screens {
namespace {

bool first_day(xb::Date d) { return d.day_of_month() == 1; }
bool is_last_day(xb::Date d) { return d.day_of_month() == xb::days_in_month(d.year(), d.month()); }

// The path with "/" separators, no closing separator (the root stays "/").
std::string normalised(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a separator gives "".
std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string windows_separators(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

std::string period_start_error(xb::Date start) {
  if (start.empty() || first_day(start)) return "";
  return "Data de inceput nu este pima zi din luna !";
}

std::string period_end_error(xb::Date end) {
  if (end.empty()) return "Data eronata !";
  if (!first_day(end) && !is_last_day(end)) return "Data de sfirsit nu este prima sau ultima zi din luna !";
  return "";
}

std::string period_sequence_error(xb::Date start, xb::Date end) {
  if (start.year() != end.year()) return "Inceput perioada si sfirsit perioada trebuie sa fie in acelasi an !";
  if (start > end) return "Inceput perioada > sfarsit perioada !";
  // Equal dates are accepted before the last-day test: 01.01.2024 twice passes, while 01.01.2024 -
  // 01.03.2024 is refused.
  if (start == end) return "";
  if (!is_last_day(end)) return "Data de sfarsit nu este ultima zi din luna !";
  return "";
}

std::string period_dates_error(xb::Date start, xb::Date end) {
  if (std::string e = period_start_error(start); !e.empty()) return e;
  if (start.empty()) return "";
  if (std::string e = period_end_error(end); !e.empty()) return e;
  return period_sequence_error(start, end);
}

std::string period_name_error(const std::vector<std::string>& names, std::size_t n) {
  // An index outside the list or a blank name is no error, so several periods may stay unnamed.
  if (n == 0 || n > names.size() || services::trim(names[n - 1]).empty()) return "";
  for (std::size_t i = 1; i <= names.size(); ++i) {
    if (i != n && names[i - 1] == names[n - 1]) return "Perioada existenta !";
  }
  return "";
}

DirectoryValue chosen_directory_value(std::string_view data_dir, std::string_view chosen) {
  const std::string data = normalised(data_dir);
  const std::string dir = normalised(chosen);
  std::string value;
  // The separator test keeps "/srv/data2" from counting as inside "/srv/data"; it falls to the
  // next branch and becomes "..\data2".
  if (dir.size() > data.size() && dir.compare(0, data.size(), data) == 0 && dir[data.size()] == '/') {
    value = dir.substr(data.size() + 1);
  } else if (!parent_of(dir).empty() && parent_of(dir) == parent_of(data) && dir != data) {
    value = "../" + dir.substr(dir.rfind('/') + 1);
  } else {
    value = dir;
  }
  value = windows_separators(value);
  // The width is tested on the final text, the one the field will hold.
  if (value.size() > kDirectoryWidth) return {"", "Cale prea lunga (maxim 30 caractere) !"};
  return {value, ""};
}

std::string collected_letters(const std::vector<std::string>& vexp) {
  std::string letters;
  for (const std::string& v : vexp) {
    // Values "AB " and "BC" give "ABC".
    for (char c : services::trim(v)) {
      if (letters.find(c) == std::string::npos) letters.push_back(c);
    }
  }
  return letters;
}

std::vector<PullDownItem> operation_items(const std::vector<Command>& e_commands,
                                          const std::vector<Command>& vexp_commands, std::string_view letters) {
  // The operation letter is the sixth character of the code, so "VEXP_A" is offered when the
  // letters contain A; shorter codes never match.
  auto letter_of = [letters](const Command& c) {
    return c.code.size() >= 6 && letters.find(c.code[5]) != std::string_view::npos;
  };
  std::size_t width = 0;
  for (const Command& c : e_commands) width = std::max(width, services::rtrim(c.name).size());
  bool any_vexp = false;
  for (const Command& c : vexp_commands) {
    if (!letter_of(c)) continue;
    any_vexp = true;
    width = std::max(width, services::rtrim(c.name).size());
  }
  std::vector<PullDownItem> items;
  for (const Command& c : e_commands) items.push_back({services::rtrim(c.name), c.code});
  // The separator is as wide as the longest name and stands only between two groups of commands;
  // its empty code marks it as not runnable.
  if (!e_commands.empty() && any_vexp) items.push_back({std::string(width, '\xC4'), ""});
  for (const Command& c : vexp_commands) {
    if (letter_of(c) && !c.name.starts_with('<')) items.push_back({services::rtrim(c.name), c.code});
  }
  return items;
}

}  // namespace statements::screens
