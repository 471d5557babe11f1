/*
 * Reads and rewrites memos that hold several named texts behind a directory of fixed-length lines.
 * Reading and writing both bring the memo to the current form, have directory() check every line,
 * and only then cut texts out by position. A change never edits the memo in place: all texts are
 * collected anew with positions relative to the text part, and the directory's length is added
 * once the number of sections is known.
 */
#include "framework/services/submemo.h"

#include <vector>

#include "framework/services/end.h"
#include "xbase/blanks.h"

namespace services {

namespace {

constexpr std::string_view kMagic = "HSUBMEMO\r\n";
constexpr std::string_view kOldLabel = "PgDescr:";
constexpr std::size_t kOldLength = 40;
constexpr std::size_t kSubmemoLineLength = 20;
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kPositionLength = 5;
constexpr std::size_t kCheckLength = 5;
constexpr std::string_view kCheck = "    0";
constexpr std::size_t kMaxPosition = 99999;

struct Entry {
  std::string name;   // 8 characters
  std::size_t position;  // 1-based, in the whole memo
  std::string check;  // 5 characters
};

// directory() relies on this not returning: the code after a failed check goes on to use the value
// just rejected, such as *first.
[[noreturn]] void damaged() { services::H_END(1, "Submemo distrus"); }

std::string padded_name(std::string_view name) { return xb::padded(name, kNameLength); }

std::string right_aligned(std::size_t n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// The number written in a position field: blanks then digits, nothing else.
std::optional<std::size_t> position_field(std::string_view field) {
  // "   31" gives 31, while "31   " and five blanks give no value. The fields passed in are 5
  // characters wide, so n stays within 99999.
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return std::nullopt;
  std::size_t n = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(field[i] - '0');
  }
  return n;
}

// A working copy in the current form: the older 40-character form becomes a
// sub-memo with its one section.
std::string current_form(std::string_view memo) {
  if (memo.size() == kOldLength && memo.substr(0, kOldLabel.size()) == kOldLabel) {
    std::string_view first_line = memo;
    const std::size_t end = first_line.find_first_of("\r\n");
    if (end != std::string_view::npos) first_line = first_line.substr(0, end);
    std::string text = xb::rtrim(first_line);
    text.erase(0, kOldLabel.size());
    const std::size_t header = kMagic.size() + kSubmemoLineLength;
    // The magic line and one directory line make a header of 30, so the text starts at 31. The
    // label has exactly 8 characters and fills the name field without padding.
    return std::string(kMagic) + std::string(kOldLabel) + right_aligned(header + 1, kPositionLength) +
           std::string(kCheck) + "\r\n" + text;
  }
  return std::string(memo);
}

// The directory of a non-empty memo in the current form. Every entry is
// checked against the memo, so cutting a section never reads outside it.
std::vector<Entry> directory(const std::string& memo) {
  if (memo.compare(0, kMagic.size(), kMagic) != 0) damaged();
  std::vector<Entry> entries;
  if (memo.size() == kMagic.size()) return entries;  // a magic line alone: no sections
  if (memo.size() < kMagic.size() + kSubmemoLineLength) damaged();
  const auto first = position_field(std::string_view(memo).substr(kMagic.size() + kNameLength, kPositionLength));
  // The first position also tells where the directory ends: 31 means one line, 51 means two. One
  // past the end of the memo is allowed, because an empty text may start there.
  if (!first || *first < kMagic.size() + kSubmemoLineLength + 1 || *first > memo.size() + 1) damaged();
  const std::size_t header = *first - 1;
  if ((header - kMagic.size()) % kSubmemoLineLength != 0) damaged();
  std::size_t previous = *first;
  for (std::size_t at = kMagic.size(); at < header; at += kSubmemoLineLength) {
    const std::string_view line = std::string_view(memo).substr(at, kSubmemoLineLength);
    if (line.substr(kSubmemoLineLength - 2) != "\r\n") damaged();
    const auto position = position_field(line.substr(kNameLength, kPositionLength));
    // Positions may repeat (an empty section) but not go back, so the subtraction in
    // section_text() never wraps.
    if (!position || *position < previous || *position > memo.size() + 1) damaged();
    const std::string_view check = line.substr(kNameLength + kPositionLength, kCheckLength);
    entries.push_back({std::string(line.substr(0, kNameLength)), *position, std::string(check)});
    previous = *position;
  }
  return entries;
}

// The text of entry i.
std::string_view section_text(const std::string& memo, const std::vector<Entry>& entries, std::size_t i) {
  const std::size_t from = entries[i].position - 1;
  const std::size_t to = i + 1 < entries.size() ? entries[i + 1].position - 1 : memo.size();
  return std::string_view(memo).substr(from, to - from);
}

}  // namespace

std::string H_MEMOCHKSUM(std::string_view) { return std::string(kCheck); }

std::string H_GETSUBMEMO(std::string_view memo_in, std::string_view name) {
  if (memo_in.empty()) return {};
  const std::string memo = current_form(memo_in);
  const std::vector<Entry> entries = directory(memo);
  const std::string key = padded_name(name);
  std::string found;
  // There is no early exit, so a later entry of the same name overwrites found.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name != key) continue;
    const std::string_view text = section_text(memo, entries, i);
    if (entries[i].check.compare(0, kCheck.size(), H_MEMOCHKSUM(text)) != 0) damaged();
    found = std::string(text);
  }
  return found;
}

