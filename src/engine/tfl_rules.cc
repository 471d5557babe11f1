/*
 * Pure checks and calculations for catalog definitions: nothing here reads a table, touches the
 * screen or keeps state, so the functions can be called in any order. A check returns the text to
 * show, and an empty string means accepted. The counting turns the two-digit number into a
 * position, looks for a mark at that position in each field's mark string, and adds up the widths
 * of the marked fields. The last two functions turn those results into display cells, where
 * exceeding a limit only adds a question mark.
 */
#include "engine/tfl_rules.h"

#include <algorithm>
#include <cctype>

#include "engine/catalog_layouts.h"
#include "xbase/blanks.h"

namespace engine {

namespace {

// The casts matter: isdigit is undefined for negative values, which a signed char gives for bytes
// above 127.
bool two_digits(std::string_view n) {
  return n.size() == 2 && std::isdigit(static_cast<unsigned char>(n[0])) &&
         std::isdigit(static_cast<unsigned char>(n[1]));
}

// The number 1..99 of a two-digit text, 0 otherwise.
int number_of(std::string_view n) { return two_digits(n) ? (n[0] - '0') * 10 + (n[1] - '0') : 0; }

// Whether position n (from 1) of a mark string holds a mark.
bool marked_at(std::string_view marks, int n) {
  // Any character but a blank is a mark, and a position past the end of a short string counts as
  // unmarked. The n >= 1 test must come first, because n - 1 would wrap to a huge index for 0.
  return n >= 1 && static_cast<std::size_t>(n) <= marks.size() && marks[static_cast<std::size_t>(n - 1)] != ' ';
}

std::string right_in_4(int value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return digits;
}

// Four characters for the value and two for the suffix keep the cells aligned: 12 gives "  12  "
// and 0 gives "   -  ". A value of five digits is not cut, so it widens the cell.
std::string shown(int value, bool past_limit) {
  return (value == 0 ? std::string("   -") : right_in_4(value)) + (past_limit ? " ?" : "  ");
}

constexpr int kMostScreenFields = 38;
constexpr int kWidestWindow = 80;
constexpr int kWidestList = 272;
// VAL_NR admits list numbers up to 99, but TFL_REFR counts only lists 1 to 15 and hands the old
// counts back for the others.
constexpr int kCountedLists = 15;
constexpr int kWidestListedText = 50;

}  // namespace

std::string VAL_NR(char kind, std::string_view number, std::string_view tip, bool exists) {
  int most = 0;
  std::string message;
  switch (kind) {
    case kTflHooks:
      most = 2;
      message = "Valori admise: 01, 02 !";
      break;
    case kTflInitial:
      most = 3;
      message = "Valori admise: 01, ..., 03 !";
      break;
    case kTflWindow:
    case kTflScreen:
      most = kMarkPositions;
      message = "Valori admise: 01, ..., 20 !";
      break;
    case kTflExport:
      most = 9;
      message = "Valori admise: 01, ..., 09 sau 0A, ..., 0J !";
      break;
    default:  // operations, lists
      most = 99;
      message = "Valori admise: 01, ..., 99 !";
      break;
  }
  const int n = number_of(number);
  const bool export_letter = kind == kTflExport && number.size() == 2 && number[0] == '0' && number[1] >= 'A' &&
                             number[1] <= 'J';
  // Text that is not two digits parses to 0, so "1 " and "00" both fail here. An export number
  // such as "0B" parses to 0 too and passes only through export_letter. The range comes before the
  // key test, so a bad number is never reported as taken.
  if (!export_letter && (n < 1 || n > most)) return message;
  if (exists) {
    std::string taken = xb::trim(tip);
    taken.append(" / ").append(number).append(" - existent !");
    return taken;
  }
  return "";
}

std::string TFL_VERO(char kind, std::string_view letters) {
  const std::string_view set = kind == kTflScreen ? std::string_view("VMNmAa#S ") : std::string_view("RFADN- ");
  std::string seen;
  for (char c : letters) {
    // The set is compared with the letter as typed and only the repeat test folds case. "Mm" on a
    // screen is therefore refused as a repeat, while a lower-case "r" on an operation already
    // fails here.
    if (set.find(c) == std::string_view::npos) return "Operatii eronate !";
    if (c == ' ') continue;
    const char folded = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (seen.find(folded) != std::string::npos) return "Operatii eronate !";
    seen.push_back(folded);
  }
  if (kind != kTflScreen) {
    const auto has = [&](char c) { return seen.find(c) != std::string::npos; };
    if (has('F') && has('A')) return "Operatiile \"F\" si \"A\" se exclud reciproc !";
    if (has('D') && has('N')) return "Operatiile \"D\" si \"N\" se exclud reciproc !";
  }
  return "";
}

std::string list_kind_message(std::string_view name, char list_kind, bool tdoc_mode) {
  if (xb::trimmed(name).empty()) return list_kind == ' ' ? "" : "Valoare eronata !";
  const std::string_view allowed = tdoc_mode ? "LCEDP" : "LCEP";
  if (list_kind != '\0' && allowed.find(list_kind) != std::string_view::npos) return "";
  return tdoc_mode ? "Valoare eronata !  Introduceti: L, C, E, D sau P" : "Valoare eronata !  Introduceti: L, C, E sau P";
}

std::string export_kind_message(std::string_view name, char export_kind) {
  if (xb::trimmed(name).empty()) return export_kind == ' ' ? "" : "Valoare eronata !";
  if (export_kind == 'A' || export_kind == 'C') return "";
  return "Valoare eronata !  Introduceti: \"A\" - articol, sau \"C\" - cimp";
}

std::string density_message(char density) {
  return density == ' ' || density == '6' || density == '8' ? "" : "Tastati 6, 8 sau \" \" !";
}

std::string screen_columns_message(char columns) {
  return columns == ' ' || columns == 'm'
             ? ""
             : "\" \"-coloane simple/duble in corespondenta cu inaltimea ferestrei, m-mixte";
}

DefinitionCounts TFL_REFR(char kind, std::string_view number, char list_kind, const std::vector<CountedField>& fields,
                          DefinitionCounts now) {
  // An operation's counts become zero whatever the row held, unlike the other uncounted cases,
  // which return `now`.
  if (kind == kTflOperation) return {};
  const int n = number_of(number);
  DefinitionCounts c;
  int sum = 0;
  switch (kind) {
    case kTflWindow:
      if (n < 1 || n > kMarkPositions) return now;
      for (const CountedField& f : fields) {
        if (!marked_at(f.window_marks, n)) continue;
        ++c.ncol;
        // A column is as wide as the larger of its field and its trimmed title: width 8 under a
        // 12-character title adds 12.
        sum += std::max(f.width, static_cast<int>(xb::trimmed(f.window_title).size()));
      }
      // One character per column and one more are added: columns of 10 and 5 give 15 + 2 + 1 = 18.
      c.lat = sum == 0 ? 0 : sum + c.ncol + 1;
      return c;
    case kTflScreen:
      if (n < 1 || n > kMarkPositions) return now;
      for (const CountedField& f : fields) c.ncol += marked_at(f.screen_marks, n) ? 1 : 0;
      return c;
    case kTflList:
      if (n < 1 || n > kCountedLists) return now;
      for (const CountedField& f : fields) {
        if (!marked_at(f.list_marks, n)) continue;
        ++c.ncol;
        // The cap of 50 applies to the field only; a longer title can still widen the column in
        // the loop below.
        int widest = f.type == 'T' ? std::min(f.width, kWidestListedText) : f.width;
        for (const std::string& t : f.list_titles) widest = std::max(widest, static_cast<int>(xb::trimmed(t).size()));
        sum += widest;
      }
      // Kind 'E' keeps its field count but gets width 0. For other kinds, columns of 20 and 30
      // give 50 + 2 + 11 = 63.
      c.lat = sum == 0 || list_kind == 'E' ? 0 : sum + c.ncol + 11;
      return c;
    default:
      return now;
  }
}

std::string TFL_AFNCOL(char kind, int count) { return shown(count, kind == kTflScreen && count > kMostScreenFields); }

std::string TFL_AFLAT(char kind, int width) {
  // The limit itself still passes: a window of 80 shows plain, one of 81 shows "  81 ?".
  const bool past = (kind == kTflWindow && width > kWidestWindow) || (kind == kTflList && width > kWidestList);
  return shown(width, past);
}

}  // namespace engine
