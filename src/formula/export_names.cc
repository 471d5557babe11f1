/*
 * Turns column headings and titles into names and lines an export can use. Field names and
 * captions are first derived one by one and then passed together through make_unique, which
 * changes those that clash. The title functions work on a single string and are also registered
 * for use in stored expressions.
 */
#include "formula/export_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "statement_tables/encodings.h"
#include "xbase/blanks.h"

namespace formula {

namespace {

// Tests the ranges directly instead of using isalnum, so the locale has no say and accented
// letters count as other characters.
bool ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

// Renames, until no two clash, every clashing name by `rename`; `fixed`
// names never change but count as clashes.
template <class Rename>
void make_unique(std::vector<std::string>& names, const std::vector<std::string>& fixed, Rename rename, bool fold) {
  auto key = [&](const std::string& s) { return fold ? upper(s) : s; };
  // The limit ends the loop even if renaming cannot separate two names.
  for (int round = 0; round < 10; ++round) {
    // Clashes are marked for the whole list before anything is renamed, so both partners of a pair
    // change, not just the later one.
    std::vector<bool> clash(names.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (const std::string& f : fixed) clash[i] = clash[i] || key(f) == key(names[i]);
      for (std::size_t j = 0; j < names.size(); ++j) {
        if (i != j && key(names[i]) == key(names[j])) clash[i] = true;
      }
      any = any || clash[i];
    }
    if (!any) return;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (clash[i]) names[i] = rename(i, names[i]);
    }
  }
}

}  // namespace

// The cut comes last: "Total -  2023" becomes "Total_2023", exactly 10 characters, while "Sold
// initial 1" ends as "Sold_initi".
std::string FLDNAMETRAN(std::string_view name) {
  std::string out;
  bool run = false;
  for (char c : name) {
    if (ascii_alnum(c)) {
      out += c;
      run = false;
    } else if (!run) {
      out += '_';
      run = true;
    }
  }
  return out.substr(0, 10);
}

const std::vector<std::string>& export_fixed_fields() {
  static const std::vector<std::string> fields = {"PER", "SIT_COD", "RND_COD", "RND_TIT1", "RND_TIT2", "RND_TIT3",
                                                  "RND_TIT4"};
  return fields;
}

std::vector<std::string> dbf_field_names(const std::vector<ExportedColumn>& columns) {
  std::vector<std::string> names;
  for (const ExportedColumn& c : columns) {
    std::string n = upper(FLDNAMETRAN(xb::trimmed(c.name)));
    if (n.empty()) {
      // Only a blank heading gets here, so column 7 becomes "C07"; a heading of signs alone has
      // already become "_" and turns into "C_" below.
      n = std::string("C").append(two_digits(c.column));
    } else if (!std::isalpha(static_cast<unsigned char>(n[0]))) {
      n = std::string("C").append(n).substr(0, 10);
    }
    names.push_back(std::move(n));
  }
  // Two columns "VALOARE" with the numbers 3 and 4 become "VALOARE_03" and "VALOARE_04". A heading
  // "PER" in column 5 clashes with the fixed field and becomes "PER_____05". Eight characters plus
  // two digits stay within the 10 allowed for a field name.
  make_unique(names, export_fixed_fields(), [&](std::size_t i, const std::string& n) {
    std::string head = n.substr(0, 8);
    head.append(8 - head.size(), '_');
    return head + two_digits(columns[i].column);
  }, true);
  return names;
}

std::vector<std::string> caption_names(const std::vector<ExportedColumn>& columns) {
  std::vector<std::string> names;
  for (const ExportedColumn& c : columns) names.push_back(xb::rtrim(c.name));
  // New captions are built from this copy, so a second round does not add a second number: "Total"
  // in column 3 stays "Total-03".
  std::vector<std::string> original = names;
  make_unique(names, {}, [&](std::size_t i, const std::string&) {
    return original[i] + "-" + two_digits(columns[i].column);
  }, false);
  return names;
}

// "Sold;initial//lei" gives "Sold", "initial", a rule of 7 underscores and "lei". Rules are filled
// in at the end, because a longer line may still follow them.
std::vector<std::string> WRAPTITLE(std::string_view heading) {
  std::vector<std::string> lines;
  // Marks the rule lines, which would otherwise look like ordinary empty lines until they are
  // filled.
  std::vector<bool> rule;
  std::string current;
  auto end_line = [&](bool is_rule) {
    lines.push_back(is_rule ? std::string() : xb::rtrim(current));
    rule.push_back(is_rule);
    current.clear();
  };
  for (std::size_t i = 0; i < heading.size(); ++i) {
    if (heading[i] == ';') {
      end_line(false);
    } else if (heading.compare(i, 2, "//") == 0) {
      // Nothing is pending when "//" follows a ";" directly, and no blank line may slip in
      // between.
      if (!current.empty()) end_line(false);
      end_line(true);
      ++i;
    } else {
      current += heading[i];
    }
  }
  // An empty heading still yields one empty line, while a final ";" adds none.
  if (!current.empty() || lines.empty()) end_line(false);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!rule[i]) longest = std::max(longest, lines[i].size());
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (rule[i]) lines[i] = std::string(longest, '_');
  }
  return lines;
}

std::string SPLITTITLU(std::string_view title) {
  std::string out;
  for (int k = 0; k < statements::kTitleLines; ++k) {
    const std::size_t from = static_cast<std::size_t>(k * statements::kTitleLineWidth);
    // Looks at the whole remainder, not just this quarter, so a blank quarter with text after it
    // is kept as an empty line.
    if (from >= title.size() || xb::trimmed(title.substr(from)).empty()) break;
    if (k > 0) out += "\r\n";
    out += xb::rtrim(title.substr(from, statements::kTitleLineWidth));
  }
  return out;
}

std::string FORMTITLU(std::string_view heading) {
  std::string out;
  for (char c : heading) {
    if (c == ';') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The letters have no zero digit, hence the n - 1 in both places: 28 gives "B" from 27 % 26 = 1,
// then n = 27 / 26 = 1 gives "A", together "AB". Zero and negative numbers give an empty string.
std::string TRSFCOL(int n) {
  std::string out;
  for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

void register_export_functions(xb::Registry& r) {
  using xb::Purity;
  using xb::Value;
  r.add("SPLITTITLU", [](xb::Args& a) { return Value(SPLITTITLU(a.str(0))); }, Purity::Pure);
  r.add("FORMTITLU", [](xb::Args& a) { return Value(FORMTITLU(a.str(0))); }, Purity::Pure);
  r.add("TRSFCOL", [](xb::Args& a) { return Value(TRSFCOL(static_cast<int>(a.integer(0)))); }, Purity::Pure);
  r.add("WRAPTITLE", [](xb::Args& a) {
    std::vector<Value> lines;
    for (const std::string& l : WRAPTITLE(a.str(0))) lines.push_back(Value(l));
    return Value(xb::make_array(std::move(lines)));
  }, Purity::Pure);
}

}  // namespace formula