std::optional<std::string> H_PUTSUBMEMO(std::string_view memo_in, std::string_view name, std::string_view text) {
  const std::string key = padded_name(name);
  std::vector<Entry> out;  // positions within the texts part, from 1
  std::string texts;
  bool placed = false;
  auto add = [&](const std::string& entry_name, std::string_view body, std::string check) {
    out.push_back({entry_name, texts.size() + 1, std::move(check)});
    texts.append(body);
    // The part of the limit that can be tested before the directory's length is known; the full
    // test follows once all sections are collected.
    return texts.size() + 1 <= kMaxPosition;
  };
  if (!memo_in.empty()) {
    const std::string memo = current_form(memo_in);
    const std::vector<Entry> entries = directory(memo);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == key) {
        placed = true;
        // Each entry of this name is replaced, duplicates included; with an empty text nothing is
        // added and the entry drops out.
        if (!text.empty() && !add(key, text, H_MEMOCHKSUM(text))) return std::nullopt;
      } else if (!add(entries[i].name, section_text(memo, entries, i), entries[i].check)) {
        return std::nullopt;
      }
    }
  }
  if (!placed && !text.empty() && !add(key, text, H_MEMOCHKSUM(text))) return std::nullopt;
  const std::size_t header = kMagic.size() + kSubmemoLineLength * out.size();
  // With one section the header is 30, so the longest text is 99968 characters: 99968 + 1 + 30 is
  // exactly 99999, and one more is refused.
  if (texts.size() + 1 + header > kMaxPosition) return std::nullopt;
  if (out.empty()) return std::string();
  std::string memo(kMagic);
  for (const Entry& e : out) {
    memo += e.name;
    // Positions become absolute here: two texts of 3 and 4 characters stand at 1 and 4 in out, and
    // the 50-character header turns these into 51 and 54.
    memo += right_aligned(e.position + header, kPositionLength);
    memo += e.check;
    memo += "\r\n";
  }
  memo += texts;
  return memo;
}

void register_submemo_functions(xb::Registry& r) {
  r.add("H_GETSUBMEMO", [](xb::Args& a) -> xb::Value { return xb::Value(H_GETSUBMEMO(a.str(0), a.str(1))); });
  r.add("H_PUTSUBMEMO", [](xb::Args& a) -> xb::Value {
    std::optional<std::string> memo = H_PUTSUBMEMO(a.str(0), a.str(1), a.str(2));
    // Without a result the argument is not set, so the caller's variable keeps its old memo.
    if (!memo) return xb::Value(false);
    a.set(0, xb::Value(std::move(*memo)));
    return xb::Value(true);
  });
  r.add("H_MEMOCHKSUM", [](xb::Args& a) -> xb::Value { return xb::Value(H_MEMOCHKSUM(a.str(0))); }, xb::Purity::Pure);
}

}  // namespace services
