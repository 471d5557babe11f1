/*
 * Turns the columns that follow a table's update counter into descriptors, and works out their
 * pictures, labels, titles and widths. The describing pass reads the field list once, carrying the
 * open group from one field to the next. The fitting functions work on plain widths and return
 * indexes, so they need no window. The last functions change a form's item list in place: one
 * closes up rows, the other adds the line that tells how many fields are hidden.
 */
#include "framework/ui/form/supplementary_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "framework/services/blanks.h"
#include "framework/ui/form/items.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/term/get.h"

namespace ui::form {

namespace {

using xb::Value;

constexpr std::size_t kRubricWidth = 12;
constexpr int kLabelWidth = 10;
constexpr int kPictureMargin = 16;
constexpr int kMaxCharColumn = 20;

std::string supl_upper(std::string s) {
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string supl_lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// First letter upper case, the rest lower case.
std::string supl_capitalised(const std::string& s) {
  std::string out = supl_lower(s);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

bool described_type(char t) { return t == 'C' || t == 'N' || t == 'D' || t == 'L'; }

// An empty value already has the field's full size: a character field of length 5 starts as five
// blanks, and a negative length counts as 0.
Value initial_value(const SupplementaryField& f) {
  switch (f.type) {
    case 'C':
      return Value(std::string(static_cast<std::size_t>(std::max(0, f.length)), ' '));
    case 'N':
      return Value::number(0, f.decimals, f.length);
    case 'D':
      return Value(xb::Date());
    default:
      return Value(false);
  }
}

}  // namespace

std::string supplementary_picture(const SupplementaryField& f, int width) {
  switch (f.type) {
    case 'D':
      return "@D";
    case 'L':
      return "@L";
    case 'N':
      // The point takes one place of the length: length 8 with 2 decimals gives "99999.99", five
      // digits, the point and two digits.
      if (f.decimals > 0)
        return std::string(static_cast<std::size_t>(std::max(0, f.length - f.decimals - 1)), '9') + "." +
               std::string(static_cast<std::size_t>(f.decimals), '9');
      return std::string(static_cast<std::size_t>(std::max(0, f.length)), '9');
    default:
      break;
  }
  const auto L = static_cast<std::size_t>(std::max(0, f.length));
  const auto n = static_cast<std::size_t>(std::max(0, f.term_length));
  std::string picture;
  // A list of terms with separators between them: L = 11 and n = 3 give 12 % 4 = 0, so three
  // groups, "XXX,XXX,XXX".
  if (!f.rubric.empty() && !f.upper && n > 0 && (L + 1) % (n + 1) == 0) {
    for (std::size_t g = 0; g < (L + 1) / (n + 1); ++g) picture.append(g ? "," : "").append(n, 'X');
  } else if (!f.rubric.empty() && !f.upper && n > 0 && L % (n + 1) == 0) {
    // Here each term has its own separator, the last one too: L = 12 and n = 3 give
    // "XXX,XXX,XXX,". Either way the picture is exactly L characters long.
    for (std::size_t g = 0; g < L / (n + 1); ++g) picture.append(n, 'X').append(",");
  } else {
    picture.assign(L, f.upper ? '!' : 'X');
  }
  // With a width of 80 the room is 64, so a 70-character picture scrolls as "@xS64 " and the
  // picture. A width of 16 or less still leaves a scroll width of 1.
  const int room = width - kPictureMargin;
  if (static_cast<int>(picture.size()) > room) {
    std::string out = f.upper ? "@S" : "@xS";
    out.append(std::to_string(std::max(1, room))).append(" ").append(picture);
    return out;
  }
  return f.upper ? picture : std::string("@x ").append(picture);
}

std::optional<std::vector<SupplementaryField>> describe_supplementary(const std::vector<TableField>& fields,
                                                                    const RubricLookup& rubric,
                                                                    std::optional<int> width) {
  std::size_t at = 0;
  while (at < fields.size() && supl_upper(fields[at].name).rfind("NB_UPD", 0) != 0) ++at;
  if (at == fields.size()) return std::nullopt;
  std::vector<SupplementaryField> out;
  std::string group;   // the group's two characters
  std::string prefix;  // the next member's prompt prefix
  for (std::size_t i = at + 1; i < fields.size(); ++i) {
    const TableField& t = fields[i];
    const std::string name = supl_upper(t.name);
    // The look-ahead makes a logical field a heading only when a member follows directly;
    // otherwise it is described as a field of its own.
    if (t.type == 'L' && name.size() > 2 && name[1] == '_' && i + 1 < fields.size() &&
        supl_upper(fields[i + 1].name).compare(0, 2, name.substr(0, 2)) == 0) {
      group = name.substr(0, 2);
      // Eight characters and the colon make nine, the same as the blanks given to later members,
      // so their names line up: a heading X_GROUP followed by X_ONE and X_TWO gives "Group   :One"
      // and then nine blanks and "Two".
      prefix = xb::padded(supl_capitalised(name.substr(2)), 8) + ":";
      continue;
    }
    // The first field with other leading characters closes the group, and a later field with the
    // old ones does not reopen it.
    if (!group.empty() && name.compare(0, 2, group) != 0) group.clear();
    // Skipped before the prefix is used, so if a memo comes first in a group the heading passes to
    // the next described member.
    if (!described_type(t.type)) continue;
    SupplementaryField f;
    f.name = name;
    f.type = t.type;
    f.length = t.length;
    f.decimals = t.decimals;
    // Counted from 1 over the whole table, fields before the counter included.
    f.position = static_cast<int>(i + 1);
    if (!group.empty()) {
      f.prompt = prefix + supl_capitalised(name.substr(2));
      prefix = std::string(9, ' ');
    } else {
      f.prompt = supl_capitalised(name);
    }
    if (t.type == 'C' && rubric) {
      if (const auto r = rubric(xb::padded(name, kRubricWidth))) {
        f.rubric = r->code;
        f.upper = r->upper;
        f.term_length = r->term_length;
      }
    }
    f.value = initial_value(f);
    if (width) f.picture = supplementary_picture(f, *width);
    out.push_back(std::move(f));
  }
  return out;
}

std::string supplementary_label(const SupplementaryField& f) {
  return xb::padded(f.prompt, static_cast<std::size_t>(kLabelWidth)) + ":";
}

std::string supplementary_title(const SupplementaryField& f) {
  // Drops the group heading: "Group   :One" gives "One", while a prompt without a colon is used
  // whole.
  const std::size_t colon = f.prompt.find(':');
  return services::trim(colon == std::string::npos ? f.prompt : f.prompt.substr(colon + 1));
}

int supplementary_width(const SupplementaryField& f) {
  const int title = static_cast<int>(supplementary_title(f).size());
  switch (f.type) {
    case 'C':
      return std::max(title, std::min(kMaxCharColumn, f.length));
    case 'D':
      return 10;
    default:
      return std::max(title, f.length);
  }
}

std::vector<std::size_t> fitting_wanted(const std::vector<std::string>& titles, const std::vector<int>& widths,
                                        const std::vector<std::string>& wanted, std::vector<int> used, int last_col) {
  std::vector<std::size_t> kept;
  // One column for the left edge, then each width and its separator. With one used column of 10
  // the total is 12; a column of 8 would bring it to 21 and is refused when last_col is 20.
  int total = 1;
  for (int w : used) total += w + 1;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    std::string key;
    for (char c : supl_lower(titles[i]))
      if (c != ' ') key += c;
    if (std::find(wanted.begin(), wanted.end(), key) == wanted.end()) continue;
    // Ends the search instead of trying narrower columns further on, so the columns kept are the
    // first wanted ones in title order.
    if (total + widths[i] + 1 > last_col) break;
    total += widths[i] + 1;
    kept.push_back(i);
  }
  return kept;
}

std::vector<std::size_t> drop_by_priority(const std::vector<int>& widths, const std::vector<int>& priorities,
                                          int screen_width) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < widths.size(); ++i) kept.push_back(i);
  const int top = priorities.empty() ? 0 : *std::max_element(priorities.begin(), priorities.end());
  // The total is measured again before each priority, so no more columns go than needed: widths
  // 10, 10, 10 with priorities 0, 1, 2 on a screen of 25 total 34, the second column goes, and 23
  // fits. Columns of priority 0 or without an entry stay, even if the rest is still too wide.
  for (int p = 1; p <= top; ++p) {
    int total = 1;
    for (std::size_t i : kept) total += widths[i] + 1;
    if (total <= screen_width) break;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (kept[k] < priorities.size() && priorities[kept[k]] == p) {
        kept.erase(kept.begin() + static_cast<long>(k));
        // At most one column goes for each priority. Leaving the loop here also keeps the index
        // from running on over the shortened list.
        break;
      }
    }
  }
  return kept;
}

// Positions number items from 1, and no item is removed, so the remaining positions stay correct
// from one call to the next. All checks come before the first change. With position 3 in a list of
// 5, items 3, 4 and 5 move up one row.
bool CS_COMPRESS(const Value& items, const Value& positions) {
  const Value& list = items.deref();
  const Value& where = positions.deref();
  if (!list.is_array() || !where.is_array() || where.arr().items.empty()) return false;
  const double first = where.arr().items.front().num_or(0);
  const std::size_t count = list.arr().items.size();
  if (first < 1 || first > static_cast<double>(count)) return false;
  for (std::size_t i = static_cast<std::size_t>(first) - 1; i < count; ++i) {
    const Value& item = list.arr().items[i];
    if (is_say_item(item)) {
      Value& row = item.arr().items[0];
      // A say item keeps its row as its first value; a field keeps it in the GET itself, so the
      // two are moved differently.
      row = Value(row.num_or(0) - 1);
    } else if (xb::Get* get = get_at(list, static_cast<int>(i + 1))) {
      get->row -= 1;
    }
  }
  where.arr().items.erase(where.arr().items.begin());
  return true;
}

std::string hidden_fields_text(int number) {
  char digits[16];
  // Two digits at least: 3 gives "03" and 120 stays "120".
  std::snprintf(digits, sizeof digits, "%02d", number);
  return std::string("Campuri neafisate: ").append(digits);
}

xb::Value H_CSSAYA(int number, int row, const xb::Value& items) {
  // The item is added to the caller's own list, which is also the result; a value that is not an
  // array comes back untouched.
  const xb::Value& list = items.deref();
  if (!list.is_array()) return items;
  const std::string text = hidden_fields_text(number);
  list.arr().items.push_back(make_record(
      {xb::Value(row), xb::Value(1), native([text](std::span<const xb::Value>) { return xb::Value(text); }),
       xb::Value("")}));
  return list;
}

}  // namespace ui::form
